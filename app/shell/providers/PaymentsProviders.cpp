#include "shell/providers/PaymentsProviders.h"

#include "data/AppDatabase.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SyncWriteContext.h"

const Provider<WorkPeriodRepository> workPeriodRepositoryProvider{
    "workPeriodRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<WorkPeriodRepository>(container.read(appDatabaseProvider),
                                                      container.read(writeContextProvider),
                                                      container.read(deviceSettingsProvider).settings().mode);
    }};
