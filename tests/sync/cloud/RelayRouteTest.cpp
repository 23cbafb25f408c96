/*
 * Follows a terminal that cannot reach the main register directly and exchanges its data through
 * the relay. Outward, a device pass turns outbox changes and print jobs into mailbox messages,
 * which the main register carries out when its inbox runs. Inward, the main register uploads its
 * changes with its cloud sync, and the device pulls them from its stored cursor. Each step runs
 * when a test calls it, so the state between two steps can be checked. Tests that need the relay
 * call link() first.
 */
#include "sync/cloud/RelayRoute.h"

#include "HubSide.h"
#include "data/tables/PrintJobsTable.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/HubException.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncCursors.h"
#include "sync/cloud/CloudException.h"
#include "sync/cloud/CloudSyncService.h"
#include "sync/cloud/RelayApi.h"
#include "sync/cloud/RelayInbox.h"
#include "sync/device/SyncTransfers.h"

namespace {

// A main register with its hub server, cloud sync and mailbox reader, and a paired terminal that
// gets its relay credentials from the hub server once and then reaches it through the relay.
class RelayRouteTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        m_hubSide = std::make_unique<HubSide>(*m_hub, m_clock, m_scheduler);
        m_hubSync = std::make_unique<CloudSyncService>(*m_hub->database, *m_hub->context, hubClient(), hubId,
                                                       m_clock, m_scheduler);
        // There is no ring handler, since these tests send no calls.
        m_inbox = std::make_unique<RelayInbox>(hubClient(), *m_hub->prefs, *m_hubSide->server,
                                               m_hubSide->prints, nullptr, m_scheduler);

        m_device = makeSite(QStringLiteral("device"), deviceAId, false);
        m_store = std::make_unique<RelayConfigStore>(*m_device->prefs, *m_device->tokens);
        m_route = std::make_unique<RelayRoute>(*m_store, m_scheduler);
        // The device's applier is built with false, which means it does not run in hub mode.
        m_transfers = std::make_unique<SyncTransfers>(
            *m_device->database,
            std::make_shared<RemoteChangeApplier>(*m_device->database, *m_device->context, false, m_clock),
            deviceAId, m_clock);
    }

    // Pairs the device and does what it does with the main register's answer to "/cloud/link".
    void link()
    {
        const HttpAnswer linked = m_hubSide->cloudLink(m_hubSide->pair(deviceAId));
        // This assertion leaves link() alone, not the calling test, which then goes on without
        // credentials.
        ASSERT_EQ(linked.status, 200);
        const QJsonObject answer = linked.json();
        // The cursor is set to the main register's answer before the credentials are stored, so
        // the first pull through the relay starts from that position.
        awaitTask(
            seedSyncCursor(*m_device->database, QStringLiteral("CLOUD"), answer.value("cursor").toInteger()));
        awaitTask(
            m_store->set(RelayConfig{answer.value("baseUrl").toString(), answer.value("token").toString()}));
    }
    void deviceSync() { awaitTask(m_route->syncOnce(*m_transfers)); }
    // The CloudException a device pass ends with.
    CloudException deviceFailure()
    {
        // An exception of another type passes through and fails the test. If the pass succeeds,
        // the code "NONE" makes the caller's comparison fail as well.
        try {
            deviceSync();
        } catch (const CloudException& e) {
            return e;
        }
        ADD_FAILURE() << "the pass succeeded";
        return CloudException(QStringLiteral("NONE"));
    }
    void addPrintJob(const QString& id)
    {
        PrintJobsCompanion job;
        job.id = id;
        job.kind = QStringLiteral("KITCHEN");
        job.payloadJson = QStringLiteral(R"({"lines":1})");
        job.createdAt = m_clock->nowMs();
        job.updatedAt = m_clock->nowMs();
        awaitTask(m_device->database->insert(m_device->database->printJobs(), job));
    }

    std::unique_ptr<Site> m_hub;
    std::unique_ptr<HubSide> m_hubSide;
    std::unique_ptr<CloudSyncService> m_hubSync;
    std::unique_ptr<RelayInbox> m_inbox;
    std::unique_ptr<Site> m_device;
    std::unique_ptr<RelayConfigStore> m_store;
    std::unique_ptr<RelayRoute> m_route;
    std::unique_ptr<SyncTransfers> m_transfers;
};

} // namespace

