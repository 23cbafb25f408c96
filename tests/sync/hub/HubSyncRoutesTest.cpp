// Push, pull, the change socket, forwarded print jobs, rings, cloud links, locks and relayed
// pushes over real sockets.
#include "sync/CallerRingHandler.h"
#include "sync/PullResponse.h"
#include "sync/hub/HubServerFixture.h"
#include "sync/locks/LocalTicketLockService.h"
#include "sync/locks/LockResultJson.h"
#include "sync/locks/TicketLockTable.h"

#include <QSignalSpy>
#include <QWebSocket>

namespace {

// Records each ring it is handed and gives a name only when the phone ends in 4567, so one fake
// plays both the known and the unknown caller: 0555 123 4567 yields a name, +90 (5) yields none.
class FakeRing final : public CallerRingHandler
{
public:
    struct Ring
    {
        QString phone;
        std::optional<QString> source;
        std::optional<QString> callId;
        std::optional<qint64> at;
    };
    QCoro::Task<std::optional<QString>> ring(QString phone,
                                             std::optional<QString> source,
                                             std::optional<QString> callId,
                                             std::optional<qint64> at) override
    {
        // Recorded before the answer is chosen, so the list counts every request that reached the
        // handler, known or not.
        rings.append({phone, source, callId, at});
        co_return phone.endsWith(QLatin1String("4567")) ? std::optional<QString>(QStringLiteral("Ayşe"))
                                                        : std::nullopt;
    }
    QList<Ring> rings;
};

class HubSyncRoutesTest : public HubServerFixture
{
protected:
    // Puts the two fakes among the fixture's services. The test keeps shared pointers to the same
    // objects, which is how it can change the relay's mode or read the recorded rings while the
    // server is running.
    HubServer::Services services() override
    {
        HubServer::Services services = HubServerFixture::services();
        services.callerRingHandler = m_ring;
        services.cloudLink = m_relay;
        return services;
    }

    // `device` is the id written in the body and `token` is the credential in the header. They are
    // separate parameters so that a test can make them disagree.
    HttpAnswer push(const QString& token, const QString& device, const QList<ChangeRecord>& changes)
    {
        return m_client->post(QStringLiteral("/sync/push"), PushRequest{device, changes}.toJson(), token);
    }

    // `query` is appended as it stands, so it must be empty or begin with a question mark. A
    // status other than 200 is recorded as a failure but does not stop the helper, which goes on
    // to parse the body.
    PullResponse pull(const QString& token, const QString& query)
    {
        const HttpAnswer answer = m_client->get(QStringLiteral("/sync/pull") + query, token);
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
        return PullResponse::fromJson(answer.json());
    }

    qint64 highestSeq()
    {
        // MAX over an empty table is NULL; COALESCE turns that into 0, so callers can do
        // arithmetic on the result.
        return value(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM outbox")).toInteger();
    }

    // Returns with the handshake still under way, so a caller has to wait until the hub lists the
    // device before relying on the connection. The token goes either into the authorization header
    // or, with `inQuery`, into the URL, not into both. The caller owns the socket, and letting go
    // of it ends the connection.
    std::unique_ptr<QWebSocket> openSocket(const QString& token, bool inQuery = false)
    {
        auto socket = std::make_unique<QWebSocket>();
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/sync/ws%2")
                                         .arg(m_port)
                                         .arg(inQuery ? QStringLiteral("?token=") + token : QString())));
        if (!inQuery)
            request.setRawHeader("authorization", deviceHeader(token));
        socket->open(request);
        return socket;
    }

    std::shared_ptr<FakeRing> m_ring = std::make_shared<FakeRing>();
    std::shared_ptr<FakeRelayLink> m_relay = std::make_shared<FakeRelayLink>();
};

