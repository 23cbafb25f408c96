/*
 * Wires the online orders, caller ID, cloud services and test-data purge into the container. The
 * cloud bootstrap is given two callbacks instead of finished objects: one collects the context of
 * the cloud services, the other builds the online-order service, and both look things up in the
 * container only when called. Two more providers expose background services through the common
 * BackgroundService interface, one being the bootstrap itself and the other the purge. The
 * callbacks hold the container by reference, so they may run only while it exists.
 */
#include "shell/providers/ChannelsProviders.h"

#include "backoffice/StaffSessionNotifier.h"
#include "channels/CallerIdService.h"
#include "channels/OnlineOrderRepository.h"
#include "channels/OnlineOrderService.h"
#include "channels/PanelTestDataPurger.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "pos/TicketService.h"
#include "shell/BackgroundService.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/ShellEvents.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/hub/HubRuntime.h"

namespace {

// The purge's schedule as the shell starts it.
class PurgeStarter final : public BackgroundService
{
public:
    // Takes sole ownership of the schedule, which therefore lives exactly as long as this starter;
    // whoever holds the starter keeps the purge schedule in being.
    explicit PurgeStarter(std::unique_ptr<PanelTestDataPurgeSchedule> schedule)
        : m_schedule(std::move(schedule))
    {
    }
    void start() override { m_schedule->start(); }

private:
    std::unique_ptr<PanelTestDataPurgeSchedule> m_schedule;
};

} // namespace

const Provider<OnlineOrderRepository> onlineOrderRepositoryProvider{
    "onlineOrderRepositoryProvider", [](ProviderContainer& container) {
        // The last argument is a callback that looks up the printing services when it is called,
        // so building this repository does not build them. It refers to the container and must not
        // be called after the container has gone.
        return std::make_shared<OnlineOrderRepository>(
            container.read(appDatabaseProvider), container.read(writeContextProvider),
            container.read(ticketServiceProvider),
            [&container] { kickPrintQueue(container.read(printingServicesProvider)); });
    }};

const Provider<CallerIdService> callerIdServiceProvider{
    "callerIdServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<CallerIdService>(container.read(appDatabaseProvider),
                                                 container.read(writeContextProvider), SystemClock::shared());
    }};

const Provider<CallerRingHandler> callerRingHandlerProvider{
    "callerRingHandlerProvider", [](ProviderContainer& container) -> std::shared_ptr<CallerRingHandler> {
        // The same object as callerIdServiceProvider gives, seen through its handler interface, so
        // calls handed to the handler and readers of the service meet in one instance.
        return container.shared(callerIdServiceProvider);
    }};

const Provider<CloudServicesBootstrap> cloudServicesBootstrapProvider{
    "cloudServicesBootstrapProvider", [](ProviderContainer& container) {
        CloudServicesBootstrap::Parts parts;
        // Filled afresh on each call, so the device mode and the hub server are those of that
        // moment, not of the time the bootstrap was built. The database, writer, preferences and
        // token store are passed as plain pointers that the container owns, whereas the print and
        // ring handlers are passed as shared pointers.
        parts.context = [&container] {
            CloudServicesContext context;
            context.database = &container.read(appDatabaseProvider);
            context.writer = &container.read(writeContextProvider);
            context.identity = container.read(deviceIdentityProvider);
            context.mode = container.read(deviceSettingsProvider).settings().mode;
            context.prefs = &container.read(sharedPreferencesProvider);
            context.tokens = &container.read(tokenStoreProvider);
            context.hub = container.read(hubRuntimeProvider).server();
            context.printHandler = container.shared(printJobHandlerProvider);
            context.callerRingHandler = container.shared(callerRingHandlerProvider);
            context.clock = SystemClock::shared();
            context.scheduler = QtScheduler::shared();
            return context;
        };
        parts.makeOnlineOrders = [&container]() -> std::unique_ptr<OnlineOrderService> {
            const CloudSettings settings(container.read(sharedPreferencesProvider),
                                         container.read(tokenStoreProvider));
            std::unique_ptr<CloudClient> client = settings.makeClient(QtScheduler::shared());
            // Without a client there is no online-order service, and the null result tells the
            // caller so. The check comes before the other parts are gathered, so the repository
            // and the session are not looked up in that case.
            if (!client)
                return nullptr;
            OnlineOrderService::Parts service;
            service.database = &container.read(appDatabaseProvider);
            service.repository = &container.read(onlineOrderRepositoryProvider);
            service.cloud = std::move(client);
            // Asked at call time, so the answer follows sign-in and sign-out; with no session it
            // is an empty optional, not an empty string.
            service.signedInUser = [&container]() -> std::optional<QString> {
                const std::optional<StaffSession>& session = container.read(staffSessionProvider).session();
                return session ? std::optional<QString>(session->user.id) : std::nullopt;
            };
            // The language is read on every call, so a changed setting shows in the next text
            // asked for. English passes true and every other language false.
            service.tillTexts = [&container] {
                return OnlineTillTexts::forLanguage(
                    container.read(deviceSettingsProvider).settings().language == AppLanguage::en);
            };
            service.clock = SystemClock::shared();
            service.scheduler = QtScheduler::shared();
            auto orders = std::make_unique<OnlineOrderService>(std::move(service));
            // The shell plays the alert and shows the notice of each new order.
            QObject::connect(orders.get(), &OnlineOrderService::newOrder,
                             &container.read(shellEventsProvider),
                             [&container](const OnlineOrderMessage& order) {
                                 // Only the platform name and the external id are passed on. The
                                 // shell events object is the connection's receiver, so the
                                 // connection ends when either it or the order service is
                                 // destroyed.
                                 emit container.read(shellEventsProvider)
                                     .onlineOrderArrived(order.platformName(), order.externalId());
                             });
            return orders;
        };
        return std::make_shared<CloudServicesBootstrap>(std::move(parts),
                                                        container.read(deviceSettingsProvider));
    }};

const Provider<bool> panelTestDataPurgeEnabledProvider{
    "panelTestDataPurgeEnabledProvider", [](ProviderContainer&) { return std::make_shared<bool>(true); }};

const Provider<BackgroundService> cloudServicesStarterProvider{
    "cloudServicesStarterProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // Hands out the bootstrap itself, not a wrapper, so starting it here starts the same
        // instance that readers of cloudServicesBootstrapProvider use.
        return container.shared(cloudServicesBootstrapProvider);
    }};

const Provider<BackgroundService> testDataPurgeStarterProvider{
    "testDataPurgeStarterProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // Both conditions must hold for a purge to be built: with the switch on but a mode other
        // than hub, the caller still gets a NotBuiltService instead of null. The mode is looked at
        // once, when this service is made.
        if (!container.read(panelTestDataPurgeEnabledProvider) ||
            container.read(deviceSettingsProvider).deviceMode() != DeviceMode::hub)
            return std::make_shared<NotBuiltService>();
        auto purger = std::make_shared<PanelTestDataPurger>(
            container.read(appDatabaseProvider), container.read(writeContextProvider), SystemClock::shared());
        return std::make_shared<PurgeStarter>(
            std::make_unique<PanelTestDataPurgeSchedule>(std::move(purger), QtScheduler::shared()));
    }};
