#include "sync/cloud/RelayInbox.h"

#include "HubStandIn.h"
#include "sync/cloud/CloudLink.h"
#include "sync/cloud/RelayApi.h"

#include <QJsonDocument>

namespace {

struct Ring
{
    QString phone;
    std::optional<QString> source;
    std::optional<QString> callId;
    std::optional<qint64> at;
};

QCoro::Task<std::optional<QString>> recordRing(QList<Ring>* rings,
                                               QString phone,
                                               std::optional<QString> source,
                                               std::optional<QString> callId,
                                               std::optional<qint64> at)
{
    rings->append({phone, source, callId, at});
    co_return std::nullopt;
}

class RelayInboxTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        m_host = std::make_unique<HubStandIn>(*m_hub, m_clock);
        m_inbox = std::make_unique<RelayInbox>(
            hubClient(), *m_hub->prefs, *m_host, m_host->printQueue(),
            [this](QString phone, std::optional<QString> source, std::optional<QString> callId,
                   std::optional<qint64> at) { return recordRing(&m_rings, phone, source, callId, at); },
            m_scheduler);
        m_device = makeSite(QStringLiteral("device"), deviceAId, false);
    }

    // Pairs the device with the main register, links it to the relay and returns its client.
    std::unique_ptr<CloudClient> linkDevice(const QString& deviceId,
                                            const QString& mode = QStringLiteral("TERMINAL"))
    {
        m_host->pair(deviceId, mode);
        CloudLink link(*m_hub->prefs, *m_hub->tokens, m_scheduler);
        const std::optional<QJsonObject> answer = awaitTask(link.linkDevice(m_host->paired(deviceId)));
        return std::make_unique<CloudClient>(answer->value("baseUrl").toString(),
                                             answer->value("token").toString(), QStringLiteral("tr"),
                                             m_scheduler);
    }
    void send(CloudClient& client, const QString& id, const QString& type, const QJsonObject& payload)
    {
        (void)awaitTask(sendRelayMessage(client, id, payload, type));
    }
    QJsonObject pushOf(Site& device)
    {
        return QJsonDocument::fromJson(PushRequest{device.deviceId, outboxChanges(device)}.toJson()).object();
    }
    int process() { return awaitTask(m_inbox->process()); }

    std::unique_ptr<Site> m_hub;
    std::unique_ptr<HubStandIn> m_host;
    std::unique_ptr<RelayInbox> m_inbox;
    std::unique_ptr<Site> m_device;
    QList<Ring> m_rings;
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
    send(*client, QStringLiteral("call-1"), QStringLiteral("call"),
         {{"phone", "  +90 (532) 000  "}, {"at", 1234.9}});

    EXPECT_EQ(process(), 3);
    EXPECT_EQ(m_hub->productName(product), QStringLiteral("Çay"));
    EXPECT_EQ(
        m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE row_id = ? AND target = 'CLOUD'"),
                     {product}),
        1);
    const QList<ResultRow> jobs = m_hub->rows(QStringLiteral("SELECT * FROM print_jobs"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].value(u"id").text(), QStringLiteral("job-1"));
    EXPECT_EQ(jobs[0].value(u"route_id").text(), QStringLiteral("route-1"));
    EXPECT_EQ(jobs[0].value(u"payload_json").text(), QStringLiteral(R"({"lines":2})"));
    ASSERT_EQ(m_rings.size(), 1);
    EXPECT_EQ(m_rings[0].phone, QStringLiteral("+90 (532) 000"));
    EXPECT_EQ(m_rings[0].source, m_host->paired(deviceAId).name);
    EXPECT_EQ(m_rings[0].callId, QStringLiteral("call-1"));
    EXPECT_EQ(m_rings[0].at, 1234);
    EXPECT_EQ(m_inbox->cursor(), 3);
    EXPECT_EQ(process(), 0);
}

TEST_F(RelayInboxTest, SkipsWhatItMayNotCarryOutAndStillStoresItsPosition)
{
    auto paired = linkDevice(deviceAId);
    auto caller = linkDevice(QStringLiteral("caller-phone"), QStringLiteral("CALLER"));
    auto revoked = linkDevice(QStringLiteral("revoked-device"));
    m_host->revoke(QStringLiteral("revoked-device"));
    // Known to the relay, no longer paired with the main register.
    auto stranger = linkDevice(QStringLiteral("unpaired"));
    awaitTask(
        m_hub->database->execute(QStringLiteral("DELETE FROM paired_devices WHERE device_id = 'unpaired'")));

    m_device->writeProduct(QStringLiteral("Çay"));
    const QJsonObject push = pushOf(*m_device);
    send(*stranger, QStringLiteral("m1"), QStringLiteral("sync.push"), push);
    send(*revoked, QStringLiteral("m2"), QStringLiteral("print"), {{"kind", "BILL"}});
    send(*caller, QStringLiteral("m3"), QStringLiteral("print"), {{"kind", "BILL"}});
    send(*paired, QStringLiteral("m4"), QStringLiteral("call"), {{"phone", "(5) 3-"}});
    send(*paired, QStringLiteral("m5"), QStringLiteral("unknown.type"), {});
    send(*paired, QStringLiteral("m6"), QStringLiteral("sync.push"),
         {{"deviceId", deviceAId}, {"changes", "x"}});
    send(*paired, QStringLiteral("m7"), QStringLiteral("print"), {{"payload", QJsonObject()}}); // no kind
    send(*caller, QStringLiteral("m8"), QStringLiteral("sync.push"), push); // refused by the hub's checks
    send(*paired, QStringLiteral("m9"), QStringLiteral("print"), {{"kind", "BILL"}});

    EXPECT_EQ(process(), 9);
    EXPECT_EQ(m_inbox->cursor(), 9);
    EXPECT_EQ(m_inbox->failureCount(), 0);
    EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
    EXPECT_TRUE(m_rings.isEmpty());
    // Only the last print job, under the message id since it names no job id.
    const QList<ResultRow> jobs = m_hub->rows(QStringLiteral("SELECT id FROM print_jobs"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].value(u"id").text(), QStringLiteral("m9"));
}

