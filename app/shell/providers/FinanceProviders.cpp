/*
 * Builds the finance repository on the scope's database and sync write context, which it looks up
 * in the container when the factory runs.
 */
#include "shell/providers/FinanceProviders.h"

#include "data/AppDatabase.h"
#include "finance/FinanceRepository.h"
#include "shell/RootProviders.h"
#include "shell/providers/SyncProviders.h"
#include "sync/SyncWriteContext.h"

const Provider<FinanceRepository> financeRepositoryProvider{
    "financeRepositoryProvider", [](ProviderContainer& container) {
        return std::make_shared<FinanceRepository>(container.read(appDatabaseProvider),
                                                   container.read(writeContextProvider));
    }};
