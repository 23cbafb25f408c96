/*
 * Fills the bundle of references from the provider container, in the struct's field order; the
 * objects behind them must outlive each copy.
 */
#include "printing/ui/PrintingScreenServices.h"

#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/SyncProviders.h"

PrintingScreenServices PrintingScreenServices::from(ProviderContainer& container)
{
    return {container.read(printingServicesProvider), container.read(settingsStoreProvider),
            container.read(catalogRepositoryProvider), container.read(translationRepositoryProvider)};
}
