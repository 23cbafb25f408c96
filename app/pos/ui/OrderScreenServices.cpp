/*
 * Gathers the order screen's services from the provider container, resolving them at once except
 * for the ticket lock, which is built on demand.
 */
#include "pos/ui/OrderScreenServices.h"

#include "pos/TicketEditLock.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/PaymentDialogs.h"

OrderScreenServices OrderScreenServices::from(ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    // The values are matched to the struct's members by position, so both lists must keep the same
    // order.
    return {
        container.shared(ticketServiceProvider),
        container.read(ticketSnapshotProvider),
        container.read(catalogRepositoryProvider),
        container.read(translationRepositoryProvider),
        container.read(settingsStoreProvider),
        container.read(staffSessionProvider),
        container.read(deviceSettingsProvider),
        container.read(approvalServiceProvider),
        container.shared(contactRepositoryProvider),
        container.shared(floorRepositoryProvider),
        container.shared(floorClockProvider),
        container.read(paymentDialogsProvider),
        [scope](QString ticketId, QString holder) {
            // Each call makes a new lock. The container is held by plain pointer and must outlive
            // the returned services.
            return std::make_unique<TicketEditLock>(scope->shared(ticketLockServiceProvider),
                                                    scope->shared(ticketLockSchedulerProvider),
                                                    std::move(ticketId), std::move(holder));
        },
    };
}
