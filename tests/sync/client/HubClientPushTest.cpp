// Pushes go on a connection of their own, kept open between them: against the real hub and
// against a stand-in that answers wrongly on purpose.
#include "core/errors/FormatError.h"
#include "support/AwaitTask.h"
#include "support/ManualScheduler.h"
#include "sync/HubException.h"
#include "sync/ScriptedHub.h"
#include "sync/client/HubCallFailure.h"
#include "sync/client/HubClient.h"
#include "sync/hub/HubServerFixture.h"

#include <gtest/gtest.h>

namespace {

// Sends raw bytes to the push route instead of a PushRequest, so a test can post text that is not
// valid JSON and read the bare answer object. It hands back the task of request as it is, and the
// call is under way before anyone waits for it, which the tests with a silent hub depend on.
QCoro::Task<QJsonObject> pushText(HubClient& client, const QByteArray& body)
{
    return client.request(QByteArrayLiteral("POST"), QStringLiteral("/sync/push"), body);
}

// Runs the client against the hub of HubServerFixture, so the codes and statuses checked here are
// ones the hub really sends.
class HubClientPushToHubTest : public HubServerFixture
{
protected:
    // m_clock belongs to the base fixture, which is constructed before this member. The
    // scheduler's time moves only through that manual clock.
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);

    // Each call builds a separate client with its own connections, so one with a bad token cannot
    // disturb the paired one.
    std::unique_ptr<HubClient> client(const QString& token)
    {
        return std::make_unique<HubClient>(QStringLiteral("127.0.0.1"), m_port, token, 8000, m_scheduler);
    }
};

// Runs the client against a ScriptedHub: the script decides each answer, requests keeps the raw
// bytes received, and connections() counts the connections opened so far, not the ones still open.
class HubClientPushTest : public testing::Test
{
protected:
    // Declared before the scheduler, because members are initialised in this order and the
    // scheduler is built from the clock.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    ScriptedHub m_hub;

    // The token is the one the header checks look for, and 8000 is the time limit that
    // advance(8000) later uses up.
    std::unique_ptr<HubClient> client()
    {
        return std::make_unique<HubClient>(QStringLiteral("127.0.0.1"), m_hub.port(), QStringLiteral("tok-1"),
                                           8000, m_scheduler);
    }
};

} // namespace

