/*
 * Checks CloudClient against a local test server: how it builds addresses and headers, what it
 * makes of each form of answer, and how failures become a CloudException with a code, an optional
 * status and an optional message. Tests prepare the server's next answer or make it stall, then
 * send a request, mostly to the open /echo route. Time limits are reached by moving the manual
 * scheduler after the server has received the request. The last test covers the escaping of path
 * segments and needs no server.
 */
#include "sync/cloud/CloudClient.h"

#include "CloudFixture.h"
#include "sync/cloud/CloudErrorMessage.h"
#include "sync/cloud/CloudException.h"

#include <QJsonArray>
#include <QTcpServer>

namespace {

// Adds to the cloud fixture a known hub token and a route that needs none, so the tests can send
// requests both with and without credentials.
class CloudClientTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        // The base must run first, since the token and the route are added to the server it
        // provides.
        CloudFixture::SetUp();
        m_cloud.addHubToken(hubToken, hubId);
        // A route that answers what it is asked, for the shapes of answers.
        m_cloud.addRoute("GET", QStringLiteral("/echo"), TestCloudServer::Access::open,
                         [](const testcloud::Request&) {
                             return testcloud::Answer::json({{"ok", true}});
                         });
    }

    // The CloudException a request ends with; fails the test when it succeeds.
    CloudException failure(CloudClient& client, const QString& path = QStringLiteral("/echo"))
    {
        try {
            (void)awaitTask(client.request("GET", path));
        } catch (const CloudException& e) {
            return e;
        }
        ADD_FAILURE() << "the request succeeded";
        return CloudException(QStringLiteral("NONE"));
    }
};

} // namespace

TEST_F(CloudClientTest, JoinsTheBaseAndPathAndSendsTheHeadersOfEveryRequest)
{
    // The base address has spaces around it and two slashes at its end. Both must go, or joining
    // it with a path that starts with a slash would double the slashes.
    CloudClient client(QStringLiteral("  ") + m_cloud.baseUrl() + QStringLiteral("//  "), hubToken,
                       QStringLiteral("en"), m_scheduler);
    EXPECT_EQ(client.baseUrl(), m_cloud.baseUrl());
    (void)awaitTask(client.request(
        "GET", QStringLiteral("/relay/inbox"), QJsonValue(QJsonValue::Undefined),
        {{QStringLiteral("since"), QStringLiteral("4")}, {QStringLiteral("limit"), QStringLiteral("100")}}));

    // The request was given an undefined JSON value, which stands for no body, so that the query
    // could be passed after it.
    const testcloud::Request& request = m_cloud.requests().last();
    EXPECT_EQ(request.path, QStringLiteral("/relay/inbox"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("since")), QStringLiteral("4"));
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("accept-language"), "en");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    // The scheme here is Bearer, while the calls to the main register use Device.
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + hubToken.toUtf8());

    // Without a token the header is left out entirely and not sent empty. The language belongs to
    // each client, so this one sends its own.
    CloudClient anonymous(m_cloud.baseUrl(), std::nullopt, QStringLiteral("tr"), m_scheduler);
    (void)awaitTask(anonymous.request("GET", QStringLiteral("/echo")));
    EXPECT_FALSE(m_cloud.requests().last().headers.contains("authorization"));
    EXPECT_EQ(m_cloud.requests().last().headers.value("accept-language"), "tr");
}

// request yields an object for every readable answer, so other shapes must be fitted into one.
TEST_F(CloudClientTest, ReadsTheBodyOfEveryAnswerShape)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        QJsonObject expected;
    };
    // A list is wrapped under _list, so [1,2] becomes an object with that one key. A scalar, a
    // body that is not JSON and an empty body all give an empty object and raise no error, because
    // the status is a success.
    const Case cases[] = {
        {"empty 204", 204, {}, {}},
        {"object", 200, R"({"a":1})", {{"a", 1}}},
        {"list", 200, "[1,2]", {{"_list", QJsonArray{1, 2}}}},
        {"scalar", 200, "7", {}},
        {"not json", 200, "<html>", {}},
    };
    CloudClient client(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the answer for the next request only, so it has to be repeated before each call.
        m_cloud.answerNextRaw(c.status, c.body);
        EXPECT_EQ(awaitTask(client.request("GET", QStringLiteral("/echo"))), c.expected);
    }
}

