#pragma once

// What the finance screen and its forms use: the books, the signed-in member, the drawer's
// approval a till-paid expense needs, and the clock.
#include "core/time/Clock.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class FinanceRepository;
class ProviderContainer;
class StaffSessionNotifier;
class QWidget;

struct FinanceServices
{
    FinanceRepository& finance;
    StaffSessionNotifier& session;
    // The approval of a cash out ("cash.OUT" for the drawer permission); true when given.
    std::function<QCoro::Task<bool>(QWidget* context)> approveCashOut;
    std::shared_ptr<const Clock> clock;

    static FinanceServices from(ProviderContainer& container);
};
