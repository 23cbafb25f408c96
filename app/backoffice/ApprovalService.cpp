/*
 * Decides whether a guarded action may go ahead, either because the signed-in member holds the
 * permission or because a PIN identifies someone who does. A submitted PIN meets a lock check,
 * then the lookup, then a second lock check on the member it found; one that passes them all is
 * recorded as an approval. A refused PIN is written to the audit log before its error is returned.
 * Wrong PINs are counted in the shared limiter, under the chosen approver's id or under one common
 * key when nobody is chosen.
 */
#include "backoffice/ApprovalService.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/LoginResult.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffRepository.h"
#include "backoffice/StaffSessionNotifier.h"

#include <QJsonDocument>
#include <QJsonObject>

ApprovalService::ApprovalService(StaffRepository& repository,
                                 StaffSessionNotifier& session,
                                 std::shared_ptr<PinAttemptLimiter> limiter)
    : m_repository(repository)
    , m_session(session)
    , m_limiter(std::move(limiter))
{
}

std::optional<User> ApprovalService::grantedWithoutPin(Permission permission) const
{
    // The dereference below relies on this test holding only while a member is signed in.
    if (!m_session.hasPermission(permission))
        return std::nullopt;
    return m_session.session()->user;
}

QCoro::Task<QList<User>> ApprovalService::approvers(Permission permission)
{
    return m_repository.usersWithPermission(permission);
}

UserError ApprovalService::ambiguousPinError()
{
    return refusal(BackofficeRefusal::ambiguousPin,
                   QStringLiteral("Bu PIN birden fazla personelde kullanılıyor; onaylayanı seçin"),
                   QStringLiteral("This PIN is shared by several staff; select the approver"));
}

UserError ApprovalService::notAuthorizedError()
{
    return refusal(BackofficeRefusal::notAuthorized, QStringLiteral("Bu PIN işlem için yetkili değil"),
                   QStringLiteral("This PIN is not authorized for this action"));
}

QCoro::Task<Result<User>> ApprovalService::submitPin(ApprovalRequest request,
                                                     QString pin,
                                                     std::optional<QString> selection)
{
    // Without a chosen approver every attempt counts under the same key, so changing the PIN
    // between guesses does not start a new count.
    const QString lockKey = selection.value_or(QString::fromLatin1(byPinLockKey));
    // Tested before the lookup, so during a lock even a right PIN is refused and the answer tells
    // nothing about it.
    if (const std::optional<qint64> remaining = m_limiter->remainingLockMs(lockKey)) {
        QCoro::Task<void> refusing =
            recordRefusal(request, selection, enumCode(BackofficeRefusal::lockedOut));
        co_await std::move(refusing);
        co_return lockedOutError(*remaining);
    }

    QCoro::Task<ApproverMatch> finding = m_repository.findApproverByPin(pin, request.permission, selection);
    const ApproverMatch match = co_await std::move(finding);
    if (match.ambiguous) {
        // The PIN is right for someone: not a guess to count, but still no approval.
        QCoro::Task<void> refusing =
            recordRefusal(request, selection, enumCode(BackofficeRefusal::ambiguousPin));
        co_await std::move(refusing);
        co_return ambiguousPinError();
    }
    if (!match.user) {
        // A value here means this very attempt set off the lock. The caller then gets the lock
        // message, while the audit row still gives the wrong PIN as the cause.
        const std::optional<qint64> lock = m_limiter->recordWrongPin(lockKey);
        QCoro::Task<void> refusing =
            recordRefusal(request, selection, enumCode(BackofficeRefusal::notAuthorized));
        co_await std::move(refusing);
        if (lock)
            co_return lockedOutError(*lock);
        co_return notAuthorizedError();
    }
    // An approver locked out of signing in is locked out of approving too.
    if (const std::optional<qint64> remaining = m_limiter->remainingLockMs(match.user->id)) {
        QCoro::Task<void> refusing =
            recordRefusal(request, selection, enumCode(BackofficeRefusal::lockedOut));
        co_await std::move(refusing);
        co_return lockedOutError(*remaining);
    }
    // Reached only after both lock checks, and reported under the key the wrong PINs were counted
    // under, which need not be the member's own id.
    m_limiter->recordSuccess(lockKey);

    const std::optional<QString> signedIn =
        m_session.session() ? std::optional(m_session.session()->user.id) : std::nullopt;
    AuditLogDetails details;
    details.approverId = match.user->id;
    details.entityType = request.entityType;
    details.entityId = request.entityId;
    details.reason = permissionKey(request.permission);
    // Awaited before the approver is returned: if the write throws, the caller gets no approval,
    // so none goes unrecorded.
    QCoro::Task<QString> writing = m_repository.writeAuditLog(request.action, signedIn, details);
    co_await std::move(writing);
    co_return *match.user;
}

// Records one refused PIN. The row's own action is the fixed refusal code, so the action that was
// asked for goes into the JSON payload, next to the cause.
QCoro::Task<void> ApprovalService::recordRefusal(ApprovalRequest request,
                                                 std::optional<QString> selection,
                                                 QString cause)
{
    const std::optional<QString> signedIn =
        m_session.session() ? std::optional(m_session.session()->user.id) : std::nullopt;
    QJsonObject payload{{QStringLiteral("action"), request.action}, {QStringLiteral("cause"), cause}};
    AuditLogDetails details;
    // On a refusal this is the approver who was chosen, not someone who approved; it stays absent
    // when the PIN was entered without a choice.
    details.approverId = selection;
    details.entityType = request.entityType;
    details.entityId = request.entityId;
    details.reason = permissionKey(request.permission);
    details.payloadJson = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QCoro::Task<QString> writing =
        m_repository.writeAuditLog(QString::fromLatin1(refusedAction), signedIn, details);
    co_await std::move(writing);
}
