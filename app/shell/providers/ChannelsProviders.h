#pragma once

// The online orders and the cloud services that bring them: made once per application scope.
#include "shell/Provider.h"

class CallerIdService;
class CallerRingHandler;
class CloudServicesBootstrap;
class OnlineOrderRepository;
class ProviderContainer;

extern const Provider<OnlineOrderRepository> onlineOrderRepositoryProvider;

// The calls of the caller-ID phone, and the ring callback the hub server and the relay mailbox
// hand them to.
extern const Provider<CallerIdService> callerIdServiceProvider;
extern const Provider<CallerRingHandler> callerRingHandlerProvider;

// The main register's cloud services; the signed-in shell starts them (`cloudServicesStarterProvider`).
// The online-order service, when it runs, is `onlineOrders()` of it.
extern const Provider<CloudServicesBootstrap> cloudServicesBootstrapProvider;

// Whether the panel's test data is removed on the main register (on unless a test turns it off).
extern const Provider<bool> panelTestDataPurgeEnabledProvider;
