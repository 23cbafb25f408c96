#pragma once

#include "backoffice/Permission.h"
#include "core/errors/Result.h"
#include "data/tables/UsersTable.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PinAttemptLimiter;
class StaffRepository;
class StaffSessionNotifier;

// One guarded action: the permission it needs and the audit action code it is recorded under,
// with the entity it acts on ("ticket" and the ticket id, "customer" and the customer id).
struct ApprovalRequest
{
    Permission permission;
    QString action;
    std::optional<QString> entityType;
    std::optional<QString> entityId;
};

// The rules of approval by another member's PIN, without the sheet that asks for it. Wrong
// approval PINs are counted like wrong sign-in PINs (five in a row lock for 30 s: per chosen
// approver, or for the "by PIN" choice as a whole), and every refused PIN leaves an audit row
// "approval.refused", so guessing at the gate is both slow and visible.
class ApprovalService
{
public:
    // The key under which wrong PINs are counted while no approver is chosen.
    static constexpr const char* byPinLockKey = "approval:by-pin";
    static constexpr const char* refusedAction = "approval.refused";

    ApprovalService(StaffRepository& repository,
                    StaffSessionNotifier& session,
                    std::shared_ptr<PinAttemptLimiter> limiter);

    // The signed-in member when they hold the permission themselves: no PIN, no audit row.
    [[nodiscard]] std::optional<User> grantedWithoutPin(Permission permission) const;
    // Active live members who hold the permission, by sort order, then name.
    [[nodiscard]] QCoro::Task<QList<User>> approvers(Permission permission);
    // Checks one PIN, against `selection` only when an approver is chosen. An approval writes the
    // gate's audit row and returns the approver; a refusal returns the text to show:
    // "AMBIGUOUS_PIN", "NOT_AUTHORIZED" or "LOCKED_OUT". A failing audit write reaches the caller.
    [[nodiscard]] QCoro::Task<Result<User>> submitPin(ApprovalRequest request,
                                                      QString pin,
                                                      std::optional<QString> selection);

    [[nodiscard]] static UserError ambiguousPinError();
    [[nodiscard]] static UserError notAuthorizedError();

private:
    QCoro::Task<void> recordRefusal(ApprovalRequest request, std::optional<QString> selection, QString cause);

    StaffRepository& m_repository;
    StaffSessionNotifier& m_session;
    std::shared_ptr<PinAttemptLimiter> m_limiter;
};
