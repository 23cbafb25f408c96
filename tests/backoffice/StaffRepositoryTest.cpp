#include "backoffice/StaffRepository.h"

#include "backoffice/DefaultRolePermissions.h"
#include "core/DeviceIdentity.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/LiveQuery.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// PIN "1234" hashed with 1000 iterations by an independent PBKDF2 implementation.
const QString olderHash = QStringLiteral(
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxSw=");

QList<Permission> cashierDefaults() { return defaultRolePermissions().at(1).permissions; }

class StaffRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{newId(), newId()},
                                                      OutboxTarget::cloud);
        m_repository = std::make_unique<StaffRepository>(*m_database, *m_writer);
    }

    QString addRole(const QString& name, const QList<Permission>& permissions)
    {
        return awaitTask(m_repository->saveRole(std::nullopt, name, permissions, std::nullopt));
    }

    // Written with a stored hash, so fixtures pay for no key derivation.
    QString addUser(const QString& name, const QString& roleId, qint64 sortOrder = 0, bool active = true)
    {
        UsersCompanion user;
        user.name = name;
        user.roleId = roleId;
        user.pinHash = olderHash;
        user.sortOrder = sortOrder;
        user.isActive = active;
        return awaitTask(m_writer->recordUpsert(m_database->users(), user));
    }

    // Overrides only ever arrive through synchronisation: written as the change applier would,
    // with the sender's clock text.
    void addOverride(const QString& userId, const QString& key, bool allow, const QString& hlc)
    {
        const ValueMap row{{QStringLiteral("id"), SqlValue(newId())},
                           {QStringLiteral("branch_id"), SqlValue(m_writer->branchId())},
                           {QStringLiteral("created_at"), SqlValue(qint64(1))},
                           {QStringLiteral("updated_at"), SqlValue(qint64(1))},
                           {QStringLiteral("hlc"), SqlValue(hlc)},
                           {QStringLiteral("origin_device_id"), SqlValue(QStringLiteral("other-device"))},
                           {QStringLiteral("user_id"), SqlValue(userId)},
                           {QStringLiteral("permission"), SqlValue(key)},
                           {QStringLiteral("allow"), SqlValue(allow)}};
        AppDatabase& db = *m_database;
        awaitTask(db.transaction(
            [&db, row](Connection& c) { return c.insert(db.userPermissionOverrides(), row); }));
    }

    User user(const QString& id) { return *awaitTask(m_repository->staffById(id)); }

    qint64 count(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params))).toInteger();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
    std::unique_ptr<StaffRepository> m_repository;
};

} // namespace

TEST_F(StaffRepositoryTest, OverridesShapeEffectivePermissionsAndTheApproverList)
{
    const QString cashierRole = addRole(QStringLiteral("Kasiyer"), cashierDefaults());
    const QString ayse = addUser(QStringLiteral("Ayşe"), cashierRole, 1);
    const QString burak = addUser(QStringLiteral("Burak"), cashierRole, 1);
    const QString inactive = addUser(QStringLiteral("Cem"), cashierRole, 0, false);

    const QList<User> before = awaitTask(m_repository->usersWithPermission(Permission::reportView));
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[0].id, ayse);
    EXPECT_EQ(before[1].id, burak);

    addOverride(ayse, QStringLiteral("report.view"), false, QStringLiteral("001700000000000-00000-dev"));
    addOverride(ayse, QStringLiteral("admin.users"), true, QStringLiteral("001700000000000-00001-dev"));
    addOverride(ayse, QStringLiteral("future.key"), true, QStringLiteral("001700000000000-00002-dev"));

    const PermissionSet set = awaitTask(m_repository->effectivePermissions(user(ayse)));
    EXPECT_FALSE(set.has(Permission::reportView));
    EXPECT_TRUE(set.has(Permission::adminUsers));
    EXPECT_TRUE(set.has(Permission::paymentTake));
    EXPECT_EQ(set.keys().size(), 15 - 1 + 2);

    const QList<User> after = awaitTask(m_repository->usersWithPermission(Permission::reportView));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].id, burak);
    const QList<User> admins = awaitTask(m_repository->usersWithPermission(Permission::adminUsers));
    ASSERT_EQ(admins.size(), 1);
    EXPECT_EQ(admins[0].id, ayse);
    (void)inactive;
}