TEST_F(RelayRouteTest, ADeviceOffTheLocalNetworkSyncsWithTheMainRegisterThroughTheRelay)
{
    link();
    // With the direct way closed, whatever arrives from here on must have gone through the relay.
    m_hubSide->server->stop(); // the main register's LAN port is closed from here on
    // Status 0 stands for no answer at all, as opposed to an HTTP error.
    EXPECT_EQ(m_hubSide->client->get(QStringLiteral("/health")).status, 0);
    m_cloud.setHubOnline(true);
    const QString fromDevice = m_device->writeProduct(QStringLiteral("Çay"));
    addPrintJob(QStringLiteral("job-1"));
    deviceSync();
    // SENT and FORWARDED mean that the relay has taken the messages; the main register has not
    // read its mailbox yet.
    EXPECT_EQ(m_device->value(QStringLiteral("SELECT status FROM outbox")).toText(), QStringLiteral("SENT"));
    EXPECT_EQ(m_device->value(QStringLiteral("SELECT status FROM print_jobs")).toText(),
              QStringLiteral("FORWARDED"));
    EXPECT_TRUE(m_route->hubOnline());

    // One message for the push and one for the print job.
    EXPECT_EQ(awaitTask(m_inbox->process()), 2);
    EXPECT_EQ(m_hub->productName(fromDevice), QStringLiteral("Çay"));
    EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE id = 'job-1'")), 1);

    const QString fromHub = m_hub->writeProduct(QStringLiteral("Kahve"));
    // The other direction takes two steps: the main register uploads the change, then the device
    // pulls it.
    ASSERT_TRUE(awaitTask(m_hubSync->syncNow()));
    deviceSync();
    EXPECT_EQ(m_device->productName(fromHub), QStringLiteral("Kahve"));
    EXPECT_EQ(awaitTask(readSyncCursor(*m_device->database, QStringLiteral("CLOUD"))), m_cloud.lastSeq());

    // Nothing comes back: another round adds nothing anywhere, and each change stands once.
    const qsizetype inCloud = m_cloud.changes().size();
    const qint64 atHub = m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
    ASSERT_TRUE(awaitTask(m_hubSync->syncNow()));
    deviceSync();
    EXPECT_EQ(m_cloud.changes().size(), inCloud);
    EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), atHub);
    // As many distinct change ids as rows, so no change was queued twice.
    EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(DISTINCT change_id) FROM outbox")), atHub);
    // The one row is the device's own product. The product it pulled was not queued again, which
    // would have sent it back.
    EXPECT_EQ(m_device->count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 1);
    // Still the two messages of the first pass, so the later passes sent none.
    EXPECT_EQ(m_cloud.messages().size(), 2);
}

TEST_F(RelayRouteTest, PushesGoAsMessagesNamedByTheirFirstChangeAndCountAndADuplicateCountsAsSent)
{
    link();
    for (const char* name : {"a", "b", "c"})
        m_device->writeProduct(QString::fromLatin1(name));
    const QList<ChangeRecord> changes = outboxChanges(*m_device);
    // The id follows from the content, first change id and number of changes, so a repeated batch
    // gets the same id and the relay can recognise it.
    const QString id = QStringLiteral("push:%1:3").arg(changes.first().changeId);
    // The relay got this batch before, but the device never saw the answer.
    CloudClient relay(m_cloud.baseUrl(), *m_cloud.relayTokenOf(deviceAId), QStringLiteral("tr"), m_scheduler);
    (void)awaitTask(
        sendRelayMessage(relay, id, QJsonObject{{"deviceId", deviceAId}}, QStringLiteral("sync.push")));

    deviceSync();
    // The pass sent its batch under an id the relay already had, so no second message was stored.
    ASSERT_EQ(m_cloud.messages().size(), 1);
    EXPECT_EQ(m_cloud.messages()[0].toObject().value("id").toString(), id);
    // One attempt each: the answer for a duplicate is taken as success and not as a failure to be
    // repeated.
    EXPECT_EQ(
        m_device->count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 1")),
        3);
}

