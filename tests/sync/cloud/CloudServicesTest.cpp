/*
 * Checks when the main register's cloud services run, how they end, and where realtime events go.
 * The tests build the services over a real site and hub server, start them and let the event loop
 * carry the traffic to the test cloud. Time stands still unless a test moves the clock, so work
 * seen after the start comes from the start itself or from an event, not from a timer. Results are
 * read from the cloud's request counts, the services' pointers and the register's database.
 */
#include "sync/cloud/CloudServices.h"

#include "HubSide.h"
#include "sync/cloud/CloudSyncService.h"
#include "sync/cloud/RealtimeChannel.h"
#include "sync/cloud/RelayInbox.h"

#include <QSignalSpy>

namespace {

class CloudServicesTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        m_hubSide = std::make_unique<HubSide>(*m_hub, m_clock, m_scheduler);
    }
    // The context holds plain pointers into m_hub and m_hubSide, and a callback that writes
    // m_orderRefreshes, so the services go while all of these still exist.
    void TearDown() override { m_services.reset(); }

    // Replaces the previous services, so a reference from an earlier call dangles after the next
    // one. The new object is built before the old one is destroyed, so both exist for a moment.
    // Without a hub server the context carries a null hub, and no mailbox reader is expected.
    CloudServices& makeServices(std::optional<DeviceMode> mode, bool withHubServer = true)
    {
        CloudServicesContext context;
        context.database = m_hub->database.get();
        context.writer = m_hub->context.get();
        context.identity = DeviceIdentity{hubId, m_cloud.branchId()};
        context.mode = mode;
        context.prefs = m_hub->prefs.get();
        context.tokens = m_hub->tokens.get();
        context.hub = withHubServer ? m_hubSide->server.get() : nullptr;
        context.printHandler = m_hubSide->prints;
        context.refreshOnlineOrders = [this] { ++m_orderRefreshes; };
        context.clock = m_clock;
        context.scheduler = m_scheduler;
        m_services = std::make_unique<CloudServices>(std::move(context));
        return *m_services;
    }

    std::unique_ptr<Site> m_hub;
    std::unique_ptr<HubSide> m_hubSide;
    std::unique_ptr<CloudServices> m_services;
    int m_orderRefreshes = 0;
};

} // namespace

TEST_F(CloudServicesTest, NoneRunsOffTheMainRegisterOrWithoutACloud)
{
    struct Case
    {
        const char* name;
        std::optional<DeviceMode> mode;
        bool token;
        bool url;
    };
    for (const Case& c :
         {Case{"terminal", DeviceMode::terminal, true, true}, Case{"waiter", DeviceMode::waiter, true, true},
          Case{"no token", DeviceMode::hub, false, true}, Case{"no address", std::nullopt, true, false}}) {
        SCOPED_TRACE(c.name);
        // Token and address outlive a round of the loop, so each case sets or clears both;
        // otherwise "no address" would inherit the missing token of the case before it.
        awaitTask(m_hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken),
                                            c.token ? std::optional<QString>(hubToken) : std::nullopt));
        if (c.url)
            m_hub->prefs->setString(QStringLiteral("cloud.url"), m_cloud.baseUrl());
        else
            m_hub->prefs->remove(QStringLiteral("cloud.url"));
        makeServices(c.mode).start();
        EXPECT_FALSE(m_services->cloudSync());
        EXPECT_FALSE(m_services->relayInbox());
        EXPECT_FALSE(m_services->realtime());
    }
    EXPECT_TRUE(m_cloud.requests().isEmpty());
}

TEST_F(CloudServicesTest, StartsCloudSyncTheMailboxAndTheRealtimeChannelAndEndsThemAll)
{
    makeServices(DeviceMode::hub).start();
    ASSERT_TRUE(m_services->cloudSync() && m_services->relayInbox() && m_services->realtime());
    EXPECT_TRUE(waitUntil([this] {
        return m_cloud.requestCount(QStringLiteral("/sync/pull")) >= 1 &&
               m_cloud.requestCount(QStringLiteral("/relay/inbox")) >= 1 &&
               m_services->realtime()->isConnected();
    }));
    m_services->stop();
    EXPECT_FALSE(m_services->cloudSync());
    EXPECT_TRUE(m_scheduler->repeatingPeriods().isEmpty());
    // Requests in flight end on the next turns of the event loop, and their deadlines with them.
    EXPECT_TRUE(waitUntil([this] { return m_scheduler->pendingOneShots().isEmpty(); }));

    makeServices(DeviceMode::hub, false).start(); // no hub server: no mailbox reader
    EXPECT_TRUE(m_services->cloudSync());
    EXPECT_FALSE(m_services->relayInbox());
}

TEST_F(CloudServicesTest, ARealtimeChangeFromAnotherOriginStartsAPassWithoutWaitingForTheTimer)
{
    makeServices(DeviceMode::hub).start();
    // The start's own pass must be over before the other origin pushes, or that pass could fetch
    // the product and hide a lost event.
    ASSERT_TRUE(waitUntil([this] {
        return m_services->realtime()->isConnected() &&
               m_services->cloudSync()->status().lastSyncAt.has_value();
    }));

    auto other = makeSite(QStringLiteral("other"), otherId, true);
    const QString product = other->writeProduct(QStringLiteral("Kahve"));
    (void)awaitTask(otherOrigin()->push(PushRequest{otherId, outboxChanges(*other)}));
    // No time passes: only the event can bring it.
    EXPECT_TRUE(waitUntil([&] { return m_hub->productName(product) == QLatin1String("Kahve"); }));
}

TEST_F(CloudServicesTest, RoutesEachRealtimeEventToItsService)
{
    makeServices(DeviceMode::hub).start();
    CloudSyncService* sync = m_services->cloudSync();
    // Waits for an idle service, so that a pass seen below can only come from the event just
    // handed in.
    ASSERT_TRUE(waitUntil([&] { return sync->status().lastSyncAt.has_value() && !sync->status().syncing; }));

    m_services->onRealtimeEvent(QStringLiteral("changed"), {{"origin", hubId}});
    EXPECT_FALSE(sync->status().syncing); // its own change: no pass
    // An event that names no origin counts as someone else's change. The pass is marked as running
    // before the call returns, so no wait is needed.
    m_services->onRealtimeEvent(QStringLiteral("changed"), {});
    EXPECT_TRUE(sync->status().syncing);

    const int reads = m_cloud.requestCount(QStringLiteral("/relay/inbox"));
    m_services->onRealtimeEvent(QStringLiteral("relay"), {{"seq", 1}});
    EXPECT_TRUE(waitUntil([&] { return m_cloud.requestCount(QStringLiteral("/relay/inbox")) == reads + 1; }));

    m_services->onRealtimeEvent(QStringLiteral("online-order"), {});
    m_services->onRealtimeEvent(QStringLiteral("something-else"), {});
    EXPECT_EQ(m_orderRefreshes, 1);
}

TEST_F(CloudServicesTest, ARefusedCloudTokenIsDroppedAndEveryServiceEnds)
{
    m_cloud.removeHubToken(hubToken);
    // The spy is attached before the start, so it can't miss the signal. Its wait runs on real
    // time, up to 20 seconds, not on the manual clock.
    QSignalSpy dropped(&makeServices(DeviceMode::hub), &CloudServices::credentialsDropped);
    m_services->start();
    ASSERT_TRUE(dropped.wait(20'000));
    EXPECT_FALSE(m_hub->tokens->readToken(QString::fromLatin1(TokenStore::cloudToken)));
    EXPECT_FALSE(m_services->cloudSync());
    EXPECT_FALSE(m_services->realtime());
}