TEST_F(StaffRepositoryTest, NewestOverrideByClockDecidesWhateverTheStorageOrder)
{
    struct Case
    {
        const char* what;
        bool firstAllow;
        const char* firstHlc;
        bool secondAllow;
        const char* secondHlc;
        bool expected;
    };
    const Case cases[] = {
        {"newest stored first", true, "001700000000500-00000-dev", false, "001700000000100-00000-dev", true},
        {"newest stored last", true, "001700000000100-00000-dev", false, "001700000000500-00000-dev", false},
        {"same millisecond, counter decides", false, "001700000000100-00007-dev", true,
         "001700000000100-00003-dev", false},
    };
    const QString role = addRole(QStringLiteral("Boş"), {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = addUser(QString::fromLatin1(c.what), role);
        addOverride(id, QStringLiteral("cash.drawer"), c.firstAllow, QString::fromLatin1(c.firstHlc));
        addOverride(id, QStringLiteral("cash.drawer"), c.secondAllow, QString::fromLatin1(c.secondHlc));
        EXPECT_EQ(awaitTask(m_repository->effectivePermissions(user(id))).has(Permission::cashDrawer),
                  c.expected);
    }
}

TEST_F(StaffRepositoryTest, RolePermissionsSkipUnknownKeysAndCountDuplicatesOnce)
{
    const QString role = addRole(QStringLiteral("Garson"), {Permission::ticketOpen, Permission::itemVoid});
    for (const char* key : {"ticket.open", "onlineOrdersManage", "online.manage"}) {
        RolePermissionsCompanion grant;
        grant.roleId = role;
        grant.permission = QString::fromLatin1(key);
        awaitTask(m_writer->recordUpsert(m_database->rolePermissions(), grant));
    }
    EXPECT_EQ(
        awaitTask(m_repository->rolePermissions(role)),
        (QList<Permission>{Permission::ticketOpen, Permission::itemVoid, Permission::onlineOrdersManage}));
}

TEST_F(StaffRepositoryTest, SavingARoleWritesOnlyTheDifferences)
{
    const QList<Permission> selection{Permission::ticketOpen, Permission::ticketMove, Permission::reportView};
    const QString role = addRole(QStringLiteral("Kasiyer"), selection);
    auto outboxOf = [this](const char* table) {
        return count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = ?"),
                     {SqlValue(QString::fromLatin1(table))});
    };
    const QString liveGrants =
        QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role_id = ? AND deleted_at IS NULL");
    ASSERT_EQ(count(liveGrants, {SqlValue(role)}), 3);
    ASSERT_EQ(outboxOf("role_permissions"), 3);

    // Unchanged: only the roles row is written again.
    EXPECT_EQ(awaitTask(m_repository->saveRole(role, QStringLiteral("Kasa"), selection, std::nullopt)), role);
    EXPECT_EQ(outboxOf("role_permissions"), 3);
    EXPECT_EQ(outboxOf("roles"), 2);

    // One removed: exactly that row is marked deleted.
    awaitTask(m_repository->saveRole(role, QStringLiteral("Kasa"),
                                     {Permission::ticketOpen, Permission::reportView}, std::nullopt));
    EXPECT_EQ(outboxOf("role_permissions"), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NOT NULL AND "
                                   "permission = 'ticket.move'")),
              1);
    EXPECT_EQ(count(liveGrants, {SqlValue(role)}), 2);

    // One added, and a row with an unknown key is cleared on the same save.
    RolePermissionsCompanion stray;
    stray.roleId = role;
    stray.permission = QStringLiteral("legacy.key");
    awaitTask(m_writer->recordUpsert(m_database->rolePermissions(), stray));
    awaitTask(m_repository->saveRole(role, QStringLiteral("Kasa"),
                                     {Permission::ticketOpen, Permission::reportView, Permission::cashDrawer},
                                     std::nullopt));
    EXPECT_EQ(count(liveGrants, {SqlValue(role)}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NULL AND "
                                   "permission = 'legacy.key'")),
              0);
    EXPECT_EQ(awaitTask(m_repository->rolePermissions(role)),
              (QList<Permission>{Permission::ticketOpen, Permission::reportView, Permission::cashDrawer}));

    // A system role keeps its key through an edit.
    const QString system = awaitTask(
        m_repository->saveRole(std::nullopt, QStringLiteral("Garson"), {}, QStringLiteral("waiter")));
    awaitTask(m_repository->saveRole(system, QStringLiteral("Servis"), {}, QStringLiteral("waiter")));
    const QList<Role> roles = awaitTask(m_repository->listRoles());
    ASSERT_EQ(roles.size(), 2);
    EXPECT_EQ(roles[0].name, QStringLiteral("Kasa"));
    EXPECT_EQ(roles[1].name, QStringLiteral("Servis"));
    EXPECT_EQ(roles[1].systemKey, QStringLiteral("waiter"));
}

