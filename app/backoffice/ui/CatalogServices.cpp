/*
 * Fills both references from the container, whose repositories must outlive the struct.
 */
#include "backoffice/ui/CatalogServices.h"

#include "shell/providers/BackofficeProviders.h"

CatalogServices CatalogServices::from(ProviderContainer& container)
{
    return {container.read(catalogRepositoryProvider), container.read(translationRepositoryProvider)};
}