TEST_F(HubSyncRoutesTest, PushThenPullRoundTrip)
{
    const QString token = pair(terminalId);
    // The outbox can already hold rows before the push, so the sequence numbers below are all
    // expected relative to this value.
    const qint64 start = highestSeq();
    const QList<ChangeRecord> changes{
        customerChange(QStringLiteral("r1"), QStringLiteral("Ali"), terminalId),
        customerChange(QStringLiteral("r2"), QStringLiteral("Veli"), terminalId),
        customerChange(QStringLiteral("r3"), QStringLiteral("Can"), terminalId)};
    const HttpAnswer pushed = push(token, terminalId, changes);
    ASSERT_EQ(pushed.status, 200) << pushed.body.constData();
    const PushResponse response = PushResponse::fromJson(pushed.json());
    EXPECT_EQ(response.accepted,
              (QStringList{changes[0].changeId, changes[1].changeId, changes[2].changeId}));
    EXPECT_TRUE(response.rejected.isEmpty());
    EXPECT_EQ(response.serverTime, m_clock->nowMs());
    // Looked up in the raw bytes because this pins the member as present and empty, which the
    // parsed list alone need not show.
    EXPECT_TRUE(pushed.body.contains("\"rejected\":[]"));

    // The same batch again is accepted and applied once.
    ASSERT_EQ(push(token, terminalId, changes).status, 200);
    // Six changes were submitted but the highest seq rose by three: the repeated change ids added
    // no outbox rows.
    EXPECT_EQ(highestSeq(), start + 3);

    // `since` is exclusive. With three new rows and a limit of 2, this page holds start + 1 and
    // start + 2 and reports more; its lastSeq, start + 2, is then the `since` of the next request,
    // which gets only start + 3.
    const PullResponse first = pull(token, QStringLiteral("?since=%1&limit=2").arg(start));
    ASSERT_EQ(first.changes.size(), 2);
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.changes[0].seq, start + 1);
    EXPECT_EQ(first.changes[1].seq, start + 2);
    EXPECT_EQ(first.lastSeq, start + 2);
    EXPECT_EQ(first.changes[0].changeId, changes[0].changeId);
    EXPECT_EQ(first.changes[0].data.value(QStringLiteral("name")), SqlValue(QStringLiteral("Ali")));
    EXPECT_EQ(first.changes[0].data.value(QStringLiteral("is_active")), SqlValue(true));

    const PullResponse second = pull(token, QStringLiteral("?since=%1&limit=2").arg(first.lastSeq));
    ASSERT_EQ(second.changes.size(), 1); // exactly the rest: no more
    EXPECT_FALSE(second.hasMore);
    EXPECT_EQ(second.lastSeq, start + 3);
    EXPECT_EQ(second.serverTime, m_clock->nowMs());

    const PullResponse empty = pull(token, QStringLiteral("?since=%1").arg(second.lastSeq));
    EXPECT_TRUE(empty.changes.isEmpty());
    // An empty page hands back the cursor it was asked with rather than 0, so a device that stores
    // lastSeq after each pull does not fall back to the beginning.
    EXPECT_EQ(empty.lastSeq, second.lastSeq);
    EXPECT_FALSE(empty.hasMore);

    // Everything from the start, the hub's own writes included.
    EXPECT_EQ(pull(token, QString()).changes.size(), start + 3);
}

TEST_F(HubSyncRoutesTest, PullPageSizes)
{
    const QString token = pair(terminalId);
    // The rows go straight into the outbox table, past the push route. There are 2100 of them so
    // that even the largest page expected below, 2000, leaves some behind and hasMore holds in
    // each case.
    awaitTask(m_database->transaction([](Connection& c) {
        for (int i = 0; i < 2100; ++i) {
            c.execute(
                QStringLiteral(
                    "INSERT INTO outbox (change_id, table_name, row_id, op, hlc, payload_json, "
                    "target, created_at) VALUES (?, 'customers', 'r', 'UPSERT', 'h', '{}', 'CLOUD', 0)"),
                {QStringLiteral("c%1").arg(i)});
        }
    }));
    struct Case
    {
        const char* query;
        qsizetype changes;
    };
    // Limits below 1 are raised to 1, 5000 is cut to 2000, and a limit that is absent or no number
    // means 500. An unreadable `since` counts as the beginning, so that page still opens at seq 1.
    for (const Case& c : {Case{"?limit=0", 1}, Case{"?limit=-4", 1}, Case{"?limit=5000", 2000},
                          Case{"?limit=abc", 500}, Case{"", 500}, Case{"?since=abc&limit=3", 3}}) {
        SCOPED_TRACE(c.query);
        const PullResponse page = pull(token, QString::fromLatin1(c.query));
        EXPECT_EQ(page.changes.size(), c.changes);
        // value(0) gives a default record for an empty page, so a failed pull ends in a failed
        // expectation and not in an access out of range.
        EXPECT_EQ(page.changes.value(0).seq, 1);
        EXPECT_TRUE(page.hasMore);
    }
}