// The order matters: pairing yields the token, two pushes show the normal case, refusals follow on
// the same client, and the hub is destroyed last because nothing can be pushed after that.
TEST_F(HubClientPushToHubTest, TheHubTakesPushesAndItsRefusalsKeepTheirCodes)
{
    const QString token = pair(terminalId);
    const std::unique_ptr<HubClient> terminal = client(token);
    const ChangeRecord first = customerChange(QStringLiteral("r1"), QStringLiteral("Ayşe"), terminalId);
    const ChangeRecord second = customerChange(QStringLiteral("r2"), QStringLiteral("Mehmet"), terminalId);
    // Comparing the whole accepted list shows that the hub took exactly this change, not merely
    // that it answered.
    EXPECT_EQ(awaitTask(terminal->push(PushRequest{terminalId, {first}})).accepted,
              QStringList{first.changeId});
    EXPECT_EQ(awaitTask(terminal->push(PushRequest{terminalId, {second}})).accepted,
              QStringList{second.changeId});

    // The call is stored as a function, so it runs inside the loop under its own trace and not
    // while the table is being built.
    struct Case
    {
        const char* what;
        std::function<HubCallFailure()> push;
        QString code;
        int status;
    };
    // In the first case the token was obtained for terminalId while the request names waiterId,
    // which gives 403. The second body stops in the middle of an object and gives 400. Both go
    // through the paired client, so its connection has been through refusals before the next good
    // push.
    const Case cases[] = {
        {"another device's changes",
         [&] {
             return hubCallFailureOf(terminal->push(PushRequest{waiterId, {first}}));
         },
         QStringLiteral("DEVICE_MISMATCH"), 403},
        {"a body that is no push", [&] { return hubCallFailureOf(pushText(*terminal, "{\"deviceId\":")); },
         QStringLiteral("BAD_REQUEST"), 400},
        {"an unknown token",
         [&] {
             // The client lives until the lambda returns, after hubCallFailureOf has waited for
             // the call. Destroying it earlier would end the call as UNREACHABLE instead of
             // UNAUTHORIZED.
             const std::unique_ptr<HubClient> stranger = client(QStringLiteral("not-a-token"));
             return hubCallFailureOf(stranger->push(PushRequest{terminalId, {first}}));
         },
         QStringLiteral("UNAUTHORIZED"), 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HubCallFailure failure = c.push();
        EXPECT_EQ(failure.kind, QStringLiteral("hub"));
        EXPECT_EQ(failure.code, c.code);
        // status is an optional compared with a plain int, so a missing status fails the check
        // too.
        EXPECT_EQ(failure.status, c.status);
    }
    // A refusal leaves the connection in step for the next push.
    const ChangeRecord third = customerChange(QStringLiteral("r3"), QStringLiteral("Zeynep"), terminalId);
    EXPECT_EQ(awaitTask(terminal->push(PushRequest{terminalId, {third}})).accepted,
              QStringList{third.changeId});

    // Pulls on their own kept connection read the hub's feed.
    EXPECT_GT(awaitTask(terminal->pull(0)).lastSeq, 0);
    // Reading from 0 twice gives the same end of the feed, so a pull does not use up what it
    // reads.
    EXPECT_EQ(awaitTask(terminal->pull(0)).lastSeq, awaitTask(terminal->pull(0)).lastSeq);

    // The hub gone: the kept connection ends and no new one opens.
    m_server.reset();
    const HubCallFailure gone = hubCallFailureOf(terminal->push(PushRequest{terminalId, {third}}));
    EXPECT_EQ(gone.code, QStringLiteral("UNREACHABLE"));
    // An empty status tells a hub that never answered from one that refused with an HTTP status.
    EXPECT_FALSE(gone.status);
    // Pulls have their own connection, so the loss of the hub is checked for them separately.
    EXPECT_EQ(hubCallFailureOf(terminal->pull(0)).code, QStringLiteral("UNREACHABLE"));
}

// Three requests make two connections: the first pull opens one, the push opens another, and the
// second pull uses the first again. One shared connection would give 1, and a new one for each
// call would give 3.
TEST_F(HubClientPushTest, PullsKeepAConnectionOfTheirOwnBesidePushes)
{
    m_hub.script =
        ScriptedHub::keptAnswer(200, R"({"changes":[],"lastSeq":5,"hasMore":false,"serverTime":1})");
    const std::unique_ptr<HubClient> terminal = client();
    EXPECT_EQ(awaitTask(terminal->pull(5)).lastSeq, 5);
    awaitTask(pushText(*terminal, "{}"));
    EXPECT_EQ(awaitTask(terminal->pull(5)).lastSeq, 5);
    // Stops the test here if a request is missing, because the lines below index into the list.
    ASSERT_EQ(m_hub.requests.size(), 3);
    EXPECT_EQ(m_hub.connections(), 2);
    EXPECT_TRUE(m_hub.requests[0].startsWith("GET /sync/pull?since=5&limit=500 HTTP/1.1\r\n"))
        << m_hub.requests[0].constData();
    EXPECT_TRUE(m_hub.requests[0].contains("\r\nauthorization: Device tok-1\r\n"));
    // A pull has no body and so announces no length. Lowering the case first keeps another
    // spelling of the header from slipping past the check.
    EXPECT_FALSE(m_hub.requests[0].toLower().contains("content-length"));
}

// The counts run through the whole test, so adding a push shifts every later number. Requests 1
// and 2 share connection 1, 3 opens connection 2, 4 still uses it, 5 opens 3, 6 times out on 3,
// and 7 opens 4. Request 8 comes from a second client.
TEST_F(HubClientPushTest, PushesShareOneConnectionAndANewOneOpensWhenTheHubClosedIt)
{
    m_hub.script = ScriptedHub::keptAnswer(200, "{}");
    const std::unique_ptr<HubClient> terminal = client();
    awaitTask(pushText(*terminal, "{\"a\":1}"));
    awaitTask(pushText(*terminal, "{\"a\":2}"));
    ASSERT_EQ(m_hub.requests.size(), 2);
    EXPECT_EQ(m_hub.connections(), 1);
    EXPECT_TRUE(m_hub.requests[0].startsWith("POST /sync/push HTTP/1.1\r\n"));
    EXPECT_TRUE(m_hub.requests[0].contains("\r\nauthorization: Device tok-1\r\n"));
    EXPECT_TRUE(m_hub.requests[0].contains("\r\ncontent-type: application/json; charset=utf-8\r\n"));
    // The body follows directly after the blank line that ends the headers, with nothing behind
    // it.
    EXPECT_TRUE(m_hub.requests[1].endsWith("\r\n\r\n{\"a\":2}"));

    // Closed by the hub between pushes, whether or not the client has seen it yet.
    m_hub.closeConnections();
    awaitTask(pushText(*terminal, "{\"a\":3}"));
    EXPECT_EQ(m_hub.connections(), 2);
    // An answer that says it closes: the next push opens another.
    m_hub.script = ScriptedHub::answer(200, "{}");
    // This push still travels on connection 2. Only the one after it has to open connection 3.
    awaitTask(pushText(*terminal, "{\"a\":4}"));
    m_hub.script = ScriptedHub::keptAnswer(200, "{}");
    awaitTask(pushText(*terminal, "{\"a\":5}"));
    EXPECT_EQ(m_hub.connections(), 3);
    EXPECT_EQ(m_hub.requests.size(), 5);

    // No answer in time: the push times out, and its connection is not used again.
    m_hub.script = ScriptedHub::silent();
    auto waiting = pushText(*terminal, "{\"a\":6}");
    // The push must have reached the hub before the clock jumps, since a time limit that started
    // after the jump would not run out.
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 6; }));
    m_scheduler->advance(8000);
    // The task is moved in because hubCallFailureOf takes it by value and a QCoro task cannot be
    // copied.
    EXPECT_EQ(hubCallFailureOf(std::move(waiting)).code, QStringLiteral("TIMEOUT"));
    m_hub.script = ScriptedHub::keptAnswer(200, "{}");
    awaitTask(pushText(*terminal, "{\"a\":7}"));
    EXPECT_EQ(m_hub.connections(), 4);

    // Closing the client ends a push in flight.
    m_hub.script = ScriptedHub::silent();
    // A second client is used so that destroying it leaves the first one alone.
    std::unique_ptr<HubClient> closing = client();
    auto inFlight = pushText(*closing, "{\"a\":8}");
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 8; }));
    closing.reset();
    // The task outlives its client and must still end, with the same code as a lost connection.
    EXPECT_EQ(hubCallFailureOf(std::move(inFlight)).code, QStringLiteral("UNREACHABLE"));
}

