/*
 * Gathers the finance screen's services from the provider container and wraps the drawer's
 * approval of a cash out as a yes or no question.
 */
#include "finance/ui/FinanceServices.h"

#include "core/time/SystemClock.h"
#include "payments/ui/DayApproval.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/FinanceProviders.h"

namespace {

QCoro::Task<bool> askCashOutApproval(QWidget* context, ProviderContainer& container)
{
    QCoro::Task<std::optional<QString>> approving = approvedSignedInUser(
        context, container.read(approvalServiceProvider), container.read(staffSessionProvider),
        Permission::cashDrawer, QStringLiteral("cash.OUT"));
    const std::optional<QString> approved = co_await std::move(approving);
    // Who approved is dropped here; callers learn only whether somebody did.
    co_return approved.has_value();
}

} // namespace

FinanceServices FinanceServices::from(ProviderContainer& container)
{
    // The approval keeps a reference to the container, which must outlive each copy of these
    // services.
    return {container.read(financeRepositoryProvider), container.read(staffSessionProvider),
            [&container](QWidget* context) { return askCashOutApproval(context, container); },
            SystemClock::shared()};
}