TEST_F(StaffRepositoryTest, DeleteRoleRefusesWhileAnyLiveUserHoldsIt)
{
    const QString role = addRole(QStringLiteral("Garson"), {Permission::ticketOpen, Permission::itemVoid});
    const QString holder = addUser(QStringLiteral("Cem"), role, 0, false);
    const qint64 outbox = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));

    const Result<void> refused = awaitTask(m_repository->deleteRole(role));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, QStringLiteral("ROLE_IN_USE"));
    EXPECT_EQ(refused.error().text(AppLanguage::en),
              QStringLiteral("Staff members are assigned to this role; change their role first."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), outbox);
    EXPECT_EQ(awaitTask(m_repository->listRoles()).size(), 1);

    awaitTask(m_repository->removeStaffMember(holder));
    EXPECT_FALSE(awaitTask(m_repository->staffById(holder)).has_value());
    EXPECT_TRUE(awaitTask(m_repository->deleteRole(role)).ok());
    EXPECT_TRUE(awaitTask(m_repository->listRoles()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE op = 'DELETE'")), 1 + 3);
}

TEST_F(StaffRepositoryTest, SavingStaffHashesAGivenPinAndKeepsTheStoredOneOtherwise)
{
    const QString role = addRole(QStringLiteral("Kasiyer"), cashierDefaults());

    UsersCompanion created;
    created.name = QStringLiteral("Ayşe");
    created.roleId = role;
    created.avatarColor = std::optional<QString>(QStringLiteral("#7367F0"));
    const QString id =
        awaitTask(m_repository->saveStaffMember(created, std::nullopt, QStringLiteral("9517")));
    const User first = user(id);
    EXPECT_EQ(first.pinHash.size(), 89);
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(first, QStringLiteral("9517"))));
    EXPECT_FALSE(awaitTask(m_repository->verifyUserPin(first, QStringLiteral("9518"))));

    UsersCompanion renamed;
    renamed.name = QStringLiteral("Ayşe K.");
    renamed.isActive = false;
    EXPECT_EQ(awaitTask(m_repository->saveStaffMember(renamed, id, std::nullopt)), id);
    const User second = user(id);
    EXPECT_EQ(second.name, QStringLiteral("Ayşe K."));
    EXPECT_FALSE(second.isActive);
    EXPECT_EQ(second.pinHash, first.pinHash);
    EXPECT_EQ(second.avatarColor, QStringLiteral("#7367F0"));

    // A hash written with another count stays valid; a new PIN is stored at the current count.
    const QString older = addUser(QStringLiteral("Eski"), role);
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(user(older), QStringLiteral("1234"))));
    awaitTask(m_repository->saveStaffMember(UsersCompanion(), older, QStringLiteral("1234")));
    EXPECT_TRUE(user(older).pinHash.startsWith(QStringLiteral("pbkdf2-sha256$20000$")));
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(user(older), QStringLiteral("1234"))));

    // A new member needs a PIN: the row is refused and nothing is written.
    UsersCompanion noPin;
    noPin.name = QStringLiteral("Pinsiz");
    noPin.roleId = role;
    EXPECT_ANY_THROW(awaitTask(m_repository->saveStaffMember(noPin, std::nullopt, std::nullopt)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users")), 2);
}

TEST_F(StaffRepositoryTest, WatchStaffFollowsChangesInListOrder)
{
    const QString role = addRole(QStringLiteral("Garson"), {});
    addUser(QStringLiteral("Zeki"), role, 0);
    addUser(QStringLiteral("Berk"), role, 1, false);
    addUser(QStringLiteral("Ali"), role, 1);

    QObject receiver;
    QStringList all;
    QStringList active;
    auto names = [](const QList<User>& users) {
        QStringList list;
        for (const User& u : users)
            list.append(u.name);
        return list;
    };
    m_repository->watchStaff(&receiver, [&](const QList<User>& users) { all = names(users); });
    m_repository->watchStaff(
        &receiver, [&](const QList<User>& users) { active = names(users); }, true);
    ASSERT_TRUE(waitUntil([&] { return all.size() == 3 && active.size() == 2; }));
    EXPECT_EQ(all, (QStringList{QStringLiteral("Zeki"), QStringLiteral("Ali"), QStringLiteral("Berk")}));
    EXPECT_EQ(active, (QStringList{QStringLiteral("Zeki"), QStringLiteral("Ali")}));

    addUser(QStringLiteral("Can"), role, 0);
    EXPECT_TRUE(waitUntil([&] { return all.size() == 4; }));
    EXPECT_EQ(all.first(), QStringLiteral("Can"));

    QStringList roleNames;
    m_repository->watchRoles(&receiver, [&](const QList<Role>& roles) {
        roleNames.clear();
        for (const Role& r : roles)
            roleNames.append(r.name);
    });
    addRole(QStringLiteral("Aşçı"), {});
    EXPECT_TRUE(waitUntil([&] { return roleNames.size() == 2; }));
}

TEST_F(StaffRepositoryTest, AuditRecordsAreInsertedThroughTheWritePath)
{
    const QString id = awaitTask(m_repository->writeAuditLog(
        QStringLiteral("item.void"), QStringLiteral("u1"),
        AuditLogDetails{QStringLiteral("u2"), QStringLiteral("ticket"), QStringLiteral("t1"), std::nullopt}));
    const auto row =
        awaitTask(m_database->selectOne(m_database->auditLogs(), QStringLiteral("WHERE id = ?"), {id}));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->action, QStringLiteral("item.void"));
    EXPECT_EQ(row->userId, QStringLiteral("u1"));
    EXPECT_EQ(row->approverId, QStringLiteral("u2"));
    EXPECT_EQ(row->entityType, QStringLiteral("ticket"));
    EXPECT_EQ(row->entityId, QStringLiteral("t1"));
    EXPECT_FALSE(row->reason.has_value());
    EXPECT_FALSE(row->payloadJson.has_value());
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'audit_logs' AND row_id = ?"),
              {SqlValue(id)}),
        1);

    const QString login =
        awaitTask(m_repository->writeAuditLog(QStringLiteral("session.login"), QStringLiteral("u1")));
    const auto bare =
        awaitTask(m_database->selectOne(m_database->auditLogs(), QStringLiteral("WHERE id = ?"), {login}));
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->approverId.has_value());
    EXPECT_FALSE(bare->entityId.has_value());
}
