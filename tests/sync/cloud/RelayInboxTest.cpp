/*
 * Checks how the main register reads its relay mailbox: which messages it carries out, which it
 * passes over, and when its stored position moves. Devices are paired and linked through the hub
 * side, then put messages into the test cloud with their own relay clients; process() runs one
 * pass over them and returns how many were dealt with. The position is the seq up to which
 * messages are done. A skipped message moves it, a failed one does not, and that difference is
 * what keeps messages from being lost or from blocking the mailbox.
 */
#include "sync/cloud/RelayInbox.h"

#include "HubSide.h"
#include "sync/CallerRingHandler.h"
#include "sync/cloud/RelayApi.h"

#include <QJsonDocument>

namespace {

// The arguments of one ring. The optional fields keep a value that was not given apart from an
// empty or zero one.
struct Ring
{
    QString phone;
    std::optional<QString> source;
    std::optional<QString> callId;
    std::optional<qint64> at;
};

// The caller-ID subsystem as the mailbox sees it: notes every ring.
class RecordingRings final : public CallerRingHandler
{
public:
    QCoro::Task<std::optional<QString>> ring(QString phone,
                                             std::optional<QString> sourceName,
                                             std::optional<QString> callId,
                                             std::optional<qint64> atMs) override
    {
        rings.append({phone, sourceName, callId, atMs});
        co_return std::nullopt;
    }
    QList<Ring> rings;
};

class RelayInboxTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        // The order is fixed: the hub side is built on the hub site, and the inbox on the
        // preferences and server of both.
        m_hub = makeHub();
        m_hubSide = std::make_unique<HubSide>(*m_hub, m_clock, m_scheduler);
        m_inbox = std::make_unique<RelayInbox>(hubClient(), *m_hub->prefs, *m_hubSide->server,
                                               m_hubSide->prints, m_rings, m_scheduler);
        m_device = makeSite(QStringLiteral("device"), deviceAId, false);
    }

    // Pairs the device with the main register, links it to the relay through "/cloud/link" and
    // returns its relay client.
    std::unique_ptr<CloudClient> linkDevice(const QString& deviceId,
                                            const QString& mode = QStringLiteral("TERMINAL"))
    {
        // Pairing comes first because its result is what the link request is made with. The relay
        // address and token are then taken from the answer, as a device would do it.
        const HttpAnswer answer = m_hubSide->cloudLink(m_hubSide->pair(deviceId, mode));
        EXPECT_EQ(answer.status, 200);
        return std::make_unique<CloudClient>(answer.json().value("baseUrl").toString(),
                                             answer.json().value("token").toString(), QStringLiteral("tr"),
                                             m_scheduler);
    }
    void send(CloudClient& client, const QString& id, const QString& type, const QJsonObject& payload)
    {
        (void)awaitTask(sendRelayMessage(client, id, payload, type));
    }
    QJsonObject pushOf(Site& device)
    {
        // Passing the push through its own JSON gives the message body the form it has on the
        // wire.
        return QJsonDocument::fromJson(PushRequest{device.deviceId, outboxChanges(device)}.toJson()).object();
    }
    // Runs a pass directly, without regard to the ticks still to be skipped after a failure.
    int process() { return awaitTask(m_inbox->process()); }

    // Members are destroyed from the bottom up, so the inbox goes before the hub side and the site
    // it was built on.
    std::unique_ptr<Site> m_hub;
    std::unique_ptr<HubSide> m_hubSide;
    std::unique_ptr<RelayInbox> m_inbox;
    std::unique_ptr<Site> m_device;
    std::shared_ptr<RecordingRings> m_rings = std::make_shared<RecordingRings>();
};

} // namespace