TEST_F(HubSyncRoutesTest, APushUnderAnotherDevicesIdChangesNothing)
{
    const QString token = pair(terminalId);
    // The other id belongs to a paired device too, so the refusal can only come from the token and
    // the body naming different devices, not from an unknown id.
    pair(waiterId, QStringLiteral("Garson"), QStringLiteral("WAITER"));
    const qint64 before = highestSeq();
    const HttpAnswer answer =
        push(token, waiterId, {customerChange(QStringLiteral("r1"), QStringLiteral("A"), waiterId)});
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.errorCode(), "DEVICE_MISMATCH");
    EXPECT_EQ(highestSeq(), before);
    EXPECT_EQ(count(QStringLiteral("customers")), 0);
}

TEST_F(HubSyncRoutesTest, AWaitersPushIsJudgedAsAWaiters)
{
    const QString token = pair(waiterId, QStringLiteral("Garson"), QStringLiteral("WAITER"));
    const ChangeRecord change = customerChange(QStringLiteral("r1"), QStringLiteral("A"), waiterId);
    const PushResponse response = PushResponse::fromJson(push(token, waiterId, {change}).json());
    // A change the device's role may not make does not fail the request as a whole: it comes back
    // in the response's rejected list with a reason, and one row is kept in conflicts.
    ASSERT_EQ(response.rejected.size(), 1);
    EXPECT_EQ(response.rejected[0].reason, "FORBIDDEN_TABLE");
    EXPECT_EQ(count(QStringLiteral("conflicts")), 1);
}

