/*
 * Answers who is on the staff and what they may do, and applies changes to members, roles and
 * grants. Reads of permissions go through the same helpers, so the approver list, the PIN lookup,
 * the live session and the last-admin rule agree on what a user holds. Writes check their input
 * first, then run a body in a refusable transaction: a Refusal thrown inside it undoes the work
 * and comes back as the result's error. Inside the body, changes that could remove an
 * administrator are wrapped in a count before and after.
 */
#include "backoffice/StaffRepository.h"

#include "backoffice/BackofficeRefusal.h"
#include "backoffice/FieldRules.h"
#include "backoffice/RefusableTransaction.h"
#include "data/AppDatabase.h"
#include "data/SqlText.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/RolePermissionsTable.h"
#include "data/tables/UserPermissionOverridesTable.h"
#include "sync/SyncWriteContext.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Keys without a matching Permission are dropped, and a permission granted by several rows is
// listed once, at the position of its first row.
QList<Permission> readRolePermissions(Connection& connection,
                                      const AppDatabase& database,
                                      const QString& roleId)
{
    QList<Permission> permissions;
    const auto rows = connection.select(database.rolePermissions(),
                                        u"WHERE role_id = ? AND deleted_at IS NULL ORDER BY rowid", {roleId});
    for (const RolePermission& row : rows) {
        const std::optional<Permission> permission = permissionByKey(row.permission);
        if (permission && !permissions.contains(*permission))
            permissions.append(*permission);
    }
    return permissions;
}

// Ordered by clock, so the newest override of a key is read last and wins; the id breaks ties.
// Storage order would differ between devices that received the rows in another order.
QHash<QString, bool> readOverrides(Connection& connection, const AppDatabase& database, const QString& userId)
{
    QHash<QString, bool> overrides;
    const auto rows =
        connection.select(database.userPermissionOverrides(),
                          u"WHERE user_id = ? AND deleted_at IS NULL ORDER BY hlc, id", {userId});
    // Inserting replaces the earlier value for the same key: an "allow" followed by a later "deny"
    // ends up as false.
    for (const UserPermissionOverride& row : rows)
        overrides.insert(row.permission, row.allow);
    return overrides;
}

// Role grants pass through Permission and back to keys, so unknown or repeated grants are gone
// before the overrides are applied. Overrides are handed over by their stored key, without that
// filter.
PermissionSet readEffectivePermissions(Connection& connection, const AppDatabase& database, const User& user)
{
    QStringList roleKeys;
    for (Permission permission : readRolePermissions(connection, database, user.roleId))
        roleKeys.append(permissionKey(permission));
    return PermissionSet(roleKeys, readOverrides(connection, database, user.id));
}

// The users whose stored hash the PIN matches, in list order; every hash is checked, so the time
// taken does not depend on where a match sits.
QList<User> usersMatchingPin(const QList<User>& candidates, const QString& pin)
{
    QList<User> matches;
    for (const User& candidate : candidates) {
        if (verifyPin(pin, candidate.pinHash))
            matches.append(candidate);
    }
    return matches;
}

QCoro::Task<QList<User>> usersMatchingPinInBackground(QList<User> candidates, QString pin)
{
    // The worker gets its own copies of the list and the PIN, so it shares no data with the
    // waiting coroutine. Each hash check is costly, which is why the whole loop runs on the pool.
    QFuture<QList<User>> matching =
        QtConcurrent::run([candidates, pin] { return usersMatchingPin(candidates, pin); });
    co_return co_await matching;
}

UserError lastAdminError()
{
    return refusal(
        BackofficeRefusal::lastAdmin,
        QStringLiteral("Personel ve rolleri yönetebilecek aktif kimse kalmaz; önce bu yetkiyi başka "
                       "bir personele verin."),
        QStringLiteral("No active staff member would be left who can manage staff and roles; give "
                       "this permission to someone else first."));
}

