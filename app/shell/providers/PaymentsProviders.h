#pragma once

// The payment services of one application scope.
#include "shell/Provider.h"

class CustomerAccountRepository;
class WorkPeriodRepository;

// The branch's work periods as this device writes them; the device mode at first use decides
// whether it closes days (the main register, or a device on its own).
extern const Provider<WorkPeriodRepository> workPeriodRepositoryProvider;

// Credit customers, their accounts and collections.
extern const Provider<CustomerAccountRepository> customerAccountRepositoryProvider;
