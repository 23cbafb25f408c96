#pragma once

// Replication as the screens and the shell reach it: the write path, the branch-wide settings,
// the hub runtime, the network services, pairing and the sync status. A file that reads one
// includes its service's header as well; this header names the services only.
#include "shell/ProviderContainer.h"

class BackgroundService;
class ConnectionModeNotifier;
class HubPairing;
class HubRuntime;
class NetworkServices;
class SettingsStore;
class SyncStatusFeed;
class SyncWriteContext;
struct HubEndpoints;

// The device's write path: "CLOUD" on the main register, "HUB" elsewhere. A change of the device
// mode applies from the next write on, without a reload.
extern const Provider<SyncWriteContext> writeContextProvider;

// The branch-wide settings ("pos.", "print.", "currency.").
extern const Provider<SettingsStore> settingsStoreProvider;

// Where the main register's hub listens; the root sets it from its start-up context.
extern const Provider<HubEndpoints> hubEndpointsProvider;

// The main register's hub server and discovery responder, off until the network services
// switch them on.
extern const Provider<HubRuntime> hubRuntimeProvider;

// How a paired device reaches its main register.
extern const Provider<ConnectionModeNotifier> connectionModeProvider;

// The hub runtime on the main register, the sync engine on a paired device; the screens that
// show the engine's status or pair the device read it here. What it is made of:
// NetworkServicesParts.h.
extern const Provider<NetworkServices> networkRuntimeProvider;

// The same, as the shell and the login page start it.
extern const Provider<BackgroundService> networkServicesProvider;

// How a terminal or waiter device pairs with its main register: through the network services,
// which stop the running sync engine before the local data is erased.
extern const Provider<HubPairing> hubPairingProvider;

// The paired device's sync engine as the screens see it; null where none runs (the main register,
// an unpaired device).
extern const Provider<SyncStatusFeed> syncStatusFeedProvider;