TEST_F(HubSyncRoutesTest, SocketsHearOfEveryNewHighestSeq)
{
    const QString token = pair(terminalId);
    QSignalSpy connected(m_server.get(), &HubServer::connectedDevicesChanged);
    auto first = openSocket(token);
    auto second = openSocket(token, true);
    QStringList firstMessages;
    QStringList secondMessages;
    // Messages are delivered from the event loop, which does not run between openSocket and here,
    // so connecting the handlers after opening loses nothing.
    QObject::connect(first.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& m) { firstMessages.append(m); });
    QObject::connect(second.get(), &QWebSocket::textMessageReceived,
                     [&](const QString& m) { secondMessages.append(m); });
    // The set of device ids looks the same with one socket or two, because both use the same
    // device. The count of signals is what tells that the second socket has been registered as
    // well.
    ASSERT_TRUE(waitUntil([&] {
        return m_server->connectedDeviceIds() == QSet<QString>{terminalId} && connected.size() >= 2;
    }));

    ASSERT_EQ(push(token, terminalId, {customerChange(QStringLiteral("r1"), QStringLiteral("A"), terminalId)})
                  .status,
              200);
    const QString expected = QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(highestSeq());
    ASSERT_TRUE(
        waitUntil([&] { return firstMessages.contains(expected) && secondMessages.contains(expected); }));

    // A status update leaves the highest seq alone: nobody hears of it.
    awaitTask(m_database->execute(QStringLiteral("UPDATE outbox SET status = 'SENT'")));
    // This write does raise the highest seq, so its message serves as a marker: once it has
    // arrived, whatever the status update might have sent would have arrived before it.
    awaitTask(m_context->recordUpsert(m_database->customers(),
                                      ValueMap{{QStringLiteral("name"), QStringLiteral("B")}}));
    const QString next = QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(highestSeq());
    ASSERT_TRUE(waitUntil([&] { return firstMessages.contains(next); }));
    // Directly after the earlier message, with nothing in between, which shows the silence without
    // having to wait out a timeout.
    EXPECT_EQ(firstMessages.indexOf(next), firstMessages.indexOf(expected) + 1);
    EXPECT_EQ(firstMessages.count(expected), 1);

    // One socket closing keeps the device connected; unpairing closes the other.
    first->close();
    ASSERT_TRUE(waitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(m_server->connectedDeviceIds(), QSet<QString>{terminalId});
    awaitTask(m_server->unpairDevice(terminalId));
    ASSERT_TRUE(waitUntil([&] { return second->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(m_server->connectedDeviceIds().isEmpty());
    // The signal's first argument is the set of connected ids, and the last emission must carry
    // the empty set.
    EXPECT_TRUE(connected.last().at(0).value<QSet<QString>>().isEmpty());
}

TEST_F(HubSyncRoutesTest, SocketUpgradesAreRefusedBeforeTheUpgrade)
{
    const QString caller = pairCaller(callerId);
    struct Case
    {
        const char* name;
        QByteArray authorization;
        int status;
        QByteArray error;
    };
    // A missing or unknown token is answered with 401. The caller's token is valid, so the hub
    // knows the device but does not admit it to this socket, which is 403.
    for (const Case& c :
         {Case{"no token", {}, 401, "UNAUTHORIZED"}, Case{"unknown", "Device nope", 401, "UNAUTHORIZED"},
          Case{"caller", deviceHeader(caller), 403, "FORBIDDEN"}}) {
        SCOPED_TRACE(c.name);
        // A complete upgrade request written by hand, so that the credential is the only thing
        // that varies and the refusal can be read as an ordinary HTTP answer with its status and
        // body.
        QByteArray handshake = "GET /sync/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n";
        // The blank line that ends the head is added only when sending, so that the optional
        // header still falls inside the head.
        if (!c.authorization.isEmpty())
            handshake += "Authorization: " + c.authorization + "\r\n";
        const HttpAnswer answer = rawExchange(m_port, handshake + "\r\n");
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, "{\"error\":\"" + c.error + "\"}");
    }
    EXPECT_TRUE(m_server->connectedDeviceIds().isEmpty());
}

TEST_F(HubSyncRoutesTest, ForwardedPrintJobsAreStoredOncePerJobId)
{
    const QString token = pair(terminalId);
    const QByteArray body =
        R"({"kind":"KITCHEN","routeId":"route-1","printerId":null,"payload":{"lines":["2 Çay"]},"jobId":"job-1"})";
    EXPECT_EQ(m_client->post(QStringLiteral("/print"), body, token).body, "{\"ok\":true}");
    // The same jobId is answered with 200 again, so a sender that missed the first answer can
    // repeat the request, yet the table keeps a single row.
    EXPECT_EQ(m_client->post(QStringLiteral("/print"), body, token).status, 200);
    const QList<ResultRow> jobs = query(QStringLiteral("SELECT * FROM print_jobs"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].value(QStringLiteral("id")).toText(), "job-1");
    EXPECT_EQ(jobs[0].value(QStringLiteral("kind")).toText(), "KITCHEN");
    EXPECT_EQ(jobs[0].value(QStringLiteral("route_id")).toText(), "route-1");
    // The JSON null in the body becomes an SQL NULL, not the text "null".
    EXPECT_TRUE(jobs[0].value(QStringLiteral("printer_id")).isNull());
    EXPECT_EQ(jobs[0].value(QStringLiteral("payload_json")).toText(),
              QStringLiteral("{\"lines\":[\"2 Çay\"]}"));
    EXPECT_EQ(jobs[0].value(QStringLiteral("status")).toText(), "PENDING");

    // Only the kind is given here: a job needs no jobId to be taken, and a missing payload is
    // stored as an empty object.
    ASSERT_EQ(m_client->post(QStringLiteral("/print"), R"({"kind":"BILL"})", token).status, 200);
    EXPECT_EQ(value(QStringLiteral("SELECT payload_json FROM print_jobs WHERE kind = 'BILL'")).toText(),
              "{}");
}

TEST_F(HubSyncRoutesTest, RingsReachTheCallerIdFunction)
{
    const QString caller = pairCaller(callerId);
    struct Case
    {
        const char* name;
        QByteArray body;
        int status;
        QByteArray answer;
    };
    // Digits decide whether a phone is accepted: " +(0) 5 " has two and is refused with 422, as is
    // a missing phone, while " +90 (5) " has three and passes. A phone that is a JSON number, or a
    // time of 1e300, which no qint64 can hold, makes the request itself malformed and gives 400.
    const Case cases[] = {
        {"two digits", R"({"phone":" +(0) 5 "})", 422, R"({"error":"INVALID_PHONE"})"},
        {"no phone", R"({})", 422, R"({"error":"INVALID_PHONE"})"},
        {"three digits", R"({"phone":" +90 (5) "})", 200, R"({"ok":true,"known":false})"},
        {"known", R"({"phone":"0555 123 4567","id":"call-1","at":1700000000123.9})", 200,
         R"({"ok":true,"known":true,"name":"Ayşe"})"},
        {"a time no clock holds", R"({"phone":"5551234567","at":1e300})", 400, R"({"error":"BAD_REQUEST"})"},
        {"a numeric phone", R"({"phone":5551234567})", 400, R"({"error":"BAD_REQUEST"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = m_client->post(QStringLiteral("/caller/ring"), c.body, caller);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
    }
    // Of the six requests only "three digits" and "known" got through; the refused ones did not
    // reach the handler.
    ASSERT_EQ(m_ring->rings.size(), 2);
    // The outer spaces are trimmed, but the inner punctuation and spacing are passed on as sent.
    EXPECT_EQ(m_ring->rings[0].phone, "+90 (5)");
    // Neither body names a source, so the route fills in this default, while a missing id or time
    // stays unset.
    EXPECT_EQ(m_ring->rings[0].source, "Telefon");
    EXPECT_FALSE(m_ring->rings[0].callId);
    EXPECT_FALSE(m_ring->rings[0].at);
    EXPECT_EQ(m_ring->rings[1].phone, "0555 123 4567");
    EXPECT_EQ(m_ring->rings[1].callId, "call-1");
    // The fraction is dropped, not rounded: 1700000000123.9 becomes 1700000000123.
    EXPECT_EQ(m_ring->rings[1].at, 1700000000123);
}

TEST_F(HubSyncRoutesTest, CloudLinkAnswersByWhatTheRelayGives)
{
    const QString token = pair(terminalId);
    struct Case
    {
        FakeRelayLink::Mode mode;
        int status;
        QByteArray answer;
    };
    for (const Case& c :
         {Case{FakeRelayLink::Mode::noCloud, 404, R"({"error":"CLOUD_UNAVAILABLE"})"},
          Case{FakeRelayLink::Mode::fails, 503, R"({"error":"CLOUD_ERROR"})"},
          Case{FakeRelayLink::Mode::links, 200,
               R"({"baseUrl":"https://bulut.example","token":"relay-token","branchId":"b1","cursor":42})"}}) {
        // The running server holds this same object, so changing the mode steers the next request
        // without a restart.
        m_relay->mode = c.mode;
        const HttpAnswer answer = m_client->post(QStringLiteral("/cloud/link"), "{}", token);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
    }
    // The relay was asked in all three cases, also in the two that ended in an error, and each
    // time for the device behind the token.
    EXPECT_EQ(m_relay->linked, (QStringList{terminalId, terminalId, terminalId}));
}

TEST_F(HubSyncRoutesTest, LocksOverTheApiShareTheHubsTable)
{
    const QString terminal = pair(terminalId, QStringLiteral("Kasa 2"));
    const QString waiter = pair(waiterId, QStringLiteral("Garson"), QStringLiteral("WAITER"));
    // Stands for the hub's own screens, which lock in process on the server's table under the
    // hub's device id. A lock taken over HTTP therefore has to keep them out as well.
    LocalTicketLockService hubScreens(m_server->lockTable(), deviceId);
    const auto acquire = [&](const QString& token, const QByteArray& body) {
        const HttpAnswer answer = m_client->post(QStringLiteral("/locks/acquire"), body, token);
        EXPECT_EQ(answer.status, 200);
        return lockResultFromJson(answer.json());
    };

    // The body has no holderName, so the name given at pairing, Kasa 2, is used. The lock expires
    // 60,000 ms after the clock's current reading.
    const LockResult granted = acquire(terminal, R"({"ticketId":"t1"})");
    EXPECT_EQ(granted, (LockResult{true, QStringLiteral("Kasa 2"), m_clock->nowMs() + 60'000}));
    // A refusal reports the present holder and the present expiry, not the name the waiter sent,
    // and the attempt does not prolong the lock.
    EXPECT_EQ(acquire(waiter, R"({"ticketId":"t1","holderName":"Ayşe"})"),
              (LockResult{false, QStringLiteral("Kasa 2"), granted.expiresAt}));
    EXPECT_FALSE(awaitTask(hubScreens.acquire(QStringLiteral("t1"), QStringLiteral("Mehmet"))).granted);

    // Only the holder releases; a release answers the same either way.
    EXPECT_EQ(m_client->post(QStringLiteral("/locks/release"), R"({"ticketId":"t1"})", waiter).body,
              "{\"ok\":true}");
    // The waiter's release was answered with ok, but the lock still belongs to the terminal, so
    // acquiring it fails as before.
    EXPECT_FALSE(acquire(waiter, R"({"ticketId":"t1"})").granted);
    EXPECT_EQ(m_client->post(QStringLiteral("/locks/release"), R"({"ticketId":"t1"})", terminal).status, 200);
    // Free only now that the terminal itself has released it, and the grant carries the name
    // passed in by the screen.
    EXPECT_EQ(awaitTask(hubScreens.acquire(QStringLiteral("t1"), QStringLiteral("Mehmet"))).holderName,
              "Mehmet");
}

TEST_F(HubSyncRoutesTest, RelayedPushesAreAppliedOnlyForTheirActiveSender)
{
    pair(terminalId);
    pairCaller(callerId);
    const ChangeRecord change = customerChange(QStringLiteral("r1"), QStringLiteral("A"), terminalId);
    struct Case
    {
        const char* name;
        QString pushDevice;
        QString sender;
    };
    // Each case breaks the match in its own way: x is not paired at all, the caller is paired but
    // may not push, and the last push carries the waiter's id although the terminal sent it.
    for (const Case& c : {Case{"unknown sender", QStringLiteral("x"), QStringLiteral("x")},
                          Case{"caller", callerId, callerId}, Case{"another's name", waiterId, terminalId}}) {
        SCOPED_TRACE(c.name);
        const PushResponse response =
            awaitTask(m_server->applyRelayedPush(PushRequest{c.pushDevice, {change}}, c.sender));
        EXPECT_TRUE(response.accepted.isEmpty());
        // The refusal is reported per change in a normal response instead of being thrown, so the
        // sender learns which change ids were turned down.
        EXPECT_EQ(response.rejected,
                  (QList<RejectedChange>{{change.changeId, QStringLiteral("UNAUTHORIZED")}}));
        EXPECT_EQ(response.serverTime, m_clock->nowMs());
    }
    EXPECT_EQ(count(QStringLiteral("customers")), 0);
    // The very record refused three times above is applied once push and sender both name the
    // paired terminal, so the refusals came from the identities and not from the data.
    const PushResponse applied =
        awaitTask(m_server->applyRelayedPush(PushRequest{terminalId, {change}}, terminalId));
    EXPECT_EQ(applied.accepted, QStringList{change.changeId});
    EXPECT_EQ(count(QStringLiteral("customers")), 1);
}

} // namespace
