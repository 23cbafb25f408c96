#include "payments/ui/DayApproval.h"

#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RequireApproval.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/BackofficeProviders.h"

#include <QPointer>

QCoro::Task<std::optional<QString>> approvedSignedInUser(QWidget* context,
                                                         ProviderContainer& container,
                                                         Permission permission,
                                                         QString action)
{
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<User>> approving =
        requireApproval(context, container.read(approvalServiceProvider), permission, std::move(action));
    const std::optional<User> approver = co_await std::move(approving);
    const std::optional<StaffSession>& session = container.read(staffSessionProvider).session();
    if (!approver || !screen || !session)
        co_return std::nullopt;
    co_return session->user.id;
}