TEST_F(RelayRouteTest, ARevokedRelayTokenDropsTheCredentials)
{
    link();
    m_device->writeProduct(QStringLiteral("Çay"));
    awaitTask(m_hubSide->server->unpairDevice(deviceAId)); // which also removes it from the relay

    const CloudException revoked = deviceFailure();
    EXPECT_EQ(revoked.code(), QStringLiteral("DEVICE_REVOKED"));
    // The refusal clears both places where credentials are kept, the address in the preferences
    // and the token in the token store.
    EXPECT_FALSE(m_route->linked());
    EXPECT_FALSE(m_device->prefs->contains(QStringLiteral("relay.url")));
    EXPECT_FALSE(m_device->tokens->readToken(QString::fromLatin1(TokenStore::relayToken)));
    // The unsent change stays queued and can go out once the device is linked again.
    EXPECT_EQ(m_device->value(QStringLiteral("SELECT status FROM outbox")).toText(),
              QStringLiteral("PENDING"));

    // A silent cloud keeps them.
    link();
    m_cloud.setStalled(true);
    // The request is started but not awaited yet: its deadline runs on the manual scheduler, so
    // waiting here would block before the time could be advanced.
    auto status = m_route->checkHubOnline();
    ASSERT_TRUE(waitUntil([this] { return m_cloud.stalledCount() == 1; }));
    m_scheduler->advance(CloudClient::headTimeoutMs);
    EXPECT_THROW((void)awaitTask(std::move(status)), CloudException);
    // A timeout says nothing about the token, so the device stays linked and can try again.
    EXPECT_TRUE(m_route->linked());
    m_cloud.setStalled(false);
}

TEST_F(RelayRouteTest, WithoutCredentialsThePassFailsAtOnceWithoutACall)
{
    m_device->writeProduct(QStringLiteral("Çay"));
    try {
        deviceSync();
        ADD_FAILURE() << "the pass succeeded";
    } catch (const HubException& notLinked) {
        EXPECT_EQ(notLinked.code(), QStringLiteral("CLOUD_NOT_LINKED"));
        // An empty status shows that the failure did not come from an HTTP answer.
        EXPECT_FALSE(notLinked.status());
    }
    // Asking for the status without credentials gives false, where the sync pass throws.
    EXPECT_FALSE(awaitTask(m_route->checkHubOnline()));
    EXPECT_TRUE(m_cloud.requests().isEmpty());
}

TEST_F(RelayRouteTest, AsksTheRelayWhetherTheMainRegisterIsOnline)
{
    link();
    for (bool online : {true, false}) {
        m_cloud.setHubOnline(online);
        EXPECT_EQ(awaitTask(m_route->checkHubOnline()), online);
    }
    // Just a real boolean true counts as online. The text "yes" and, below, an answer without the
    // hub object both read as offline and raise no error.
    m_cloud.answerNextRaw(200, R"({"hub":{"online":"yes"}})", 1, QStringLiteral("/relay/status"));
    EXPECT_FALSE(awaitTask(m_route->checkHubOnline()));
    m_cloud.answerNextRaw(200, R"({})", 1, QStringLiteral("/relay/status"));
    EXPECT_FALSE(awaitTask(m_route->checkHubOnline()));
}

TEST_F(RelayRouteTest, APulledChangeRefusedForDriftWaitsWithTheCursorBeforeIt)
{
    link();
    const QString first = m_hub->writeProduct(QStringLiteral("Çay"));
    m_clock->advance(100'000); // the main register's clock runs 100 s ahead for its second write
    const QString second = m_hub->writeProduct(QStringLiteral("Kahve"));
    // The cloud's clock is moved along with the main register's, so that the upload is not
    // affected by the difference.
    m_cloud.setClockSkew(100'000);
    ASSERT_TRUE(awaitTask(m_hubSync->syncNow()));
    m_cloud.setClockSkew(0);
    // With both clocks back, the second change lies 100 s ahead of the device's time while the
    // first does not.
    m_clock->advance(-100'000);

    // The pass ends with the refusal, but what was applied before it stays.
    EXPECT_THROW(deviceSync(), ClockDriftRefusal);
    EXPECT_EQ(m_device->productName(first), QStringLiteral("Çay"));
    EXPECT_TRUE(m_device->productName(second).isEmpty());
    qint64 firstSeq = 0;
    // Finds the seq the cloud gave to the first product, by its row id.
    for (const QJsonValue& change : m_cloud.changes()) {
        if (change.toObject().value("rowId").toString() == first)
            firstSeq = change.toObject().value("seq").toInteger();
    }
    // The cursor stands on the first change and not behind the refused one, so the next pass
    // begins with the change that is still missing.
    EXPECT_EQ(awaitTask(readSyncCursor(*m_device->database, QStringLiteral("CLOUD"))), firstSeq);
    // A drift refusal is no revocation and must not cost the device its credentials.
    EXPECT_TRUE(m_route->linked());

    m_clock->advance(100'000);
    deviceSync();
    EXPECT_EQ(m_device->productName(second), QStringLiteral("Kahve"));
}
