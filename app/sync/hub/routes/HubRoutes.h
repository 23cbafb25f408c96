#pragma once

// The hub server's routes, in the order of its route table. Adding a route: a file of its own in this folder
// with a class derived from HubEndpoint and its factory below, and one line in HubRoutes.cpp.
#include "sync/hub/HubEndpoint.h"

#include <memory>
#include <vector>

class HubContext;

std::unique_ptr<HubEndpoint> makeHealthRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makePairRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeCallerPairRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeCallerRingRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeCloudLinkRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makePushRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makePullRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeSyncSocketRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makePrintRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeLockAcquireRoute(HubContext& context);
std::unique_ptr<HubEndpoint> makeLockReleaseRoute(HubContext& context);

// Every route, in table order.
[[nodiscard]] std::vector<std::unique_ptr<HubEndpoint>> makeHubRoutes(HubContext& context);
