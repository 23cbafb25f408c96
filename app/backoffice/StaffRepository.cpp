#include "backoffice/StaffRepository.h"

#include "data/AppDatabase.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/RolePermissionsTable.h"
#include "data/tables/UserPermissionOverridesTable.h"
#include "sync/SyncWriteContext.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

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
    for (const UserPermissionOverride& row : rows)
        overrides.insert(row.permission, row.allow);
    return overrides;
}

PermissionSet readEffectivePermissions(Connection& connection, const AppDatabase& database, const User& user)
{
    QStringList roleKeys;
    for (Permission permission : readRolePermissions(connection, database, user.roleId))
        roleKeys.append(permissionKey(permission));
    return PermissionSet(roleKeys, readOverrides(connection, database, user.id));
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

QCoro::Task<QList<Role>> StaffRepository::listRoles()
{
    return m_database.select(m_database.roles(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"));
}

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
    return verifyPinInBackground(std::move(pin), user.pinHash);
}

QCoro::Task<QString> StaffRepository::saveStaffMember(UsersCompanion changes,
                                                      std::optional<QString> id,
                                                      std::optional<QString> pin)
{
    if (pin) {
        QCoro::Task<QString> hashing = hashPinInBackground(m_pinHasher, *pin);
        changes.pinHash = co_await std::move(hashing);
    }
    QCoro::Task<QString> saving = m_writer.recordUpsert(m_database.users(), changes, std::move(id));
    co_return co_await std::move(saving);
}

QCoro::Task<void> StaffRepository::removeStaffMember(QString id)
{
    QCoro::Task<QString> removing = m_writer.softDeleteRow(m_database.users(), std::move(id));
    co_await std::move(removing);
}

QCoro::Task<QString> StaffRepository::saveRole(std::optional<QString> roleId,
                                               QString name,
                                               QList<Permission> permissions,
                                               std::optional<QString> systemKey)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.transaction([&db, &writer, roleId, name, permissions, systemKey](Connection& connection) {
        RolesCompanion role;
        role.name = name;
        role.systemKey = systemKey;
        const QString id = writer.recordUpsert(connection, db.roles(), role, roleId);

        // Only the differences are written: unchanged grants keep their rows.
        QSet<QString> stored;
        const auto rows = connection.select(db.rolePermissions(),
                                            u"WHERE role_id = ? AND deleted_at IS NULL ORDER BY rowid", {id});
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
            stored.insert(key);
        }
        return id;
    });
}

QCoro::Task<Result<void>> StaffRepository::deleteRole(QString roleId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.transaction([&db, &writer, roleId](Connection& connection) -> Result<void> {
        const qint64 holders =
            connection
                .queryValue(
                    QStringLiteral("SELECT COUNT(*) FROM users WHERE role_id = ? AND deleted_at IS NULL"),
                    {roleId})
                .toInteger();
        if (holders > 0)
            return UserError{
                QStringLiteral("ROLE_IN_USE"),
                QStringLiteral("Bu role atanmış personel var; önce personelin rolünü değiştirin."),
                QStringLiteral("Staff members are assigned to this role; change their role first.")};
        const auto grants =
            connection.select(db.rolePermissions(), u"WHERE role_id = ? AND deleted_at IS NULL", {roleId});
        for (const RolePermission& grant : grants)
            writer.softDeleteRow(connection, db.rolePermissions(), grant.id);
        writer.softDeleteRow(connection, db.roles(), roleId);
        return {};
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
    return m_writer.recordUpsert(m_database.auditLogs(), row);
}
