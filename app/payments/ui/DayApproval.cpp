/*
 * Asks for the approval first and looks up the signed-in member afterwards, so that permission and
 * booking can belong to two different people.
 */
#include "payments/ui/DayApproval.h"

#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RequireApproval.h"

#include <QPointer>

QCoro::Task<std::optional<QString>> approvedSignedInUser(QWidget* context,
                                                         ApprovalService& approvals,
                                                         const StaffSessionNotifier& session,
                                                         Permission permission,
                                                         QString action)
{
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<User>> approving =
        requireApproval(context, approvals, permission, std::move(action));
    const std::optional<User> approver = co_await std::move(approving);
    // Read after the wait, so a sign-out during the approval counts. The approver only has to
    // exist; the id returned below is the signed-in member's.
    const std::optional<StaffSession>& signedIn = session.session();
    if (!approver || !screen || !signedIn)
        co_return std::nullopt;
    co_return signedIn->user.id;
}
