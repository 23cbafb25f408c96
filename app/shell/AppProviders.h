#pragma once

// The services of one application scope that the screens share, each made on first use from
// the root objects (RootProviders.h).
#include "core/time/QtScheduler.h"
#include "core/time/SystemClock.h"
#include "shell/DeviceSettings.h"
#include "shell/NetworkServices.h"
#include "shell/RootProviders.h"
#include "sync/SyncWriteContext.h"

// The device's write path: "CLOUD" on the main register, "HUB" elsewhere.
inline const Provider<SyncWriteContext> writeContextProvider{
    "writeContextProvider", [](ProviderContainer& container) {
        return std::make_shared<SyncWriteContext>(
            container.read(appDatabaseProvider), container.read(deviceIdentityProvider),
            SyncWriteContext::outboxTargetFor(loadDeviceSettings(container.read(sharedPreferencesProvider)).mode));
    }};

// The hub's server and discovery responder on the main register, the sync engine on a paired
// device. The login page and the signed-in shell start it.
inline const Provider<NetworkServices> networkServicesProvider{
    "networkServicesProvider", [](ProviderContainer& container) {
        NetworkServices::Parts parts;
        parts.database = container.shared(appDatabaseProvider);
        parts.writeContext = container.shared(writeContextProvider);
        parts.prefs = container.shared(sharedPreferencesProvider);
        parts.tokens = container.shared(tokenStoreProvider);
        parts.identity = container.read(deviceIdentityProvider);
        parts.mode = loadDeviceSettings(*parts.prefs).mode;
        parts.clock = SystemClock::shared();
        parts.scheduler = QtScheduler::shared();
        parts.listen = hubListenAddressFromEnvironment();
        return std::make_shared<NetworkServices>(std::move(parts));
    }};

// Until the login page and the signed-in shell exist: the network services start as soon as the
// application shows on a device whose setup is complete (the screen that follows is the login).
void startNetworkServicesWhenSetUp(ProviderContainer& container);