TEST_F(RelayInboxTest, CarriesOutMessagesOfAPairedDeviceAndStoresThePosition)
{
    auto client = linkDevice(deviceAId);
    const QString product = m_device->writeProduct(QStringLiteral("Çay"));
    send(*client, QStringLiteral("push:1"), QStringLiteral("sync.push"), pushOf(*m_device));
    send(*client, QStringLiteral("print:job-1"), QStringLiteral("print"),
         {{"jobId", "job-1"},
          {"kind", "KITCHEN"},
          {"routeId", "route-1"},
          {"payload", QJsonObject{{"lines", 2}}}});
    auto phone = linkDevice(QStringLiteral("caller-phone"), QStringLiteral("CALLER"));
    // The number has spaces around it and the time a fraction, to show that the number is trimmed
    // to "+90 (532) 000" and 1234.9 is cut to 1234. No call id is given, so the message id
    // "call-1" takes its place.
    send(*phone, QStringLiteral("call-1"), QStringLiteral("call"),
         {{"phone", "  +90 (532) 000  "}, {"at", 1234.9}});

    EXPECT_EQ(process(), 3);
    EXPECT_EQ(m_hub->productName(product), QStringLiteral("Çay"));
    // The hub queues the product it took over for the cloud, so that other devices can get it from
    // there.
    EXPECT_EQ(
        m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE row_id = ? AND target = 'CLOUD'"),
                     {product}),
        1);
    const QList<ResultRow> jobs = m_hub->rows(QStringLiteral("SELECT * FROM print_jobs"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].value(u"id").text(), QStringLiteral("job-1"));
    EXPECT_EQ(jobs[0].value(u"route_id").text(), QStringLiteral("route-1"));
    EXPECT_EQ(jobs[0].value(u"payload_json").text(), QStringLiteral(R"({"lines":2})"));
    ASSERT_EQ(m_rings->rings.size(), 1);
    EXPECT_EQ(m_rings->rings[0].phone, QStringLiteral("+90 (532) 000"));
    // The ring's source is the name stored at pairing, not something the message claims.
    EXPECT_EQ(m_rings->rings[0].source, m_hubSide->paired(QStringLiteral("caller-phone")).name);
    EXPECT_EQ(m_rings->rings[0].callId, QStringLiteral("call-1"));
    EXPECT_EQ(m_rings->rings[0].at, 1234);
    EXPECT_EQ(m_inbox->cursor(), 3);
    // The stored position lies behind the three messages, so a second pass finds nothing to
    // repeat.
    EXPECT_EQ(process(), 0);
}

// Ten messages, of which one, m9, may leave a trace. The others fail on the sender, the sender's
// mode or the content, and must neither stop the pass nor count as failures.
TEST_F(RelayInboxTest, SkipsWhatItMayNotCarryOutAndStillStoresItsPosition)
{
    auto paired = linkDevice(deviceAId);
    auto caller = linkDevice(QStringLiteral("caller-phone"), QStringLiteral("CALLER"));
    // It has to be linked first, or it could not put m2 into the mailbox at all.
    auto revoked = linkDevice(QStringLiteral("revoked-device"));
    // Known to the relay, never paired with this main register.
    PairedDevice unknown;
    unknown.deviceId = QStringLiteral("unpaired");
    unknown.name = QStringLiteral("Yabancı");
    unknown.mode = QStringLiteral("TERMINAL");
    const RelayCredentials strangers = *awaitTask(m_hubSide->link->linkDevice(unknown));
    auto stranger =
        std::make_unique<CloudClient>(strangers.baseUrl, strangers.token, QStringLiteral("tr"), m_scheduler);

    m_device->writeProduct(QStringLiteral("Çay"));
    const QJsonObject push = pushOf(*m_device);
    // The relay accepts this sender, so it is the main register's own lookup that has to turn the
    // message away.
    send(*stranger, QStringLiteral("m1"), QStringLiteral("sync.push"), push);
    send(*revoked, QStringLiteral("m2"), QStringLiteral("print"), {{"kind", "BILL"}});
    send(*caller, QStringLiteral("m3"), QStringLiteral("print"), {{"kind", "BILL"}});
    // Without its punctuation this number is just the two digits 53, and no ring comes of it.
    send(*caller, QStringLiteral("m4"), QStringLiteral("call"), {{"phone", "(5) 3-"}});
    send(*paired, QStringLiteral("m5"), QStringLiteral("unknown.type"), {});
    // The changes are a string where a list belongs, so the push cannot be read. Reading it again
    // would not help, hence it is passed over.
    send(*paired, QStringLiteral("m6"), QStringLiteral("sync.push"),
         {{"deviceId", deviceAId}, {"changes", "x"}});
    send(*paired, QStringLiteral("m7"), QStringLiteral("print"), {{"payload", QJsonObject()}}); // no kind
    // The push also names deviceAId as its device although caller-phone sends it.
    send(*caller, QStringLiteral("m8"), QStringLiteral("sync.push"), push); // refused by the hub's checks
    send(*paired, QStringLiteral("m9"), QStringLiteral("print"), {{"kind", "BILL"}});
    send(*paired, QStringLiteral("m10"), QStringLiteral("call"),
         {{"phone", "0532 111 22 33"}});                                          // not a phone
    // The pairing is judged when the message is read, not when it was sent, so m2 is dropped
    // although its sender was still paired at the time.
    awaitTask(m_hubSide->server->unpairDevice(QStringLiteral("revoked-device"))); // after it sent

    // Skipped messages count as dealt with: ten messages, position 10, no failure.
    EXPECT_EQ(process(), 10);
    EXPECT_EQ(m_inbox->cursor(), 10);
    EXPECT_EQ(m_inbox->failureCount(), 0);
    EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
    EXPECT_TRUE(m_rings->rings.isEmpty());
    // Only the last print job, under the message id since it names no job id.
    const QList<ResultRow> jobs = m_hub->rows(QStringLiteral("SELECT id FROM print_jobs"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].value(u"id").text(), QStringLiteral("m9"));
}

