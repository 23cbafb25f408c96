#pragma once

#include "backoffice/Permission.h"
#include "data/tables/UsersTable.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class ApprovalService;

// The gate of every guarded action. The signed-in member who holds the permission passes at once
// (no question, no audit row). Otherwise a compact dialog asks for the PIN of a member who holds
// it: with two or more such members, chips choose one of them or "By PIN"; with exactly one, only
// that member's PIN counts. An approval writes the audit row (the action code, the signed-in
// member, the approver, the entity, and the permission's key as the reason) and returns the
// approver; a cancel returns none. Refused PINs are answered in the dialog, counted and audited.
// Keys: "approvalSheet", "approver-any", "approver-<user id>", and those of the PIN entry.
[[nodiscard]] QCoro::Task<std::optional<User>> requireApproval(
    QWidget* context,
    ApprovalService& approvals,
    Permission permission,
    QString action,
    std::optional<QString> entityType = std::nullopt,
    std::optional<QString> entityId = std::nullopt);

// "You are not allowed to do this": the view for a place the signed-in member may not open.
class NoPermissionView final : public QWidget
{
    Q_OBJECT

public:
    explicit NoPermissionView(QWidget* parent = nullptr);
};
