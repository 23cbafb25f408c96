/*
 * Checks when the cloud services of a register exist and that a realtime event reaches the online
 * orders. The bootstrap is given two functions, one that describes the current device and one that
 * builds the online order service, and uses them on start, on a change of device mode and on
 * restart. The fixture supplies both over a hub site and a test cloud, so a test just changes the
 * mode or the token and looks at which services are there.
 */
#include "shell/CloudServicesBootstrap.h"

#include "TestCloudOnlineOrders.h"
#include "channels/OnlineOrderRepository.h"
#include "pos/TicketService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "sync/cloud/CloudFixture.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/cloud/CloudSyncService.h"

namespace {

class CloudServicesBootstrapTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        m_tickets = std::make_unique<TicketService>(*m_hub->database, *m_hub->context);
        m_repository = std::make_unique<OnlineOrderRepository>(*m_hub->database, *m_hub->context, *m_tickets);
        // The notifier wants shared ownership, but the site owns the preferences. The empty
        // deleter lends them out without a second delete, so m_hub has to outlive m_device, which
        // the order of the members ensures.
        m_device = std::make_unique<DeviceSettingsNotifier>(
            std::shared_ptr<Preferences>(m_hub->prefs.get(), [](Preferences*) {}));
        m_device->setDeviceMode(DeviceMode::hub);

        CloudServicesBootstrap::Parts parts;
        // A function and not a ready value: the mode is read at the moment of the call, so a
        // context asked for after a switch to terminal shows the new mode.
        parts.context = [this] {
            CloudServicesContext context;
            context.database = m_hub->database.get();
            context.writer = m_hub->context.get();
            context.identity = DeviceIdentity{hubId, m_cloud.branchId()};
            context.mode = m_device->settings().mode;
            context.prefs = m_hub->prefs.get();
            context.tokens = m_hub->tokens.get();
            context.clock = m_clock;
            context.scheduler = m_scheduler;
            return context;
        };
        parts.makeOnlineOrders = [this]() -> std::unique_ptr<OnlineOrderService> {
            std::unique_ptr<CloudClient> client =
                CloudSettings(*m_hub->prefs, *m_hub->tokens).makeClient(m_scheduler);
            // Without a usable client there is no service to build, and null says so.
            if (!client)
                return nullptr;
            OnlineOrderService::Parts service;
            service.database = m_hub->database.get();
            service.repository = m_repository.get();
            service.cloud = std::move(client);
            service.tillTexts = [] { return OnlineTillTexts::forLanguage(false); };
            service.clock = m_clock;
            service.scheduler = m_scheduler;
            return std::make_unique<OnlineOrderService>(std::move(service));
        };
        m_bootstrap = std::make_unique<CloudServicesBootstrap>(std::move(parts), *m_device);
    }
    // The bootstrap goes first, while the site, the repository and the notifier its functions
    // point to still exist.
    void TearDown() override { m_bootstrap.reset(); }

    // services() is tested before it is dereferenced, since it is null while the register has no
    // cloud services.
    bool running() const
    {
        return m_bootstrap->services() && m_bootstrap->services()->cloudSync() && m_bootstrap->onlineOrders();
    }

    TestCloudOnlineOrders m_orders{m_cloud};
    std::unique_ptr<Site> m_hub;
    std::unique_ptr<TicketService> m_tickets;
    std::unique_ptr<OnlineOrderRepository> m_repository;
    std::unique_ptr<DeviceSettingsNotifier> m_device;
    std::unique_ptr<CloudServicesBootstrap> m_bootstrap;
};

TEST_F(CloudServicesBootstrapTest, RunsOnAMainRegisterWithATokenAndFollowsTheModeAndSettings)
{
    m_bootstrap->start();
    ASSERT_TRUE(running());
    EXPECT_TRUE(m_bootstrap->services()->realtime());
    // Nobody asked for a refresh, so this request comes from the start itself.
    EXPECT_TRUE(waitUntil([this] { return m_cloud.requestCount(QStringLiteral("/online-orders")) > 0; }));

    // The checks follow without a wait: the services are gone by the time setDeviceMode returns.
    m_device->setDeviceMode(DeviceMode::terminal);
    EXPECT_FALSE(m_bootstrap->services());
    EXPECT_FALSE(m_bootstrap->onlineOrders());

    m_device->setDeviceMode(DeviceMode::hub);
    // Switching back is enough to build the services again, with no second start().
    EXPECT_TRUE(running());

    awaitTask(m_hub->tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), std::nullopt));
    // Makes the bootstrap look at the settings again, now that the token is gone.
    m_bootstrap->restart();
    EXPECT_FALSE(m_bootstrap->services());
    EXPECT_FALSE(m_bootstrap->onlineOrders());
}

TEST_F(CloudServicesBootstrapTest, TheRealtimeEventPullsTheNewOrder)
{
    m_bootstrap->start();
    ASSERT_TRUE(running());
    QStringList announced;
    QObject::connect(m_bootstrap->onlineOrders(), &OnlineOrderService::newOrder,
                     [&announced](const OnlineOrderMessage& order) { announced.append(order.id()); });
    // The pass begun by the start has to end first, or it could fetch the order itself and the
    // test would prove nothing about the push.
    ASSERT_TRUE(waitUntil([this] { return !m_bootstrap->onlineOrders()->state().running; }));
    // A push sent before the socket has subscribed would reach nobody.
    ASSERT_TRUE(waitUntil([this] { return m_cloud.subscribedSockets() > 0; }));
    // Woken by the push alone: the 15 s timer never fires on the hand-driven clock.
    m_orders.inject(TestCloudOnlineOrders::sampleOrder(QStringLiteral("o1")), true);
    EXPECT_TRUE(waitUntil([&announced] { return !announced.isEmpty(); }));
    EXPECT_EQ(announced, QStringList{QStringLiteral("o1")});
}

} // namespace