UserError rowDeletedError()
{
    return refusal(BackofficeRefusal::rowDeleted, QStringLiteral("Bu kayıt başka bir cihazda silinmiş."),
                   QStringLiteral("This record was deleted on another device."));
}

// Works for any table that has id and deleted_at columns; a row that does not exist and one marked
// deleted both give false.
template <typename Table> bool isLiveRow(Connection& connection, const Table& table, const QString& id)
{
    return connection.selectOne(table, u"WHERE id = ? AND deleted_at IS NULL", {id}).has_value();
}

// Evaluates each active user in full instead of looking for a role, because an override can give
// or take adminUsers for one person.
int countActiveAdmins(Connection& connection, const AppDatabase& database)
{
    int admins = 0;
    const auto users = connection.select(database.users(), u"WHERE deleted_at IS NULL AND is_active = 1");
    for (const User& user : users) {
        if (readEffectivePermissions(connection, database, user).has(Permission::adminUsers))
            ++admins;
    }
    return admins;
}

// Runs `write` and refuses it when it took the last active holder of adminUsers away: nobody
// could then manage staff or roles again, on any device of the branch. A branch that has no
// such holder yet (being set up) is not held to the rule.
template <typename Write>
auto keepingAnAdmin(Connection& connection, const AppDatabase& database, Write write)
{
    // Both counts use the connection that performs the write, so the second one already sees the
    // uncommitted change. This only works inside a transaction, where the throw below can still
    // undo it.
    const int before = countActiveAdmins(connection, database);
    auto result = write();
    // Going from 2 holders to 1 is accepted, from 1 to 0 is refused, and 0 before the write is
    // accepted whatever follows.
    if (before > 0 && countActiveAdmins(connection, database) == 0)
        throw Refusal(lastAdminError());
    return result;
}

} // namespace

StaffRepository::StaffRepository(AppDatabase& database, SyncWriteContext& writer, PinHasher pinHasher)
    : m_database(database)
    , m_writer(writer)
    , m_pinHasher(pinHasher)
{
}

LiveQuery* StaffRepository::watchStaff(QObject* receiver,
                                       std::function<void(const QList<User>&)> onResult,
                                       bool onlyActive)
{
    // The query keeps a reference to the database and runs again on later changes, so the database
    // must outlive the live query.
    AppDatabase& db = m_database;
    return db.watch(
        {db.users()},
        [&db, onlyActive](Connection& connection) {
            return connection.select(
                db.users(), onlyActive
                                ? u"WHERE deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"
                                : u"WHERE deleted_at IS NULL ORDER BY sort_order, name");
        },
        receiver, std::move(onResult));
}

LiveQuery* StaffRepository::watchRoles(QObject* receiver, std::function<void(const QList<Role>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.roles()},
        [&db](Connection& connection) {
            return connection.select(db.roles(), u"WHERE deleted_at IS NULL ORDER BY name");
        },
        receiver, std::move(onResult));
}

LiveQuery* StaffRepository::watchRolePermissionCounts(
    QObject* receiver,
    std::function<void(const QHash<QString, int>&)> onResult)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.rolePermissions()},
        [&db](Connection& connection) {
            // A set per role counts a permission once even when several live rows grant it: two
            // rows for one permission plus one unknown key give 1.
            QHash<QString, QSet<Permission>> granted;
            const auto rows = connection.select(db.rolePermissions(), u"WHERE deleted_at IS NULL");
            for (const RolePermission& row : rows) {
                if (const std::optional<Permission> permission = permissionByKey(row.permission))
                    granted[row.roleId].insert(*permission);
            }
            QHash<QString, int> counts;
            for (auto it = granted.cbegin(); it != granted.cend(); ++it)
                counts.insert(it.key(), int(it.value().size()));
            return counts;
        },
        receiver, std::move(onResult));
}

