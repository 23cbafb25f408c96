/*
 * Takes the staff repository and the staff session from the container's providers.
 */
#include "backoffice/ui/StaffServices.h"

#include "shell/providers/BackofficeProviders.h"

StaffServices StaffServices::from(ProviderContainer& container)
{
    return {container.read(staffRepositoryProvider), container.read(staffSessionProvider)};
}
