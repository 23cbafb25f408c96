#pragma once

#include "backoffice/ApproverMatch.h"
#include "backoffice/AuditLogDetails.h"
#include "backoffice/Permission.h"
#include "backoffice/PermissionSet.h"
#include "backoffice/PinHasher.h"
#include "backoffice/StaffSession.h"
#include "core/errors/Result.h"
#include "data/DataFwd.h"
#include "data/tables/RolesTable.h"
#include "data/tables/UsersTable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class SyncWriteContext;

// Reads and writes the staff tables for sign-in, approvals and the staff and role screens.
// Every change goes through the write path (sync envelope and outbox row); queries see live
// rows only. PINs are stored only as salted hashes, derived off the UI thread.
class StaffRepository
{
public:
    StaffRepository(AppDatabase& database, SyncWriteContext& writer, PinHasher pinHasher = PinHasher());

    // Live users ordered by sort order, then name; re-delivered after every change to `users`.
    // The live query is a child of `receiver`.
    LiveQuery* watchStaff(QObject* receiver,
                          std::function<void(const QList<User>&)> onResult,
                          bool onlyActive = false);
    // Live roles ordered by name.
    LiveQuery* watchRoles(QObject* receiver, std::function<void(const QList<Role>&)> onResult);
    [[nodiscard]] QCoro::Task<QList<Role>> listRoles();
    // Role id → the number of permissions its live rows grant (each known permission once;
    // keys this build does not know are not counted). A role without any is absent.
    LiveQuery* watchRolePermissionCounts(QObject* receiver,
                                         std::function<void(const QHash<QString, int>&)> onResult);
    [[nodiscard]] QCoro::Task<std::optional<User>> staffById(QString id);
    // The permissions the role's live rows grant, in row order, each once; unknown keys skipped.
    [[nodiscard]] QCoro::Task<QList<Permission>> rolePermissions(QString roleId);
    // The role's grants minus the user's "deny" overrides plus the "allow" ones. Of several
    // overrides for one key the newest by clock decides, so every device reaches the same set.
    [[nodiscard]] QCoro::Task<PermissionSet> effectivePermissions(User user);
    // Active live users holding the permission, by sort order, then name (the approver list).
    [[nodiscard]] QCoro::Task<QList<User>> usersWithPermission(Permission permission);
    [[nodiscard]] QCoro::Task<bool> verifyUserPin(User user, QString pin);
    // Checks the PIN against every active live user (only `onlyUserId` when given), always all
    // of them, on a pool thread. Two or more matches are ambiguous; a single match counts only
    // when that user holds the permission.
    [[nodiscard]] QCoro::Task<ApproverMatch> findApproverByPin(QString pin,
                                                               Permission permission,
                                                               std::optional<QString> onlyUserId);
    // The user with this id while it is live and active, with its effective permissions; none
    // otherwise. Delivered again after every change to users, roles, role grants or overrides,
    // wherever the change was made. The live query is a child of `receiver`.
    LiveQuery* watchActiveMember(const QString& userId,
                                 QObject* receiver,
                                 std::function<void(const std::optional<StaffSession>&)> onResult);

    // Writes the present columns of `changes` under `id` (a new id when none). With a PIN its
    // hash is added; without one the stored hash stays. Returns the id. Refused, writing nothing:
    // a blank or overlong name, a PIN that is not 4 to 6 digits, a new member without a PIN, a
    // PIN that another active member already has (an approval or a sign-in could not tell who
    // acted), a role or a member deleted meanwhile on another device, and a change that leaves
    // no active member able to manage staff and roles.
    QCoro::Task<Result<QString>> saveStaffMember(UsersCompanion changes,
                                                 std::optional<QString> id,
                                                 std::optional<QString> pin);
    // Refused when it would leave no active member able to manage staff and roles.
    QCoro::Task<Result<void>> removeStaffMember(QString id);
    // In one transaction: writes the role, keeps unchanged grants, marks dropped (and unknown)
    // ones deleted and adds new ones. Returns the role id. Refused, writing nothing: a blank or
    // overlong name, a role deleted meanwhile, and a save that leaves no active member able to
    // manage staff and roles.
    QCoro::Task<Result<QString>> saveRole(std::optional<QString> roleId,
                                          QString name,
                                          QList<Permission> permissions,
                                          std::optional<QString> systemKey);
    // Refused, changing nothing, for a system role and while any live user (active or not)
    // holds the role.
    QCoro::Task<Result<void>> deleteRole(QString roleId);
    QCoro::Task<QString> writeAuditLog(QString action,
                                       std::optional<QString> userId,
                                       AuditLogDetails details = {});

private:
    // Whether an active live member other than `exceptId` signs in with this PIN.
    QCoro::Task<bool> pinTakenByOther(QString pin, std::optional<QString> exceptId);

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    PinHasher m_pinHasher;
};
