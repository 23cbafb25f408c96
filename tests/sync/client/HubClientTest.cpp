/*
 * Checks single calls of HubClient against a scripted hub on the local machine: the headers and
 * addresses it produces, how status and body become an object, a HubException or a FormatError,
 * and how a call ends when the hub is silent, breaks off or cannot be reached. A test sets the
 * hub's script before it starts a call. Where time matters, it waits until the hub has recorded
 * the request and only then moves the manual clock. The last test uses no hub and follows a saved
 * connection through the preferences and the token store.
 */
#include "sync/client/HubClient.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "core/errors/FormatError.h"
#include "support/AwaitTask.h"
#include "support/ManualScheduler.h"
#include "sync/HubException.h"
#include "sync/ScriptedHub.h"
#include "sync/client/HubCallFailure.h"
#include "sync/client/HubConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds one scripted hub and one manual clock for each test, so every client a test creates shares
// the hub's request list and the same time.
class HubClientTest : public testing::Test
{
protected:
    // Must come before the scheduler, which is built from it.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_clock);
    ScriptedHub m_hub;

    // Passing std::nullopt gives a client without a token, as it is before pairing. The client is
    // returned by value and lives until the end of the test, so tests that must destroy it early
    // create their own on the heap.
    HubClient client(std::optional<QString> token = QStringLiteral("tok-1"), qint64 timeoutMs = 8000)
    {
        return HubClient(QStringLiteral("127.0.0.1"), m_hub.port(), std::move(token), timeoutMs, m_scheduler);
    }
};

} // namespace

// Two clients send one request each, so index 0 in the hub's list is the one with a token and
// index 1 the one without.
TEST_F(HubClientTest, SendsTheDeviceTokenAndJsonContentTypeOnlyWhenItHasAToken)
{
    m_hub.script = ScriptedHub::answer(200, "{}");
    HubClient paired = client();
    awaitTask(paired.request("POST", QStringLiteral("/x"), QByteArray("{}")));
    HubClient pairing = client(std::nullopt);
    awaitTask(pairing.request("GET", QStringLiteral("/y")));

    // Both entries must exist before they are indexed below.
    ASSERT_EQ(m_hub.requests.size(), 2);
    EXPECT_TRUE(m_hub.requests[0].contains("\r\nauthorization: Device tok-1\r\n"))
        << m_hub.requests[0].constData();
    EXPECT_TRUE(m_hub.requests[0].contains("\r\ncontent-type: application/json; charset=utf-8\r\n"));
    // The case is lowered so that no spelling of the header escapes the check.
    EXPECT_FALSE(m_hub.requests[1].toLower().contains("authorization"));
    // The content type is sent even on a GET without a token or a body.
    EXPECT_TRUE(m_hub.requests[1].contains("\r\ncontent-type: application/json; charset=utf-8\r\n"));
    // The socket address keeps the host and port and changes only the scheme and path.
    EXPECT_EQ(paired.syncSocketUri().toString(),
              QStringLiteral("ws://127.0.0.1:%1/sync/ws").arg(m_hub.port()));
    // The query items appear in the order they were given.
    EXPECT_EQ(paired.uri(QStringLiteral("/sync/pull"), {{"since", "5"}, {"limit", "500"}}).toString(),
              QStringLiteral("http://127.0.0.1:%1/sync/pull?since=5&limit=500").arg(m_hub.port()));
}

