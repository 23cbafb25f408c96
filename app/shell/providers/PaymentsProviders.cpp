/*
 * Builds the work-period and customer-account repositories on the scope's shared database and
 * write context; only the work periods also depend on the device settings.
 */
#include "shell/providers/PaymentsProviders.h"

#include "data/AppDatabase.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/WorkPeriodRepository.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SyncWriteContext.h"

const Provider<WorkPeriodRepository> workPeriodRepositoryProvider{
    "workPeriodRepositoryProvider", [](ProviderContainer& container) {
        // The mode is taken from the settings while the repository is being built, and this
        // factory sets up nothing that would pass on a later change of mode.
        return std::make_shared<WorkPeriodRepository>(container.read(appDatabaseProvider),
                                                      container.read(writeContextProvider),
                                                      container.read(deviceSettingsProvider).settings().mode);
    }};

const Provider<CustomerAccountRepository> customerAccountRepositoryProvider{
    "customerAccountRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<CustomerAccountRepository>(container.read(appDatabaseProvider),
                                                           container.read(writeContextProvider));
    }};