QCoro::Task<QList<Role>> StaffRepository::listRoles()
{
    return m_database.select(m_database.roles(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"));
}

// Does not filter on is_active, so a deactivated member is found too; only a deleted or unknown id
// gives none.
QCoro::Task<std::optional<User>> StaffRepository::staffById(QString id)
{
    return m_database.selectOne(m_database.users(), QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                {id});
}

QCoro::Task<QList<Permission>> StaffRepository::rolePermissions(QString roleId)
{
    AppDatabase& db = m_database;
    return db.run(
        [&db, roleId](Connection& connection) { return readRolePermissions(connection, db, roleId); });
}

QCoro::Task<PermissionSet> StaffRepository::effectivePermissions(User user)
{
    AppDatabase& db = m_database;
    return db.run(
        [&db, user](Connection& connection) { return readEffectivePermissions(connection, db, user); });
}

QCoro::Task<QList<User>> StaffRepository::usersWithPermission(Permission permission)
{
    AppDatabase& db = m_database;
    // Reads the users and their permissions in one job on one connection. Overrides rule out a
    // plain join on the role's grants, so each user is evaluated separately.
    return db.run([&db, permission](Connection& connection) {
        QList<User> holders;
        const auto users = connection.select(
            db.users(), u"WHERE deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name");
        for (const User& user : users) {
            if (readEffectivePermissions(connection, db, user).has(permission))
                holders.append(user);
        }
        return holders;
    });
}

QCoro::Task<bool> StaffRepository::verifyUserPin(User user, QString pin)
{
    // Compares with the hash in the User passed in, not a fresh read, so an older copy is checked
    // against its older hash.
    return verifyPinInBackground(std::move(pin), user.pinHash);
}

// Narrows down in three steps: active candidates, those whose PIN matches, then the permission of
// a single match. Permissions are read last because they matter only once the PIN has pointed to
// one person.
QCoro::Task<ApproverMatch> StaffRepository::findApproverByPin(QString pin,
                                                              Permission permission,
                                                              std::optional<QString> onlyUserId)
{
    QCoro::Task<QList<User>> reading =
        onlyUserId
            ? m_database.select(m_database.users(),
                                QStringLiteral("WHERE id = ? AND deleted_at IS NULL AND is_active = 1"),
                                {*onlyUserId})
            : m_database.select(m_database.users(),
                                QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 "
                                               "ORDER BY sort_order, name"));
    const QList<User> candidates = co_await std::move(reading);
    QCoro::Task<QList<User>> matching = usersMatchingPinInBackground(candidates, std::move(pin));
    const QList<User> matches = co_await std::move(matching);
    // Ambiguity is decided before permissions are looked at: two people sharing a PIN are reported
    // as ambiguous even when only one of them could approve.
    if (matches.size() > 1)
        co_return ApproverMatch{true, std::nullopt};
    if (matches.isEmpty())
        co_return ApproverMatch{};
    QCoro::Task<PermissionSet> readingPermissions = effectivePermissions(matches.front());
    const PermissionSet permissions = co_await std::move(readingPermissions);
    // A matching PIN without the permission gives the same empty answer as a PIN that matches
    // nobody.
    if (!permissions.has(permission))
        co_return ApproverMatch{};
    co_return ApproverMatch{false, matches.front()};
}

LiveQuery* StaffRepository::watchActiveMember(
    const QString& userId,
    QObject* receiver,
    std::function<void(const std::optional<StaffSession>&)> onResult)
{
    AppDatabase& db = m_database;
    // All four tables feed the effective permissions, so leaving one out would let a signed-in
    // session keep outdated rights after a change there.
    return db.watch(
        {db.users(), db.roles(), db.rolePermissions(), db.userPermissionOverrides()},
        [&db, userId](Connection& connection) -> std::optional<StaffSession> {
            const std::optional<User> user = connection.selectOne(
                db.users(), u"WHERE id = ? AND deleted_at IS NULL AND is_active = 1", {userId});
            if (!user)
                return std::nullopt;
            return StaffSession{*user, readEffectivePermissions(connection, db, *user)};
        },
        receiver, std::move(onResult));
}

QCoro::Task<bool> StaffRepository::pinTakenByOther(QString pin, std::optional<QString> exceptId)
{
    QCoro::Task<QList<User>> reading = m_database.select(
        m_database.users(), QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 AND id <> ?"),
        {exceptId.value_or(QString())});
    // Salted hashes cannot be searched for in SQL, so the rows are loaded and the PIN is verified
    // against each of them.
    const QList<User> others = co_await std::move(reading);
    QCoro::Task<QList<User>> matching = usersMatchingPinInBackground(others, std::move(pin));
    co_return !(co_await std::move(matching)).isEmpty();
}

QCoro::Task<Result<QString>> StaffRepository::saveStaffMember(UsersCompanion changes,
                                                              std::optional<QString> id,
                                                              std::optional<QString> pin)
{
    // An update may leave the name out and keep the stored one, but a new row has none to fall
    // back on.
    if (!id && !changes.name.present())
        co_return requiredFieldError();
    if (changes.name.present()) {
        if (const auto refused = checkRequiredName(changes.name.value()))
            co_return *refused;
        changes.name = changes.name.value().trimmed();
    }
    // An update without a PIN skips this block, so pinHash is not set and the stored hash stays. A
    // new member always enters it, and a missing PIN is checked as an empty, required one. That
    // refusal is what makes the dereference of pin below valid.
    if (pin || !id) {
        if (const auto refused = checkPinFormat(pin.value_or(QString()), true))
            co_return *refused;
        const QString typed = pin->trimmed();
        QCoro::Task<bool> checking = pinTakenByOther(typed, id);
        if (co_await std::move(checking))
            co_return refusal(
                BackofficeRefusal::duplicatePin,
                QStringLiteral("Bu PIN başka bir personelde kayıtlı; başka bir PIN seçin."),
                QStringLiteral("Another staff member already has this PIN; choose another one."));
        // Hashed before the transaction starts, so the slow derivation does not hold it open.
        QCoro::Task<QString> hashing = hashPinInBackground(m_pinHasher, typed);
        changes.pinHash = co_await std::move(hashing);
    }

    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    auto body = [&db, &writer, changes, id](Connection& connection) {
        // Checked inside the transaction because the member or the role may have been deleted
        // while the PIN was being checked and hashed.
        if (id && !isLiveRow(connection, db.users(), *id))
            throw Refusal(rowDeletedError());
        if (changes.roleId.present() && !isLiveRow(connection, db.roles(), changes.roleId.value()))
            throw Refusal(refusal(
                BackofficeRefusal::roleDeleted,
                QStringLiteral("Seçilen rol başka bir cihazda silinmiş; başka bir rol seçin."),
                QStringLiteral("The chosen role was deleted on another device; choose another role.")));
        // A role change, a deactivation or an edit of the only administrator can all cost the
        // branch its last one, so every member save is counted.
        return keepingAnAdmin(connection, db,
                              [&] { return writer.recordUpsert(connection, db.users(), changes, id); });
    };
    Result<QString> saved = co_await refusableTransaction(m_database, std::move(body));
    co_return saved;
}

QCoro::Task<Result<void>> StaffRepository::removeStaffMember(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction(m_database, [&db, &writer, id](Connection& connection) {
        // The deleted member drops out of the second count, since only live, active users are
        // counted.
        keepingAnAdmin(connection, db, [&] { return writer.softDeleteRow(connection, db.users(), id); });
    });
}

QCoro::Task<Result<QString>> StaffRepository::saveRole(std::optional<QString> roleId,
                                                       QString name,
                                                       QList<Permission> permissions,
                                                       std::optional<QString> systemKey)
{
    if (const auto refused = checkRequiredName(name))
        co_return *refused;
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    auto body = [&db, &writer, roleId, name = name.trimmed(), permissions,
                 systemKey](Connection& connection) {
        if (roleId && !isLiveRow(connection, db.roles(), *roleId))
            throw Refusal(rowDeletedError());
        // The role and its grants are written inside one guarded step, because removing adminUsers
        // from a role can affect all of its holders at once.
        return keepingAnAdmin(connection, db, [&] {
            RolesCompanion role;
            role.name = name;
            role.systemKey = systemKey;
            // The returned id is needed for the grants below; for a new role it is created here,
            // and the query that follows finds no rows.
            const QString id = writer.recordUpsert(connection, db.roles(), role, roleId);

            // Only the differences are written: unchanged grants keep their rows.
            QSet<QString> stored;
            const auto rows = connection.select(
                db.rolePermissions(), u"WHERE role_id = ? AND deleted_at IS NULL ORDER BY rowid", {id});
            // With A and B stored and B and C wanted, A's row is marked deleted, B's is left alone
            // and C gets a new row. Keys this build does not know can never be among the wanted
            // ones, so their rows are dropped as well.
            for (const RolePermission& row : rows) {
                stored.insert(row.permission);
                const std::optional<Permission> permission = permissionByKey(row.permission);
                if (!permission || !permissions.contains(*permission))
                    writer.softDeleteRow(connection, db.rolePermissions(), row.id);
            }
            for (Permission permission : permissions) {
                const QString key = permissionKey(permission);
                if (stored.contains(key))
                    continue;
                RolePermissionsCompanion grant;
                grant.roleId = id;
                grant.permission = key;
                writer.recordUpsert(connection, db.rolePermissions(), grant);
                // Remembering the key keeps a permission that appears twice in the list from being
                // written twice.
                stored.insert(key);
            }
            return id;
        });
    };
    Result<QString> saved = co_await refusableTransaction(m_database, std::move(body));
    co_return saved;
}

QCoro::Task<Result<void>> StaffRepository::deleteRole(QString roleId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction(m_database, [&db, &writer, roleId](Connection& connection) {
        const std::optional<Role> role = connection.selectOne(db.roles(), u"WHERE id = ?", {roleId});
        if (role && role->systemKey && !role->systemKey->isEmpty())
            throw Refusal(refusal(BackofficeRefusal::systemRole, QStringLiteral("Sistem rolleri silinemez."),
                                  QStringLiteral("System roles cannot be deleted.")));
        // Deactivated members count as holders too, because they would otherwise point to a
        // deleted role when reactivated. The table name is quoted into the text since SQL
        // placeholders can stand only for values.
        const qint64 holders =
            connection
                .queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE role_id = ? AND deleted_at IS NULL")
                                .arg(quoteIdentifier(db.users().actualTableName())),
                            {roleId})
                .toInteger();
        if (holders > 0)
            throw Refusal(
                refusal(BackofficeRefusal::roleInUse,
                        QStringLiteral("Bu role atanmış personel var; önce personelin rolünü değiştirin."),
                        QStringLiteral("Staff members are assigned to this role; change their role first.")));
        // Grants are marked deleted one by one through the writer, so each row is recorded for the
        // other devices, and none stays live under a deleted role.
        const auto grants =
            connection.select(db.rolePermissions(), u"WHERE role_id = ? AND deleted_at IS NULL", {roleId});
        for (const RolePermission& grant : grants)
            writer.softDeleteRow(connection, db.rolePermissions(), grant.id);
        // No admin count is needed here: no live user holds the role at this point, so nobody's
        // permissions change.
        writer.softDeleteRow(connection, db.roles(), roleId);
    });
}

QCoro::Task<QString> StaffRepository::writeAuditLog(QString action,
                                                    std::optional<QString> userId,
                                                    AuditLogDetails details)
{
    AuditLogsCompanion row;
    row.action = std::move(action);
    row.userId = std::move(userId);
    row.approverId = std::move(details.approverId);
    row.entityType = std::move(details.entityType);
    row.entityId = std::move(details.entityId);
    row.reason = std::move(details.reason);
    row.payloadJson = std::move(details.payloadJson);
    // Passes no id, so each call adds a new row instead of updating an earlier entry.
    return m_writer.recordUpsert(m_database.auditLogs(), row);
}
