/*
 * Collects the floor settings pages' services from the container: the repositories as shared
 * owners, approvals and settings as references that keep nothing alive.
 */
#include "pos/ui/FloorSettingsServices.h"

#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/SyncProviders.h"

FloorSettingsServices FloorSettingsServices::from(ProviderContainer& container)
{
    return {container.shared(floorRepositoryProvider), container.shared(reservationRepositoryProvider),
            container.read(approvalServiceProvider), container.read(settingsStoreProvider)};
}
