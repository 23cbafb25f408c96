/*
 * Fills the customer screens' bundle of services from the provider container in one step, leaving
 * only the print services to be looked up on demand.
 */
#include "payments/ui/customers/CustomerServices.h"

#include "pos/TicketSnapshot.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"

CustomerServices CustomerServices::from(ProviderContainer& container)
{
    // The closure keeps this pointer, so the container must outlive every copy of the bundle that
    // may still print.
    ProviderContainer* scope = &container;
    return {
        container.shared(customerAccountRepositoryProvider),
        container.read(appDatabaseProvider),
        container.read(ticketSnapshotProvider),
        container.read(approvalServiceProvider),
        container.read(staffSessionProvider),
        container.read(deviceSettingsProvider),
        [scope]() -> PrintingServices& { return scope->read(printingServicesProvider); },
    };
}
