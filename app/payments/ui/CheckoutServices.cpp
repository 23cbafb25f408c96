/*
 * Gathers the checkout's services from the container in one brace list, whose order has to follow
 * the order of the struct's members.
 */
#include "payments/ui/CheckoutServices.h"

#include "pos/TicketSnapshot.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"

CheckoutServices CheckoutServices::from(ProviderContainer& container)
{
    return {container.shared(ticketServiceProvider), container.read(ticketSnapshotProvider),
            container.read(currencyServiceProvider), container.read(translationRepositoryProvider),
            CustomerServices::from(container)};
}