// Statuses of 400 and above end as a HubException carrying the body's error text, or HTTP_ and the
// status when there is none.
TEST_F(HubClientTest, AnswersBecomeObjectsOrHubExceptionsWithTheirCodes)
{
    struct Case
    {
        int status;
        QByteArray body;
        QString kind;
        QString code;
        std::optional<int> failureStatus;
    };
    // A null error and a body that is empty or plain text all fall back to the status, as 401
    // gives HTTP_401. An error that is a number, as in {"error":7}, is a format failure even with
    // status 500. So are a list and a cut-off object with status 200, because a call must yield an
    // object. An empty 204 is accepted.
    const Case cases[] = {
        {200, R"({"a":1})", QStringLiteral("none"), {}, {}},
        {204, "", QStringLiteral("none"), {}, {}},
        {403, R"({"error":"INVALID_CODE"})", QStringLiteral("hub"), QStringLiteral("INVALID_CODE"), 403},
        {401, R"({"error":null})", QStringLiteral("hub"), QStringLiteral("HTTP_401"), 401},
        {400, R"({"error":"INVALID_MODE"})", QStringLiteral("hub"), QStringLiteral("INVALID_MODE"), 400},
        {502, "", QStringLiteral("hub"), QStringLiteral("HTTP_502"), 502},
        {500, "Internal Server Error", QStringLiteral("hub"), QStringLiteral("HTTP_500"), 500},
        // A redirect is not followed: the token stays with the main register.
        {302, "", QStringLiteral("none"), {}, {}},
        {500, R"({"error":7})", QStringLiteral("format"), {}, {}},
        {200, "[1]", QStringLiteral("format"), {}, {}},
        {200, "{\"a\":", QStringLiteral("format"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        // Several cases have an empty body, so the status is traced as well to tell them apart.
        SCOPED_TRACE(c.status);
        m_hub.script = ScriptedHub::answer(c.status, c.body);
        // A new client for each case keeps the cases independent of each other.
        HubClient hub = client();
        const HubCallFailure failure =
            hubCallFailureOf(hub.request("POST", QStringLiteral("/x"), QByteArray("{}")));
        EXPECT_EQ(failure.kind, c.kind);
        // For "format" the failure's code holds the exception's message while the table leaves it
        // empty, so code and status are compared only for hub refusals.
        if (c.kind == QLatin1String("hub")) {
            EXPECT_EQ(failure.code, c.code);
            EXPECT_EQ(failure.status, c.failureStatus);
        }
    }
    m_hub.script = ScriptedHub::answer(200, R"({"a":1})");
    HubClient hub = client();
    // The loop saw only how each call ended. This checks that the parsed value reaches the caller.
    EXPECT_EQ(awaitTask(hub.request("GET", QStringLiteral("/x"))).value(QStringLiteral("a")).toInt(), 1);
}

// Both failures come without an HTTP answer, so the code tells them apart and the status stays
// empty.
TEST_F(HubClientTest, NoAnswerInTimeIsATimeoutAndNoConnectionIsUnreachableBothWithoutStatus)
{
    m_hub.script = ScriptedHub::silent();
    HubClient slow = client();
    auto call = slow.request("GET", QStringLiteral("/health"));
    // The clock may move only once the call is in flight, which the recorded request shows.
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 1; }));
    // Tests the exact edge: after 7999 ms the call is still open, and one more millisecond makes
    // 8000 and ends it.
    m_scheduler->advance(7999);
    EXPECT_FALSE(call.isReady());
    m_scheduler->advance(1);
    EXPECT_EQ(hubCallFailureOf(std::move(call)).code, QStringLiteral("TIMEOUT"));

    // The shared clock already stands 8000 ms further on, yet this call gets its full 2000 ms,
    // since a limit counts from its own call.
    HubClient fast = client(QStringLiteral("t"), 2000);
    auto quick = fast.request("GET", QStringLiteral("/health"));
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 2; }));
    m_scheduler->advance(2000);
    const HubCallFailure timedOut = hubCallFailureOf(std::move(quick));
    EXPECT_EQ(timedOut.code, QStringLiteral("TIMEOUT"));
    EXPECT_FALSE(timedOut.status);

    // Port 0 lets the system choose a free port. Closing the server afterwards leaves a port
    // number on which nobody listens, so the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 nobody = closed.serverPort();
    closed.close();
    HubClient gone(QStringLiteral("127.0.0.1"), nobody, QStringLiteral("t"), 8000, m_scheduler);
    const HubCallFailure refused = hubCallFailureOf(gone.request("GET", QStringLiteral("/health")));
    EXPECT_EQ(refused.code, QStringLiteral("UNREACHABLE"));
    EXPECT_FALSE(refused.status);
}

