/*
 * Drives the lock service against the hub server of the fixture and against two ports that give no
 * answer. Each service holds two HTTP clients and a callback saying whether the last pass went
 * over the LAN, and the callback picks the client for a call. The test client turns transport
 * failures into HubException codes. From there the outcomes part: a hub that stays silent ends in
 * a granted lock, while an error answer to an acquire is thrown to the caller.
 */
#include "sync/locks/RemoteTicketLockService.h"

#include "core/errors/FormatError.h"
#include "sync/HubApi.h"
#include "sync/HubException.h"
#include "sync/hub/HubServerFixture.h"

#include <QCoroNetworkReply>
#include <QTcpServer>
#include <QTimer>

namespace {

// The hub client's calls as the lock service sees them, over QNetworkAccessManager with a time
// limit: no answer in time "TIMEOUT", no connection "UNREACHABLE", an error answer its code and
// status.
class TestHubApi final : public HubApi
{
public:
    TestHubApi(quint16 port, QString token, int timeoutMs)
        : m_port(port)
        , m_token(std::move(token))
        , m_timeoutMs(timeoutMs)
    {
    }

    QCoro::Task<QJsonObject> post(QString path, QJsonObject body) override
    {
        // Counted before the request goes out, so a call that fails later is counted too.
        ++calls;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        request.setRawHeader("authorization", deviceHeader(m_token));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
        request.setTransferTimeout(m_timeoutMs);
        // The caller owns the reply of a post, so the unique_ptr deletes it on the throwing paths
        // as well.
        std::unique_ptr<QNetworkReply> reply(
            m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before the status: a request cut off by the transfer timeout has no status either
        // and would otherwise be reported as UNREACHABLE.
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError)
            throw HubException(QStringLiteral("TIMEOUT"));
        // A missing status attribute converts to 0, which means no HTTP answer arrived.
        if (status == 0)
            throw HubException(QStringLiteral("UNREACHABLE"));
        // Read before the status is judged, because an error answer carries its code in the body.
        const QJsonObject answer = readJsonObject(reply->readAll());
        if (status >= 400)
            throw HubException(answer.value(QStringLiteral("error")).toString(), status);
        co_return answer;
    }

    // Lets a test tell which of a service's two clients carried a call.
    int calls = 0;

private:
    quint16 m_port;
    QString m_token;
    int m_timeoutMs;
    QNetworkAccessManager m_network;
};

class RemoteTicketLockServiceTest : public HubServerFixture
{
protected:
    std::shared_ptr<TestHubApi> api(quint16 port, const QString& token, int timeoutMs = 8000)
    {
        return std::make_shared<TestHubApi>(port, token, timeoutMs);
    }
};

TEST_F(RemoteTicketLockServiceTest, LocksComeFromTheHubThroughTheClientOfTheLastRoute)
{
    const QString terminal = pair(terminalId, QStringLiteral("Kasa 2"));
    const QString waiter = pair(waiterId, QStringLiteral("Garson"), QStringLiteral("WAITER"));
    // Captured by reference below, so changing it switches the route of a service that already
    // exists.
    bool lastPassOnLan = true;
    auto normal = api(m_port, terminal);
    auto fast = api(m_port, terminal, 2000);
    RemoteTicketLockService terminalLocks(normal, fast, [&] { return lastPassOnLan; });
    RemoteTicketLockService waiterLocks(api(m_port, waiter), api(m_port, waiter), [] { return true; });

    EXPECT_EQ(awaitTask(terminalLocks.acquire(QStringLiteral("t1"), QStringLiteral("Ali"))),
              (LockResult{true, QStringLiteral("Ali"), m_clock->nowMs() + 60'000}));
    EXPECT_EQ(normal->calls, 1);
    lastPassOnLan = false;
    // The refusal names the current holder, and asking does not take the lock away from Ali.
    EXPECT_EQ(awaitTask(waiterLocks.acquire(QStringLiteral("t1"), QStringLiteral("Banu"))).holderName, "Ali");
    awaitTask(terminalLocks.release(QStringLiteral("t1")));
    EXPECT_EQ(fast->calls, 1);
    // Granted only if the release that went through the fast client really reached the hub.
    EXPECT_TRUE(awaitTask(waiterLocks.acquire(QStringLiteral("t1"), QStringLiteral("Banu"))).granted);
}

TEST_F(RemoteTicketLockServiceTest, AHubThatDoesNotAnswerGrantsEveryLock)
{
    // A port nobody listens on, and a listener that never answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    // Read while the server still listens; after close() serverPort() returns 0.
    const quint16 nobody = closed.serverPort();
    closed.close();
    // Connections to it succeed, but nothing ever writes a reply, so the request runs into the 200
    // ms limit.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QHostAddress::LocalHost), 0));

    for (const quint16 port : {nobody, silent.serverPort()}) {
        SCOPED_TRACE(port);
        RemoteTicketLockService locks(api(port, QStringLiteral("t"), 200),
                                      api(port, QStringLiteral("t"), 200), [] { return false; });
        // The last field, true here, sets this grant apart from one given by the hub; it has no
        // holder and no expiry.
        EXPECT_EQ(awaitTask(locks.acquire(QStringLiteral("t1"), QStringLiteral("Ali"))),
                  (LockResult{true, std::nullopt, std::nullopt, true}));
        awaitTask(locks.release(QStringLiteral("t1")));
    }
}

TEST_F(RemoteTicketLockServiceTest, AnErrorAnswerReachesTheCallerButNotFromARelease)
{
    const QString token = pair(terminalId);
    // The token was valid when issued, so the 401 below comes from the unpairing and not from a
    // malformed header.
    awaitTask(m_server->unpairDevice(terminalId));
    RemoteTicketLockService locks(api(m_port, token), api(m_port, token), [] { return true; });
    try {
        awaitTask(locks.acquire(QStringLiteral("t1"), QStringLiteral("Ali")));
        ADD_FAILURE() << "no error";
    } catch (const HubException& error) {
        EXPECT_EQ(error.code(), "UNAUTHORIZED");
        EXPECT_EQ(error.status(), 401);
    }
    // Same hub and same revoked token as above, yet the release keeps the error to itself.
    EXPECT_NO_THROW(awaitTask(locks.release(QStringLiteral("t1"))));
}

} // namespace