// Every case gets a new client, so a connection broken by one answer cannot affect the next case.
TEST_F(HubClientPushTest, AnswersThatAreBrokenTooLargeOrChunkedFailThePush)
{
    // For kind "format" the code field holds the exception's message, because hubCallFailureOf
    // stores it there. For "none" it stays empty.
    struct Case
    {
        const char* what;
        ScriptedHub::Script script;
        QString kind;
        QString code;
    };
    // The oversized answer announces 40000000 bytes but sends one, so the length alone must end
    // the call; the manual clock stands still and no time limit can do it. The HTTP/1.0 answer has
    // no length and ends with its connection. The 204 has no length either and leaves the
    // connection open, so the client must treat it as complete at the blank line.
    const Case cases[] = {
        {"no HTTP answer", ScriptedHub::rawAnswer("HTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
         QStringLiteral("hub"), QStringLiteral("UNREACHABLE")},
        {"two lengths",
         ScriptedHub::rawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}"),
         QStringLiteral("hub"), QStringLiteral("UNREACHABLE")},
        {"cut off", ScriptedHub::droppedMidBody(), QStringLiteral("hub"), QStringLiteral("UNREACHABLE")},
        {"announced too large",
         ScriptedHub::rawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\n\r\n{"),
         QStringLiteral("format"), QStringLiteral("Ana kasanın yanıtı çok büyük")},
        {"never ending", ScriptedHub::endlessBody(), QStringLiteral("format"),
         QStringLiteral("Ana kasanın yanıtı çok büyük")},
        {"in chunks",
         ScriptedHub::rawAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"),
         QStringLiteral("format"), QStringLiteral("Ana kasanın yanıtı parça parça geldi")},
        // Answers a client must still read.
        {"to the connection's end",
         ScriptedHub::rawAnswer("HTTP/1.0 200 OK\r\n\r\n{\"a\":1}"),
         QStringLiteral("none"),
         {}},
        {"after an interim answer",
         ScriptedHub::rawAnswer(
             "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}"),
         QStringLiteral("none"),
         {}},
        {"no content, the connection kept",
         [](QTcpSocket& socket, const QByteArray&) { socket.write("HTTP/1.1 204 No Content\r\n\r\n"); },
         QStringLiteral("none"),
         {}},
        {"an error with its code", ScriptedHub::keptAnswer(409, R"({"error":"LOCKED"})"),
         QStringLiteral("hub"), QStringLiteral("LOCKED")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_hub.script = c.script;
        const std::unique_ptr<HubClient> terminal = client();
        // The same small body is pushed in every case, so only the scripted answer can change the
        // outcome.
        const HubCallFailure failure = hubCallFailureOf(pushText(*terminal, "{}"));
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.code, c.code);
    }
}
