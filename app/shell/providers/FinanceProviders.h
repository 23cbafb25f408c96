#pragma once

// The finance services of one application scope.
#include "shell/Provider.h"

class FinanceRepository;

// The branch's expenses and invoices.
extern const Provider<FinanceRepository> financeRepositoryProvider;