// One client takes all the scripted error answers in turn. The bad addresses and the closed port
// need clients of their own, since the address is fixed when a client is created.
TEST_F(CloudClientTest, TurnsEveryFailureIntoItsCodeStatusAndMessage)
{
    CloudClient client(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);

    m_cloud.answerNextRaw(401, R"({"error":"DEVICE_REVOKED","message":"Cihaz kaldırıldı"})");
    CloudException revoked = failure(client);
    EXPECT_EQ(revoked.code(), QStringLiteral("DEVICE_REVOKED"));
    EXPECT_EQ(revoked.status(), 401);
    EXPECT_EQ(revoked.message(), QStringLiteral("Cihaz kaldırıldı"));
    // A caller can ask this instead of comparing codes. Here it holds for a 401 with
    // DEVICE_REVOKED.
    EXPECT_TRUE(revoked.refusesCredentials());
    EXPECT_EQ(revoked.text(), QStringLiteral("CloudException(DEVICE_REVOKED, 401)"));

    // The body is not JSON, so the code is made from the status and there is no message. The text
    // for the user then falls back to the bare code.
    m_cloud.answerNextRaw(500, "<html>oops</html>");
    CloudException serverError = failure(client);
    EXPECT_EQ(serverError.code(), QStringLiteral("HTTP_500"));
    EXPECT_EQ(serverError.status(), 500);
    EXPECT_FALSE(serverError.message());
    EXPECT_EQ(cloudErrorMessage(AppLanguage::tr, serverError), QStringLiteral("HTTP_500"));

    m_cloud.answerNextRaw(400, R"({"error":"BAD_REQUEST"})");
    EXPECT_EQ(failure(client).status(), 400);

    // The first address has no scheme, the second no host, and the third a scheme that is not
    // HTTP.
    for (const QString& address :
         {QStringLiteral("127.0.0.1:8080"), QStringLiteral("http://"), QStringLiteral("ftp://x")}) {
        SCOPED_TRACE(address.toStdString());
        CloudClient bad(address, hubToken, QStringLiteral("tr"), m_scheduler);
        const CloudException invalid = failure(bad);
        EXPECT_EQ(invalid.code(), QStringLiteral("INVALID_URL"));
        // Status 0 is a set value. An unreachable server leaves the status empty instead, so the
        // two cases can be told apart by status as well as by code.
        EXPECT_EQ(invalid.status(), 0);
        EXPECT_EQ(cloudErrorMessage(AppLanguage::en, invalid),
                  QStringLiteral("Enter a valid server address (http://…)"));
    }

    // The system picks a free port and closing the server gives it up, which leaves an address
    // where connections are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    CloudClient unreachable(QStringLiteral("http://127.0.0.1:%1").arg(port), hubToken, QStringLiteral("tr"),
                            m_scheduler);
    const CloudException refused = failure(unreachable);
    EXPECT_EQ(refused.code(), QStringLiteral("UNREACHABLE"));
    EXPECT_FALSE(refused.status());
    EXPECT_EQ(cloudErrorMessage(AppLanguage::tr, refused),
              QStringLiteral("Sunucuya ulaşılamadı. Adresi ve internet bağlantısını kontrol edin."));
}

TEST_F(CloudClientTest, GivesUpFifteenSecondsAfterSendingWhenNoHeadArrives)
{
    CloudClient client(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
    // The server takes requests from here on but holds back its answers.
    m_cloud.setStalled(true);
    auto request = client.request("GET", QStringLiteral("/echo"));
    // The request must be waiting at the server before the clock moves, or the limit might not be
    // running yet.
    ASSERT_TRUE(waitUntil([this] { return m_cloud.stalledCount() == 1; }));
    // Stops one millisecond short to show that the limit does not strike early. The next step
    // reaches it exactly.
    m_scheduler->advance(CloudClient::headTimeoutMs - 1);
    EXPECT_FALSE(request.isReady());
    m_scheduler->advance(1);
    // The request is already running, so failure(), which starts one of its own, cannot be used
    // here.
    try {
        (void)awaitTask(std::move(request));
        ADD_FAILURE() << "no timeout";
    } catch (const CloudException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("TIMEOUT"));
        EXPECT_FALSE(e.status());
    }
}

TEST_F(CloudClientTest, StopsReadingABodyAboveTheLimit)
{
    CloudClient client(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
    // The limit is lowered to 262144 bytes, so that the test need not transfer much data. The
    // answer never ends, so only this limit can stop the reading.
    client.setMaxBodyBytes(256 * 1024);
    m_cloud.answerNextEndless();
    const CloudException tooLarge = failure(client);
    EXPECT_EQ(tooLarge.code(), QStringLiteral("RESPONSE_TOO_LARGE"));
    // The head had already arrived with 200 when the body grew too large, so that status is kept
    // with the error.
    EXPECT_EQ(tooLarge.status(), 200);
    // The client is still usable.
    EXPECT_EQ(awaitTask(client.request("GET", QStringLiteral("/echo"))), QJsonObject({{"ok", true}}));
}

// The task outlives its client. It must end once the event loop runs again, which happens while
// awaitTask waits for it.
TEST_F(CloudClientTest, ARequestOfAClosedClientEndsWithoutAnAnswer)
{
    auto client =
        std::make_unique<CloudClient>(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
    m_cloud.setStalled(true);
    auto request = client->request("GET", QStringLiteral("/echo"));
    ASSERT_TRUE(waitUntil([this] { return m_cloud.stalledCount() == 1; }));
    client.reset();
    EXPECT_FALSE(request.isReady()); // not inside the call that dropped the client
    try {
        (void)awaitTask(std::move(request));
        ADD_FAILURE() << "an answer came";
    } catch (const CloudException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("UNREACHABLE"));
    }
    // Lets the server answer again before the fixture is taken down.
    m_cloud.setStalled(false);
}

TEST(EncodePathSegmentTest, KeepsUnreservedCharactersAndEscapesTheRest)
{
    // These characters pass through unchanged, the same set that encodeURIComponent keeps in
    // JavaScript.
    EXPECT_EQ(encodePathSegment(QStringLiteral("aZ9-_.!~*'()")), QStringLiteral("aZ9-_.!~*'()"));
    // An unescaped slash would split the segment in two, and a question mark would start the
    // query.
    EXPECT_EQ(encodePathSegment(QStringLiteral("a b/c?d")), QStringLiteral("a%20b%2Fc%3Fd"));
    // A character outside ASCII is escaped byte by byte from its UTF-8 form, here the two bytes C5
    // and 9F.
    EXPECT_EQ(encodePathSegment(QStringLiteral("ş")), QStringLiteral("%C5%9F"));
}
