/*
 * Gathers what the floor screen needs from the provider container: shared pointers to the
 * repositories and the clock, and references to objects the returned struct must not outlive.
 */
#include "pos/ui/TablesScreenServices.h"

#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/FloorPanels.h"

TablesScreenServices TablesScreenServices::from(ProviderContainer& container)
{
    return {container.shared(floorRepositoryProvider), container.shared(reservationRepositoryProvider),
            container.shared(floorClockProvider),      container.read(clockTickProvider),
            container.read(deviceSettingsProvider),    container.read(floorPanelsProvider)};
}