TEST_F(RelayInboxTest, AMessageWhoseHandlingFailsIsHandledAgainAndNothingIsLost)
{
    auto client = linkDevice(deviceAId);
    // Each round lets one of the two messages fail: a failing products table hits the push, a
    // failing print_jobs table the print. The table's name also serves as product name, job id and
    // message prefix, which keeps the rounds apart.
    for (const QString& failing : {QStringLiteral("products"), QStringLiteral("print_jobs")}) {
        SCOPED_TRACE(failing.toStdString());
        const QString product = m_device->writeProduct(failing);
        send(*client, failing + QStringLiteral("-push"), QStringLiteral("sync.push"), pushOf(*m_device));
        send(*client, failing + QStringLiteral("-print"), QStringLiteral("print"),
             {{"kind", "BILL"}, {"jobId", failing}});
        const qint64 before = m_inbox->cursor();

        m_hubSide->failInserts(failing, true); // the main register's disk is full
        // The pass stops at the message that fails. If that is the push, 0 are handled and 2
        // remain; if it is the print, 1 is handled and 1 remains.
        const int handled = process();
        EXPECT_LT(handled, 2);
        EXPECT_EQ(m_inbox->cursor(), before + handled); // the failed message's position is not stored
        EXPECT_EQ(m_inbox->failureCount(), 1);
        EXPECT_EQ(m_inbox->ticksToSkip(), 1);

        m_hubSide->failInserts(failing, false);
        // The same messages are read again from the stored position, and just the remaining ones
        // are handled.
        EXPECT_EQ(process(), 2 - handled);
        EXPECT_EQ(m_inbox->cursor(), before + 2);
        EXPECT_EQ(m_inbox->failureCount(), 0);
        EXPECT_EQ(m_hub->productName(product), failing);
        // One row after the retry: handling a message again must not print twice.
        EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE id = ?"), {failing}), 1);
    }
}

