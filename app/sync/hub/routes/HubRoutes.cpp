/*
 * Builds the hub's route table by calling each route's factory once with the same context. The
 * caller owns the returned endpoints, while the context is passed by reference to every factory.
 */
#include "sync/hub/routes/HubRoutes.h"

std::vector<std::unique_ptr<HubEndpoint>> makeHubRoutes(HubContext& context)
{
    // One line per route, in the order of the route table.
    std::vector<std::unique_ptr<HubEndpoint>> routes;
    routes.push_back(makeHealthRoute(context));
    routes.push_back(makePairRoute(context));
    routes.push_back(makeCallerPairRoute(context));
    routes.push_back(makeCallerRingRoute(context));
    routes.push_back(makeCloudLinkRoute(context));
    routes.push_back(makePushRoute(context));
    routes.push_back(makePullRoute(context));
    routes.push_back(makeSyncSocketRoute(context));
    routes.push_back(makePrintRoute(context));
    routes.push_back(makeLockAcquireRoute(context));
    routes.push_back(makeLockReleaseRoute(context));
    return routes;
}
