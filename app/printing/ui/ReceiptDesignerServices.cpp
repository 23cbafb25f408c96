/*
 * Reads both stores from the container and binds them by reference, so they must outlive the
 * returned struct.
 */
#include "printing/ui/ReceiptDesignerServices.h"

#include "shell/RootProviders.h"
#include "shell/providers/PrintingProviders.h"

ReceiptDesignerServices ReceiptDesignerServices::from(ProviderContainer& container)
{
    return {container.read(printingServicesProvider).templates(), container.read(appDatabaseProvider),
            platformImagePicker()};
}