// Uses pull, so failures in the middle of a body are seen through a typed call and not only
// through request. The three clients share one hub, which is why the stalled call is request 3.
TEST_F(HubClientTest, ABodyThatBreaksOffOrNeverEndsFailsTheCall)
{
    m_hub.script = ScriptedHub::droppedMidBody();
    HubClient dropped = client();
    EXPECT_EQ(hubCallFailureOf(dropped.pull(0)).code, QStringLiteral("UNREACHABLE"));

    m_hub.script = ScriptedHub::endlessBody();
    HubClient endless = client();
    const HubCallFailure tooLarge = hubCallFailureOf(endless.pull(0));
    EXPECT_EQ(tooLarge.kind, QStringLiteral("format"));
    EXPECT_EQ(tooLarge.code, QStringLiteral("Ana kasanın yanıtı çok büyük"));

    // A body that stalls after its first bytes: each further piece has the time limit again.
    m_hub.script = [](QTcpSocket& socket, const QByteArray&) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{");
    };
    HubClient stalled = client();
    auto call = stalled.pull(0);
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 3; }));
    // A recorded request shows only that the hub was asked. These 50 ms of real time let the head
    // and the first byte reach the client, so that the clock jump falls into the wait for the rest
    // of the body and not into the wait for the head.
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    m_scheduler->advance(8000);
    EXPECT_EQ(hubCallFailureOf(std::move(call)).code, QStringLiteral("TIMEOUT"));
}

// The client is on the heap so that it can be destroyed while its task is still held. The task
// must then end by itself, with no answer and no movement of the clock.
TEST_F(HubClientTest, ClosingEndsTheCallsInFlightAsUnreachable)
{
    m_hub.script = ScriptedHub::silent();
    auto hub = std::make_unique<HubClient>(QStringLiteral("127.0.0.1"), m_hub.port(), QStringLiteral("t"),
                                           8000, m_scheduler);
    auto call = hub->request("GET", QStringLiteral("/health"));
    ASSERT_TRUE(waitUntil([&] { return m_hub.requests.size() == 1; }));
    hub.reset();
    EXPECT_EQ(hubCallFailureOf(std::move(call)).code, QStringLiteral("UNREACHABLE"));
}

// Uses real files in a temporary directory that is deleted at the end of the test.
TEST(HubConnectionTest, IsReadFromThePreferencesAndTheTokenStoreOnlyOnAPairedDevice)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.ini")));
    FileTokenStore tokens(dir.filePath(QStringLiteral("tokens.json")), {});
    prefs.setString(QStringLiteral("hub.host"), QStringLiteral("192.168.1.10"));
    prefs.setString(QStringLiteral("device.branchId"), QStringLiteral("b1"));
    // Host and branch without a token: not paired.
    EXPECT_FALSE(loadHubConnection(prefs, tokens, DeviceMode::terminal));

    awaitTask(tokens.writeToken(QStringLiteral("hub.token"), QStringLiteral("secret")));
    // Neither port nor name was stored, so the port becomes 8787 and the host serves as the name.
    const std::optional<HubConnection> defaults = loadHubConnection(prefs, tokens, DeviceMode::waiter);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(*defaults, (HubConnection{QStringLiteral("192.168.1.10"), 8787, QStringLiteral("secret"),
                                        QStringLiteral("192.168.1.10"), QStringLiteral("b1")}));
    EXPECT_EQ(defaults->address(), QStringLiteral("192.168.1.10:8787"));
    // The stored values are complete by now, so these two fail only because of the mode: a hub, or
    // a device without a mode, has no connection to load.
    EXPECT_FALSE(loadHubConnection(prefs, tokens, DeviceMode::hub));
    EXPECT_FALSE(loadHubConnection(prefs, tokens, std::nullopt));

    const HubConnection saved{QStringLiteral("10.0.0.2"), 9000, QStringLiteral("t2"),
                              QStringLiteral("Ana Kasa"), QStringLiteral("b2")};
    // Saving replaces the host, branch and token stored above, and the connection loaded next must
    // equal the saved one in every compared field.
    awaitTask(saveHubConnection(prefs, tokens, saved));
    EXPECT_EQ(loadHubConnection(prefs, tokens, DeviceMode::terminal), saved);
    EXPECT_FALSE(prefs.contains(QStringLiteral("hub.token")));
    // What reaches the disk: the token never in the preferences.
    Preferences reread(prefs.filePath());
    EXPECT_EQ(loadHubConnection(reread,
                                *FileTokenStore::load(dir.filePath(QStringLiteral("tokens.json")), reread),
                                DeviceMode::terminal),
              saved);
}
