#include "shell/providers/PaymentsProviders.h"

#include "shell/AppProviders.h"

const Provider<WorkPeriodRepository> workPeriodRepositoryProvider{
    "workPeriodRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<WorkPeriodRepository>(container.read(appDatabaseProvider),
                                                      container.read(writeContextProvider),
                                                      container.read(deviceSettingsProvider).settings().mode);
    }};
