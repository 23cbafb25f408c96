/*
 * Assembles a scope's replication: the write context on the database, the hub runtime on the write
 * context, and the network services on both. The network services are one shared object that the
 * shell starts, that pairing works through and that the status feed watches. The write context
 * follows the device mode while it lives, whereas the status feed is decided once, when its
 * factory runs.
 */
#include "shell/providers/SyncProviders.h"

#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "shell/BackgroundService.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/NetworkServices.h"
#include "shell/RootProviders.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/providers/NetworkServicesParts.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudLink.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/device/HubPairing.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/hub/HubRuntime.h"

const Provider<SyncWriteContext> writeContextProvider{
    "writeContextProvider", [](ProviderContainer& container) {
        DeviceSettingsNotifier& device = container.read(deviceSettingsProvider);
        // The outbox target is set from the current mode here, since the signal below reports only
        // later changes.
        auto context = std::make_shared<SyncWriteContext>(
            container.read(appDatabaseProvider), container.read(deviceIdentityProvider),
            SyncWriteContext::outboxTargetFor(device.settings().mode));
        // The context is held weakly because the connection lives as long as the device notifier;
        // a strong pointer would keep the context, and its use of the database, alive after its
        // scope let go.
        QObject::connect(&device, &DeviceSettingsNotifier::deviceModeChanged, &device,
                         [&device, weak = std::weak_ptr<SyncWriteContext>(context)] {
                             // Once the context has been released, `lock()` gives null and the
                             // mode change is ignored.
                             if (const std::shared_ptr<SyncWriteContext> held = weak.lock())
                                 held->setOutboxTarget(
                                     SyncWriteContext::outboxTargetFor(device.settings().mode));
                         });
        return context;
    }};

const Provider<SettingsStore> settingsStoreProvider{
    "settingsStoreProvider", [](ProviderContainer& container) {
        return std::make_shared<SettingsStore>(container.read(appDatabaseProvider),
                                               container.read(writeContextProvider));
    }};

const Provider<HubEndpoints> hubEndpointsProvider{
    "hubEndpointsProvider", [](ProviderContainer&) {
        std::shared_ptr<HubEndpoints> endpoints = hubEndpointsFromEnvironment();
        // Without endpoints from the environment the hub gets a default-constructed set, so
        // readers of this provider always have an object to refer to.
        return endpoints ? endpoints : std::make_shared<HubEndpoints>();
    }};

const Provider<HubRuntime> hubRuntimeProvider{
    "hubRuntimeProvider", [](ProviderContainer& container) {
        HubServer::Services services;
        // Reads the cloud settings at each call: "/cloud/link" works once the cloud is set up.
        services.cloudLink = std::make_shared<CloudLink>(container.read(sharedPreferencesProvider),
                                                         container.read(tokenStoreProvider));
        // Fetching the print handler also builds the printing services, which use the same write
        // context as the hub itself. Jobs forwarded by other devices thus land in the queue that
        // this scope's worker reads.
        services.printHandler = container.shared(printJobHandlerProvider);
        services.callerRingHandler = container.shared(callerRingHandlerProvider);
        return std::make_shared<HubRuntime>(container.read(appDatabaseProvider),
                                            container.read(writeContextProvider), std::move(services),
                                            container.read(hubEndpointsProvider));
    }};

const Provider<ConnectionModeNotifier> connectionModeProvider{
    "connectionModeProvider", [](ProviderContainer& container) {
        return std::make_shared<ConnectionModeNotifier>(container.shared(sharedPreferencesProvider));
    }};

const Provider<NetworkServices> networkRuntimeProvider{
    "networkRuntimeProvider", [](ProviderContainer& container) {
        return std::make_shared<NetworkServices>(networkServicesParts(container),
                                                 container.read(deviceSettingsProvider));
    }};

const Provider<BackgroundService> networkServicesProvider{
    "networkServicesProvider", [](ProviderContainer& container) -> std::shared_ptr<BackgroundService> {
        // Hands out the same object as `networkRuntimeProvider` under its base type. A second
        // instance would start a runtime that the screens and the pairing never see.
        return container.shared(networkRuntimeProvider);
    }};

const Provider<HubPairing> hubPairingProvider{
    "hubPairingProvider", [](ProviderContainer& container) -> std::shared_ptr<HubPairing> {
        return std::make_shared<NetworkHubPairing>(container.shared(networkRuntimeProvider));
    }};

const Provider<SyncStatusFeed> syncStatusFeedProvider{
    "syncStatusFeedProvider", [](ProviderContainer& container) -> std::shared_ptr<SyncStatusFeed> {
        std::shared_ptr<NetworkServices> services = container.shared(networkRuntimeProvider);
        // On the main register, or while the services have no hub connection, the provider yields
        // null, so readers take it with `shared()` and test it. The runtime has already been
        // fetched by then, even when the result is null.
        if (container.read(deviceSettingsProvider).deviceMode() == DeviceMode::hub ||
            !services->hubConnection())
            return nullptr;
        return std::make_shared<EngineStatusFeed>(std::move(services));
    }};

NetworkServices::Parts networkServicesParts(ProviderContainer& container)
{
    NetworkServices::Parts parts;
    parts.hub = container.shared(hubRuntimeProvider);
    parts.database = container.shared(appDatabaseProvider);
    parts.writeContext = container.shared(writeContextProvider);
    parts.prefs = container.shared(sharedPreferencesProvider);
    parts.tokens = container.shared(tokenStoreProvider);
    parts.identity = container.read(deviceIdentityProvider);
    parts.connectionMode = container.shared(connectionModeProvider);
    parts.clock = SystemClock::shared();
    parts.scheduler = QtScheduler::shared();
    // Read from the environment itself and not through `hubEndpointsProvider`, so overriding that
    // provider does not change this address. Without such endpoints the field keeps its default.
    if (const std::shared_ptr<HubEndpoints> listen = hubEndpointsFromEnvironment())
        parts.logHubAddress = listen->address;
    return parts;
}
