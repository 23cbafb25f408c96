// Thousands of random and broken requests from a fixed seed against a running hub: every one gets
// a well-formed answer with a status the hub specifies, the hub keeps serving, and the database
// stays sound.
#include "sync/hub/HubFuzzRequests.h"
#include "sync/hub/HubServerFixture.h"

namespace {

constexpr int requestCount = 3000;

class HubFuzzTest : public HubServerFixture
{
protected:
    HubServer::Services services() override
    {
        HubServer::Services services = HubServerFixture::services();
        services.limits.headTimeoutMs = 100; // requests whose length lies wait this long
        return services;
    }
};

TEST_F(HubFuzzTest, EveryRequestGetsASpecifiedAnswerAndTheDatabaseStaysSound)
{
    HubFuzzRequests requests(20241217,
                             {terminalId, pair(terminalId), pairCaller(callerId), m_clock->nowMs()});
    QMap<int, int> statuses;
    for (int i = 0; i < requestCount; ++i) {
        const QByteArray bytes = requests.next();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        const HttpAnswer answer = readAnswer(socket);
        socket.abort();
        ++statuses[answer.status];
        ASSERT_TRUE(HubFuzzRequests::isSpecifiedStatus(answer.status))
            << "request " << i << " got " << answer.status << ": "
            << bytes.left(600).toPercentEncoding(" {}\":,[]/").constData();
        if (answer.status >= 400 && answer.contentType.startsWith("application/json")) {
            EXPECT_FALSE(answer.errorCode().isEmpty()) << answer.body.constData();
        }
    }
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        std::printf("  %d: %d\n", it.key(), it.value());
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")).toText(), "ok");
    EXPECT_EQ(m_client->get(QStringLiteral("/health")).status, 200);
}

} // namespace