TEST_F(RelayInboxTest, AMessageWhoseHandlingFailsIsHandledAgainAndNothingIsLost)
{
    struct Case
    {
        const char* name;
        int HubStandIn::*fault;
    };
    for (const Case& c : {Case{"relayed push fails", &HubStandIn::failPushes},
                          Case{"print enqueue fails", &HubStandIn::failPrints}}) {
        SCOPED_TRACE(c.name);
        auto client = linkDevice(deviceAId);
        const QString product = m_device->writeProduct(QStringLiteral("Çay"));
        const QString id = QString::fromLatin1(c.name);
        send(*client, id + QStringLiteral("-push"), QStringLiteral("sync.push"), pushOf(*m_device));
        send(*client, id + QStringLiteral("-print"), QStringLiteral("print"),
             {{"kind", "BILL"}, {"jobId", id}});
        const qint64 before = m_inbox->cursor();

        (*m_host).*c.fault = 1;
        const int handled = process();
        EXPECT_LT(handled, 2);
        EXPECT_EQ(m_inbox->cursor(), before + handled); // the failed message's position is not stored
        EXPECT_EQ(m_inbox->failureCount(), 1);
        EXPECT_EQ(m_inbox->ticksToSkip(), 1);

        EXPECT_EQ(process(), 2 - handled);
        EXPECT_EQ(m_inbox->cursor(), before + 2);
        EXPECT_EQ(m_inbox->failureCount(), 0);
        EXPECT_EQ(m_hub->productName(product), QStringLiteral("Çay"));
        EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE id = ?"), {id}), 1);
        awaitTask(m_hub->database->execute(QStringLiteral("DELETE FROM paired_devices")));
    }
}

TEST_F(RelayInboxTest, ARelayedPushRefusedForDriftWaitsUntilTheClocksAgree)
{
    auto client = linkDevice(deviceAId);
    m_clock->advance(100'000); // the device's clock runs 100 s ahead
    const QString product = m_device->writeProduct(QStringLiteral("Çay"));
    m_clock->advance(-100'000);
    send(*client, QStringLiteral("push:drift"), QStringLiteral("sync.push"), pushOf(*m_device));

    EXPECT_EQ(process(), 0);
    EXPECT_EQ(m_inbox->cursor(), 0);
    EXPECT_TRUE(m_hub->productName(product).isEmpty());

    m_clock->advance(100'000);
    EXPECT_EQ(process(), 1);
    EXPECT_EQ(m_hub->productName(product), QStringLiteral("Çay"));
}

TEST_F(RelayInboxTest, KeepsTheHigherOfItsPositionAndThePagesLastSeq)
{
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
    EXPECT_EQ(m_inbox->cursor(), 45);
    m_cloud.answerNextRaw(200, R"({"messages":[],"lastSeq":12,"hasMore":false})", 1,
                          QStringLiteral("/relay/inbox"));
    EXPECT_EQ(process(), 0);
    EXPECT_EQ(m_inbox->cursor(), 45);
}

TEST_F(RelayInboxTest, ABadPageHandlesNothingAndBacksOff)
{
    QByteArray many;
    for (int i = 1; i <= 101; ++i)
        many += (i > 1 ? "," : "") + QStringLiteral(R"({"id":"m%1","seq":%1})").arg(i).toUtf8();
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
    EXPECT_EQ(skips, (QList<int>{1, 3, 7, 15, 30, 30}));

    // Ticks count the skips down before the next read.
    m_inbox->start(); // reads at once, and succeeds
    ASSERT_TRUE(waitUntil([this] { return m_inbox->failureCount() == 0; }));
    m_cloud.failNext(503, {}, 1, QStringLiteral("/relay/inbox"));
    (void)process();
    ASSERT_EQ(m_inbox->ticksToSkip(), 1);
    const int reads = m_cloud.requestCount(QStringLiteral("/relay/inbox"));
    m_scheduler->advance(RelayInbox::tickMs);
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/relay/inbox")), reads);
    m_scheduler->advance(RelayInbox::tickMs);
    ASSERT_TRUE(waitUntil([&] { return m_cloud.requestCount(QStringLiteral("/relay/inbox")) == reads + 1; }));
}
