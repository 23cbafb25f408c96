/*
 * Fills the struct from the container's providers, in the order its members are declared. The
 * members are references, so the copies passed to dialogs stay valid only as long as the objects
 * behind them.
 */
#include "payments/ui/DayServices.h"

#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/ReportsProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"

DayServices DayServices::from(ProviderContainer& container)
{
    return {container.read(workPeriodRepositoryProvider), container.read(approvalServiceProvider),
            container.read(staffSessionProvider),         container.read(backupServiceProvider),
            container.read(zReportPrinterProvider),       container.read(deviceSettingsProvider),
            container.read(settingsStoreProvider)};
}