TEST_F(RelayInboxTest, ARelayedPushRefusedForDriftWaitsUntilTheClocksAgree)
{
    auto client = linkDevice(deviceAId);
    // The product is written while the clock is ahead and the clock is then set back, so for the
    // main register the change comes from 100 s in the future.
    m_clock->advance(100'000); // the device's clock runs 100 s ahead
    const QString product = m_device->writeProduct(QStringLiteral("Çay"));
    m_clock->advance(-100'000);
    send(*client, QStringLiteral("push:drift"), QStringLiteral("sync.push"), pushOf(*m_device));

    // The refused push is neither handled nor dropped. The position stays before it, so the next
    // pass meets it again.
    EXPECT_EQ(process(), 0);
    EXPECT_EQ(m_inbox->cursor(), 0);
    EXPECT_TRUE(m_hub->productName(product).isEmpty());

    // The clock has now reached the time of the change, so there is no drift left to refuse.
    m_clock->advance(100'000);
    EXPECT_EQ(process(), 1);
    EXPECT_EQ(m_hub->productName(product), QStringLiteral("Çay"));
}

TEST_F(RelayInboxTest, KeepsTheHigherOfItsPositionAndThePagesLastSeq)
{
    // The sender is not a paired device, so these messages are passed over but still count towards
    // the position.
    auto message = [](int seq) {
        return QStringLiteral(
                   R"({"id":"m%1","type":"x","payload":{},"origin":{"deviceId":"nobody"},"seq":%1})")
            .arg(seq);
    };
    m_cloud.answerNextRaw(200,
                          QStringLiteral(R"({"messages":[%1,%2,%3],"lastSeq":45,"hasMore":false})")
                              .arg(message(41), message(42), message(43))
                              .toUtf8(),
                          1, QStringLiteral("/relay/inbox"));
    EXPECT_EQ(process(), 3);
    // The page ends at seq 43 but reports 45, and the higher value is kept. The next page reports
    // 12; going back to it would bring old messages up again.
    EXPECT_EQ(m_inbox->cursor(), 45);
    m_cloud.answerNextRaw(200, R"({"messages":[],"lastSeq":12,"hasMore":false})", 1,
                          QStringLiteral("/relay/inbox"));
    EXPECT_EQ(process(), 0);
    EXPECT_EQ(m_inbox->cursor(), 45);
}

TEST_F(RelayInboxTest, ABadPageHandlesNothingAndBacksOff)
{
    QByteArray many;
    // Joins 101 messages with rising seq, more than the reader asks for in one page.
    for (int i = 1; i <= 101; ++i)
        many += (i > 1 ? "," : "") + QStringLiteral(R"({"id":"m%1","seq":%1})").arg(i).toUtf8();
    // A page is checked as a whole before its first message is handled: in "seq going back" the
    // message with seq 5 is sound, yet nothing is handled. "No progress" is empty but promises
    // more from the same position, so following it would repeat the same request without end.
    const QList<std::pair<const char*, QByteArray>> cases{
        {"malformed json", "{\"messages\":["},
        {"wrong types", R"({"messages":{},"lastSeq":"3"})"},
        {"larger than asked", "{\"messages\":[" + many + "],\"lastSeq\":101}"},
        {"seq going back", R"({"messages":[{"id":"a","seq":5},{"id":"b","seq":4}],"lastSeq":5})"},
        {"message without seq", R"({"messages":[{"id":"a"}],"lastSeq":5})"},
        {"no progress", R"({"messages":[],"lastSeq":0,"hasMore":true})"},
    };
    int failures = 0;
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        m_cloud.answerNextRaw(200, body, 1, QStringLiteral("/relay/inbox"));
        EXPECT_EQ(process(), 0);
        EXPECT_EQ(m_inbox->cursor(), 0);
        // No good read comes between the cases, so the count rises by one with each of them.
        EXPECT_EQ(m_inbox->failureCount(), ++failures);
    }
}

TEST_F(RelayInboxTest, AfterFailedReadsSkipsOneThreeSevenFifteenThenThirtyTicks)
{
    m_cloud.failNext(503, {}, 6, QStringLiteral("/relay/inbox"));
    QList<int> skips;
    for (int i = 0; i < 6; ++i) {
        (void)process();
        skips.append(m_inbox->ticksToSkip());
    }
    // Each failure doubles the skip and adds one: 1, 3, 7, 15. The next would be 31 and is held at
    // 30.
    EXPECT_EQ(skips, (QList<int>{1, 3, 7, 15, 30, 30}));

    // Ticks count the skips down before the next read.
    m_inbox->start(); // reads at once, and succeeds
    // The next failure may be set up only after this read has succeeded, or the read made by
    // start() would use it up.
    ASSERT_TRUE(waitUntil([this] { return m_inbox->failureCount() == 0; }));
    m_cloud.failNext(503, {}, 1, QStringLiteral("/relay/inbox"));
    (void)process();
    ASSERT_EQ(m_inbox->ticksToSkip(), 1);
    const int reads = m_cloud.requestCount(QStringLiteral("/relay/inbox"));
    // One skip is outstanding: the first tick uses it up without a request, and the second one
    // reads.
    m_scheduler->advance(RelayInbox::tickMs);
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/relay/inbox")), reads);
    m_scheduler->advance(RelayInbox::tickMs);
    ASSERT_TRUE(waitUntil([&] { return m_cloud.requestCount(QStringLiteral("/relay/inbox")) == reads + 1; }));
}
