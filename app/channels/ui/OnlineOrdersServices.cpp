/*
 * Collects what the online orders widgets use from the provider container into a single value.
 */
#include "channels/ui/OnlineOrdersServices.h"

#include "channels/ui/IntegrationsScreen.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ChannelsProviders.h"

OnlineOrderService* OnlineOrdersServices::onlineOrders() const { return cloudServices.onlineOrders(); }

OnlineOrdersServices OnlineOrdersServices::from(ProviderContainer& container)
{
    // The braces fill the struct by position, so these values must stay in the order of its
    // fields.
    return {container.read(onlineOrderRepositoryProvider), container.read(cloudServicesBootstrapProvider),
            container.read(staffSessionProvider), IntegrationsServices::from(container).cloud};
}
