#pragma once

// The finance services of one application scope.
#include "finance/FinanceRepository.h"
#include "shell/Provider.h"

// The branch's expenses and invoices.
extern const Provider<FinanceRepository> financeRepositoryProvider;
