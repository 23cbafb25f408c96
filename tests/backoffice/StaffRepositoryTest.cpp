/*
 * Checks the staff repository against a real database: effective permissions, role and staff
 * saves, deletions, approver lookup, audit rows and live watches. A typical test seeds roles and
 * users, calls the repository, then compares the returned result with the stored rows. The number
 * of outbox rows serves as the measure of what was written, so a refused call must leave it
 * unchanged. Seeding through the write context or a plain insert goes around the repository's own
 * checks, which lets tests create states that its save methods would refuse.
 */
#include "backoffice/StaffRepository.h"

#include "StaffFixture.h"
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

// Picks the role by position, so reordering the default list changes what these tests seed. The
// first test relies on this entry having 15 permissions, with reportView and paymentTake among
// them and adminUsers not.
QList<Permission> cashierDefaults() { return defaultRolePermissions().at(1).permissions; }

// Declaring addUser here hides the base fixture's overload, so the third argument is a sort order
// in these tests and not a PIN.
class StaffRepositoryTest : public StaffFixture
{
protected:
    // Written with a stored hash, so fixtures pay for no key derivation.
    QString addUser(const QString& name, const QString& roleId, qint64 sortOrder = 0, bool active = true)
    {
        // The row goes straight to the write context, so the duplicate PIN check in
        // saveStaffMember does not run. That is why several active users can share the PIN 1234,
        // which the approver lookup test depends on.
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
        // Inserted directly instead of through recordUpsert, so the caller chooses the hlc. Both
        // timestamps are the constant 1, which leaves the clock text as the value that can rank
        // two overrides for the same user and key.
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
        // The row is captured by value and the database by reference; the reference stays valid
        // because awaitTask waits for the transaction to finish before this function returns.
        awaitTask(db.transaction(
            [&db, row](Connection& c) { return c.insert(db.userPermissionOverrides(), row); }));
    }

    qint64 count(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_database->queryValue(sql, std::move(params))).toInteger();
    }
};

} // namespace

TEST_F(StaffRepositoryTest, OverridesShapeEffectivePermissionsAndTheApproverList)
{
    const QString cashierRole = addRole(QStringLiteral("Kasiyer"), cashierDefaults());
    const QString ayse = addUser(QStringLiteral("Ayşe"), cashierRole, 1);
    const QString burak = addUser(QStringLiteral("Burak"), cashierRole, 1);
    // With sort order 0 Cem would come first if inactive users were listed, so finding Ayşe at
    // index 0 also proves that he was filtered out.
    const QString inactive = addUser(QStringLiteral("Cem"), cashierRole, 0, false);

    const QList<User> before = awaitTask(m_repository->usersWithPermission(Permission::reportView));
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[0].id, ayse);
    EXPECT_EQ(before[1].id, burak);

    // The three overrides cover the separate effects: one takes away a permission the role grants,
    // one adds a permission the role lacks, and one carries a key with no matching Permission
    // value.
    addOverride(ayse, QStringLiteral("report.view"), false, QStringLiteral("001700000000000-00000-dev"));
    addOverride(ayse, QStringLiteral("admin.users"), true, QStringLiteral("001700000000000-00001-dev"));
    addOverride(ayse, QStringLiteral("future.key"), true, QStringLiteral("001700000000000-00002-dev"));

    const PermissionSet set = awaitTask(m_repository->effectivePermissions(user(ayse)));
    EXPECT_FALSE(set.has(Permission::reportView));
    EXPECT_TRUE(set.has(Permission::adminUsers));
    EXPECT_TRUE(set.has(Permission::paymentTake));
    // The role gives 15 keys, report.view is taken away, and admin.users and future.key are added,
    // which makes 16. An unknown key from an override is therefore kept in the set and not
    // dropped.
    EXPECT_EQ(set.keys().size(), 15 - 1 + 2);

    // The approver list has to apply overrides as well as role grants: Ayşe drops out for
    // report.view although her role still has it, and she alone qualifies for admin.users although
    // no role grants it.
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
    // Each case stores two conflicting overrides for one permission, in the order first then
    // second. The expected value is the allow flag of the row with the greater clock text,
    // wherever it was stored.
    struct Case
    {
        const char* what;
        bool firstAllow;
        const char* firstHlc;
        bool secondAllow;
        const char* secondHlc;
        bool expected;
    };
    // In the first case 500 beats 100, so the earlier row's allow wins. In the second the later
    // row has 500 and denies. In the third the milliseconds are equal and counter 7 beats 3, so
    // the first row's deny wins. The zero padding makes the texts sort in the same order as their
    // numbers.
    const Case cases[] = {
        {"newest stored first", true, "001700000000500-00000-dev", false, "001700000000100-00000-dev", true},
        {"newest stored last", true, "001700000000100-00000-dev", false, "001700000000500-00000-dev", false},
        {"same millisecond, counter decides", false, "001700000000100-00007-dev", true,
         "001700000000100-00003-dev", false},
    };
    // The role grants nothing, so a true result can come only from an override. A new user per
    // case keeps the overrides of one case out of the next.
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
    // These rows are added beside the two that saveRole wrote, without its comparison against
    // existing grants. That leaves ticket.open granted twice, a state the reader must tolerate.
    for (const char* key : {"ticket.open", "onlineOrdersManage", "online.manage"}) {
        RolePermissionsCompanion grant;
        grant.roleId = role;
        grant.permission = QString::fromLatin1(key);
        awaitTask(m_writer->recordUpsert(m_database->rolePermissions(), grant));
    }
    // Five grant rows give three permissions: the second ticket.open adds nothing, and the two
    // online spellings together add one entry. The comparison covers the order of the list too.
    EXPECT_EQ(
        awaitTask(m_repository->rolePermissions(role)),
        (QList<Permission>{Permission::ticketOpen, Permission::itemVoid, Permission::onlineOrdersManage}));
}

TEST_F(StaffRepositoryTest, SavingARoleWritesOnlyTheDifferences)
{
    const QList<Permission> selection{Permission::ticketOpen, Permission::ticketMove, Permission::reportView};
    const QString role = addRole(QStringLiteral("Kasiyer"), selection);
    // Outbox rows add up over the whole test and are not reset, so each expected number includes
    // the earlier steps. For role_permissions it starts at 3 from the first save and reaches 4
    // when one grant is removed.
    auto outboxOf = [this](const char* table) {
        return count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = ?"),
                     {SqlValue(QString::fromLatin1(table))});
    };
    // Removing a grant sets deleted_at and keeps the row, so a plain count would still include
    // removed grants. The deleted_at condition is what makes this the role's current selection.
    const QString liveGrants =
        QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role_id = ? AND deleted_at IS NULL");
    ASSERT_EQ(count(liveGrants, {SqlValue(role)}), 3);
    ASSERT_EQ(outboxOf("role_permissions"), 3);

    // Unchanged: only the roles row is written again.
    EXPECT_EQ(
        awaitTask(m_repository->saveRole(role, QStringLiteral("Kasa"), selection, std::nullopt)).value(),
        role);
    EXPECT_EQ(outboxOf("role_permissions"), 3);
    // One roles row comes from creating the role and one from renaming it to Kasa.
    EXPECT_EQ(outboxOf("roles"), 2);

    // One removed: exactly that row is marked deleted.
    ASSERT_TRUE(awaitTask(m_repository->saveRole(
        role, QStringLiteral("Kasa"), {Permission::ticketOpen, Permission::reportView}, std::nullopt)));
    EXPECT_EQ(outboxOf("role_permissions"), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NOT NULL AND "
                                   "permission = 'ticket.move'")),
              1);
    EXPECT_EQ(count(liveGrants, {SqlValue(role)}), 2);

    // One added, and a row with an unknown key is cleared on the same save.
    RolePermissionsCompanion stray;
    // Before the next save the live grants are ticket.open, report.view and legacy.key; after it
    // they are ticket.open, report.view and cash.drawer. The count is 3 both times, so it alone
    // could not show the change, and the stray key is checked separately.
    stray.roleId = role;
    stray.permission = QStringLiteral("legacy.key");
    awaitTask(m_writer->recordUpsert(m_database->rolePermissions(), stray));
    ASSERT_TRUE(awaitTask(m_repository->saveRole(
        role, QStringLiteral("Kasa"),
        {Permission::ticketOpen, Permission::reportView, Permission::cashDrawer}, std::nullopt)));
    EXPECT_EQ(count(liveGrants, {SqlValue(role)}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NULL AND "
                                   "permission = 'legacy.key'")),
              0);
    EXPECT_EQ(awaitTask(m_repository->rolePermissions(role)),
              (QList<Permission>{Permission::ticketOpen, Permission::reportView, Permission::cashDrawer}));

    // A system role keeps its key through an edit.
    const QString system = awaitTask(m_repository->saveRole(std::nullopt, QStringLiteral("Garson"), {},
                                                            QStringLiteral("waiter")))
                               .value();
    ASSERT_TRUE(
        awaitTask(m_repository->saveRole(system, QStringLiteral("Servis"), {}, QStringLiteral("waiter"))));
    const QList<Role> roles = awaitTask(m_repository->listRoles());
    ASSERT_EQ(roles.size(), 2);
    EXPECT_EQ(roles[0].name, QStringLiteral("Kasa"));
    EXPECT_EQ(roles[1].name, QStringLiteral("Servis"));
    EXPECT_EQ(roles[1].systemKey, QStringLiteral("waiter"));
    // No user holds this role, so the refusal comes from its system key and not from the check for
    // assigned staff.
    const Result<void> refused = awaitTask(m_repository->deleteRole(system));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, QStringLiteral("SYSTEM_ROLE"));
}

TEST_F(StaffRepositoryTest, DeleteRoleRefusesWhileAnyLiveUserHoldsIt)
{
    const QString role = addRole(QStringLiteral("Garson"), {Permission::ticketOpen, Permission::itemVoid});
    // The holder is inactive on purpose: a role counts as in use until its members are removed,
    // not merely deactivated. Otherwise a member who is activated again could point to a deleted
    // role.
    const QString holder = addUser(QStringLiteral("Cem"), role, 0, false);
    const qint64 outbox = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));

    const Result<void> refused = awaitTask(m_repository->deleteRole(role));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, QStringLiteral("ROLE_IN_USE"));
    EXPECT_EQ(refused.error().text(AppLanguage::en),
              QStringLiteral("Staff members are assigned to this role; change their role first."));
    // The role has two grants that a deletion would also mark. An unchanged outbox shows that the
    // refusal came before either the role or its grants were written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), outbox);
    EXPECT_EQ(awaitTask(m_repository->listRoles()).size(), 1);

    ASSERT_TRUE(awaitTask(m_repository->removeStaffMember(holder)));
    EXPECT_FALSE(awaitTask(m_repository->staffById(holder)).has_value());
    EXPECT_TRUE(awaitTask(m_repository->deleteRole(role)).ok());
    EXPECT_TRUE(awaitTask(m_repository->listRoles()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NULL")), 0);
    // One DELETE entry comes from removing Cem. The other three come from deleting the role: the
    // role row itself and its two grants, so the grants do not outlive their role.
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
        awaitTask(m_repository->saveStaffMember(created, std::nullopt, QStringLiteral("9517"))).value();
    const User first = user(id);
    // The length follows from the stored format: 13 characters for the scheme name, 5 for the
    // count 20000, 24 for the base64 salt, 44 for the base64 key and 3 separators give 89. A count
    // with another number of digits would change it.
    EXPECT_EQ(first.pinHash.size(), 89);
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(first, QStringLiteral("9517"))));
    EXPECT_FALSE(awaitTask(m_repository->verifyUserPin(first, QStringLiteral("9518"))));

    // Only the name and the active flag are set here. Fields left unset in the companion must keep
    // their stored values, which the avatar colour below confirms, and a missing PIN on an edit
    // leaves the hash exactly as it was.
    UsersCompanion renamed;
    renamed.name = QStringLiteral("Ayşe K.");
    renamed.isActive = false;
    EXPECT_EQ(awaitTask(m_repository->saveStaffMember(renamed, id, std::nullopt)).value(), id);
    const User second = user(id);
    EXPECT_EQ(second.name, QStringLiteral("Ayşe K."));
    EXPECT_FALSE(second.isActive);
    EXPECT_EQ(second.pinHash, first.pinHash);
    EXPECT_EQ(second.avatarColor, QStringLiteral("#7367F0"));

    // A hash written with another count stays valid; a new PIN is stored at the current count.
    const QString older = addUser(QStringLiteral("Eski"), role);
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(user(older), QStringLiteral("1234"))));
    // An empty companion with a PIN changes only the hash. Saving the same 1234 again is enough to
    // move the row from 1000 to 20000 iterations, and the member's own current PIN is not treated
    // as a duplicate.
    ASSERT_TRUE(awaitTask(m_repository->saveStaffMember(UsersCompanion(), older, QStringLiteral("1234"))));
    EXPECT_TRUE(user(older).pinHash.startsWith(QStringLiteral("pbkdf2-sha256$20000$")));
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(user(older), QStringLiteral("1234"))));

    // A new member needs a PIN: the row is refused and nothing is written.
    UsersCompanion noPin;
    noPin.name = QStringLiteral("Pinsiz");
    noPin.roleId = role;
    const Result<QString> refused =
        awaitTask(m_repository->saveStaffMember(noPin, std::nullopt, std::nullopt));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().english, QStringLiteral("PIN must be 4–6 digits"));
    // The two rows are Ayşe and Eski; the refused member left none behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users")), 2);
}

TEST_F(StaffRepositoryTest, WatchStaffFollowsChangesInListOrder)
{
    const QString role = addRole(QStringLiteral("Garson"), {});
    addUser(QStringLiteral("Zeki"), role, 0);
    addUser(QStringLiteral("Berk"), role, 1, false);
    // Ali is added after Berk with the same sort order but is expected before him, so ties are not
    // left in insertion order.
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
    // The final true limits this watch to active members, so Berk is missing from its list while
    // the first watch still reports him.
    m_repository->watchStaff(
        &receiver, [&](const QList<User>& users) { active = names(users); }, true);
    // The lists are filled by callbacks that may run after watchStaff has returned, so the test
    // waits for both sizes before comparing contents.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 3 && active.size() == 2; }));
    EXPECT_EQ(all, (QStringList{QStringLiteral("Zeki"), QStringLiteral("Ali"), QStringLiteral("Berk")}));
    EXPECT_EQ(active, (QStringList{QStringLiteral("Zeki"), QStringLiteral("Ali")}));

    addUser(QStringLiteral("Can"), role, 0);
    EXPECT_TRUE(waitUntil([&] { return all.size() == 4; }));
    // Can and Zeki both have sort order 0, and Can is the newer row, so coming first shows that
    // the name settles the tie.
    EXPECT_EQ(all.first(), QStringLiteral("Can"));

    QStringList roleNames;
    // Each callback receives the complete list of roles, not a change to it, so the names are
    // cleared first. Without that, a second callback would append the same roles again and the
    // size would pass 2.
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
    // The details are positional: approver, entity type, entity id, reason and payload. The last
    // two are left empty here and must be read back as absent values, not as empty strings.
    const QString id = awaitTask(
        m_repository->writeAuditLog(QStringLiteral("item.void"), QStringLiteral("u1"),
                                    AuditLogDetails{QStringLiteral("u2"), QStringLiteral("ticket"),
                                                    QStringLiteral("t1"), std::nullopt, std::nullopt}));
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
    // The outbox entry is what shows that the audit row went through the write context; a plain
    // insert into the table would satisfy the field checks above without it.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'audit_logs' AND row_id = ?"),
              {SqlValue(id)}),
        1);

    // When the details argument is left out, the approver and entity columns must stay unset, as
    // for a login that nobody else approves.
    const QString login =
        awaitTask(m_repository->writeAuditLog(QStringLiteral("session.login"), QStringLiteral("u1")));
    const auto bare =
        awaitTask(m_database->selectOne(m_database->auditLogs(), QStringLiteral("WHERE id = ?"), {login}));
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->approverId.has_value());
    EXPECT_FALSE(bare->entityId.has_value());
}

TEST_F(StaffRepositoryTest, TheLastActiveStaffAdministratorCannotBeTakenAway)
{
    const QString adminRole =
        addRole(QStringLiteral("Yönetici"), {Permission::adminUsers, Permission::adminMenu});
    const QString cashierRole = addRole(QStringLiteral("Kasiyer"), cashierDefaults());
    const QString admin = addUser(QStringLiteral("Ayşe"), adminRole);
    const QString cashier = addUser(QStringLiteral("Burak"), cashierRole);
    qint64 outbox = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));

    // The result is taken as auto because saves return Result<QString> while removals return
    // Result<void>. The outbox baseline is captured by reference, so the value assigned to it
    // later in the test applies to later calls.
    auto expectLastAdmin = [&](const char* what, auto result) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, QStringLiteral("LAST_ADMIN"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), outbox);
    };
    UsersCompanion deactivate;
    deactivate.isActive = false;
    expectLastAdmin("deactivated", awaitTask(m_repository->saveStaffMember(deactivate, admin, std::nullopt)));
    UsersCompanion demote;
    demote.roleId = cashierRole;
    expectLastAdmin("moved to another role",
                    awaitTask(m_repository->saveStaffMember(demote, admin, std::nullopt)));
    expectLastAdmin("deleted", awaitTask(m_repository->removeStaffMember(admin)));
    // The user row is not touched in this case: the administrator would lose the permission
    // because the role gives it up. The guard therefore has to cover role edits as well as staff
    // edits.
    expectLastAdmin("stripped from the role",
                    awaitTask(m_repository->saveRole(adminRole, QStringLiteral("Yönetici"),
                                                     {Permission::adminMenu}, std::nullopt)));
    EXPECT_TRUE(user(admin).isActive);
    EXPECT_EQ(awaitTask(m_repository->rolePermissions(adminRole)).size(), 2);

    // Once another active member holds the permission (here through an override that arrived
    // from another device), the first one may go.
    addOverride(cashier, QStringLiteral("admin.users"), true, QStringLiteral("001700000000000-00000-dev"));
    EXPECT_TRUE(awaitTask(m_repository->saveStaffMember(deactivate, admin, std::nullopt)));
    // The accepted deactivation has just written to the outbox, so the baseline must be read
    // again; with the old value the next refusal would seem to have written something.
    outbox = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
    // Ayşe is now inactive, so Burak is the only active member with admin.users. He has it through
    // an override and not through his role, and the guard must count that as well.
    expectLastAdmin("the override holder deleted", awaitTask(m_repository->removeStaffMember(cashier)));
    // Ayşe still has the administrator role but is inactive, so removing her takes away no active
    // administrator and is allowed.
    EXPECT_TRUE(awaitTask(m_repository->removeStaffMember(admin)));
}

TEST_F(StaffRepositoryTest, APinAnotherActiveMemberHasIsRefusedWhereverItIsSaved)
{
    const QString role = addRole(QStringLiteral("Garson"), {Permission::ticketOpen});
    // Members are created through saveStaffMember here and not with addUser, because the PIN
    // comparison under test is part of that call.
    UsersCompanion ayse;
    ayse.name = QStringLiteral("Ayşe");
    ayse.roleId = role;
    const QString first =
        awaitTask(m_repository->saveStaffMember(ayse, std::nullopt, QStringLiteral("4821"))).value();
    UsersCompanion dormant;
    dormant.name = QStringLiteral("Cem");
    dormant.roleId = role;
    dormant.isActive = false;
    ASSERT_TRUE(awaitTask(m_repository->saveStaffMember(dormant, std::nullopt, QStringLiteral("7300"))));

    UsersCompanion burak;
    burak.name = QStringLiteral("Burak");
    burak.roleId = role;
    const Result<QString> taken =
        awaitTask(m_repository->saveStaffMember(burak, std::nullopt, QStringLiteral("4821")));
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code, QStringLiteral("DUPLICATE_PIN"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users")), 2);

    // An inactive member's PIN signs nobody in; a member keeps their own PIN on an edit.
    const QString second =
        awaitTask(m_repository->saveStaffMember(burak, std::nullopt, QStringLiteral("7300"))).value();
    // Ayşe submits the PIN she already has. It is accepted because her own row is left out of the
    // comparison, and the spaces around the digits do not make it an invalid PIN.
    EXPECT_TRUE(awaitTask(m_repository->saveStaffMember(UsersCompanion(), first, QStringLiteral(" 4821 "))));
    const Result<QString> edited =
        awaitTask(m_repository->saveStaffMember(UsersCompanion(), second, QStringLiteral("4821")));
    ASSERT_FALSE(edited.ok());
    EXPECT_EQ(edited.error().code, QStringLiteral("DUPLICATE_PIN"));
    // The refused edit must leave the old hash in place, so Burak still signs in with 7300.
    EXPECT_TRUE(awaitTask(m_repository->verifyUserPin(user(second), QStringLiteral("7300"))));
}

TEST_F(StaffRepositoryTest, BadInputIsRefusedWithItsMessageAndWritesNothing)
{
    const QString role = addRole(QStringLiteral("Garson"), {Permission::ticketOpen});
    const QString member = addUser(QStringLiteral("Ayşe"), role);
    // The deleted role and the removed member give ids that once were valid, so the cases below
    // test references to deleted rows and not to ids that never existed.
    const QString goneRole = addRole(QStringLiteral("Eski"), {});
    ASSERT_TRUE(awaitTask(m_repository->deleteRole(goneRole)));
    const QString gone = addUser(QStringLiteral("Giden"), role);
    ASSERT_TRUE(awaitTask(m_repository->removeStaffMember(gone)));

    struct Case
    {
        const char* what;
        QString name;
        QString roleId;
        std::optional<QString> id;
        std::optional<QString> pin;
        const char* code;
    };
    // Each case breaks one rule and keeps the other values acceptable, so the expected code has a
    // single cause. The PIN 5555 does not clash with the 1234 of the fixture users, and the
    // deleted member needs no PIN because the call is an edit.
    const Case cases[] = {
        {"blank name", QStringLiteral("   "), role, std::nullopt, QStringLiteral("5555"), "REQUIRED"},
        {"overlong name", QString(101, QLatin1Char('a')), role, std::nullopt, QStringLiteral("5555"),
         "TOO_LONG"},
        {"three digits", QStringLiteral("Can"), role, std::nullopt, QStringLiteral("555"), "PIN_FORMAT"},
        {"seven digits", QStringLiteral("Can"), role, std::nullopt, QStringLiteral("5555555"), "PIN_FORMAT"},
        {"a letter", QStringLiteral("Can"), role, std::nullopt, QStringLiteral("55a5"), "PIN_FORMAT"},
        {"non-ASCII digits", QStringLiteral("Can"), role, std::nullopt, QStringLiteral("٥٥٥٥"), "PIN_FORMAT"},
        {"deleted role", QStringLiteral("Can"), goneRole, std::nullopt, QStringLiteral("5555"),
         "ROLE_DELETED"},
        {"deleted member", QStringLiteral("Giden"), role, gone, std::nullopt, "ROW_DELETED"},
    };
    // Read after the setup above, whose saves and deletions write to the outbox themselves. One
    // comparison after the loop and the blank role save then covers all the refusals together.
    const qint64 outbox = count(QStringLiteral("SELECT COUNT(*) FROM outbox"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersCompanion changes;
        changes.name = c.name;
        changes.roleId = c.roleId;
        const Result<QString> result = awaitTask(m_repository->saveStaffMember(changes, c.id, c.pin));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
        EXPECT_FALSE(result.error().turkish.isEmpty());
    }
    const Result<QString> blankRole =
        awaitTask(m_repository->saveRole(std::nullopt, QStringLiteral(" "), {}, std::nullopt));
    ASSERT_FALSE(blankRole.ok());
    EXPECT_EQ(blankRole.error().english, QStringLiteral("This field is required"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), outbox);

    // Names are stored trimmed.
    UsersCompanion spaced;
    spaced.name = QStringLiteral("  Ayşe Kaya ");
    ASSERT_TRUE(awaitTask(m_repository->saveStaffMember(spaced, member, std::nullopt)));
    EXPECT_EQ(user(member).name, QStringLiteral("Ayşe Kaya"));
}

TEST_F(StaffRepositoryTest, ApproverLookupComparesEveryActiveMemberAndNeedsThePermission)
{
    const QString managerRole = addRole(QStringLiteral("Yönetici"), {Permission::ticketMerge});
    const QString waiterRole = addRole(QStringLiteral("Garson"), {Permission::ticketOpen});
    const QString manager = addUser(QStringLiteral("Mert"), managerRole); // every fixture user has 1234
    // Without a chosen member the PIN is compared with the active staff; with one, only that
    // member's PIN is considered.
    auto find = [this](const QString& pin, std::optional<QString> only) {
        return awaitTask(m_repository->findApproverByPin(pin, Permission::ticketMerge, std::move(only)));
    };

    ApproverMatch match = find(QStringLiteral("1234"), std::nullopt);
    ASSERT_TRUE(match.user.has_value());
    EXPECT_EQ(match.user->id, manager);
    // A PIN that nobody has gives neither a user nor the ambiguous flag, so callers can tell no
    // match from several matches.
    match = find(QStringLiteral("0000"), std::nullopt);
    EXPECT_FALSE(match.ambiguous || match.user);

    // Shared with a waiter: ambiguous, although only the manager holds the permission.
    const QString waiter = addUser(QStringLiteral("Gül"), waiterRole);
    addUser(QStringLiteral("Eski"), managerRole, 0, false); // inactive: never a candidate
    // Mert and Gül now share 1234. The match is judged before the permission is applied; filtering
    // by ticketMerge first would leave Mert alone and approve in his name a PIN that Gül may have
    // typed.
    match = find(QStringLiteral("1234"), std::nullopt);
    EXPECT_TRUE(match.ambiguous);
    EXPECT_FALSE(match.user);

    // A chosen member: only their PIN counts, and only when they hold the permission.
    match = find(QStringLiteral("1234"), manager);
    EXPECT_FALSE(match.ambiguous);
    ASSERT_TRUE(match.user.has_value());
    EXPECT_EQ(match.user->id, manager);
    // Gül's PIN is right but her role lacks ticketMerge, so the result is empty. It is not
    // ambiguous either, since choosing a member leaves one candidate.
    match = find(QStringLiteral("1234"), waiter);
    EXPECT_FALSE(match.ambiguous || match.user);
}

TEST_F(StaffRepositoryTest, TheActiveMemberFollowsRoleGrantsOverridesAndDeactivation)
{
    const QString role = addRole(QStringLiteral("Kasiyer"), {Permission::paymentTake});
    const QString id = addUser(QStringLiteral("Ayşe"), role);
    QObject receiver;
    // The two levels mean different things: an empty outer value says that no callback has come
    // yet, and an empty inner value says that the member no longer has a session.
    std::optional<std::optional<StaffSession>> last;
    m_repository->watchActiveMember(id, &receiver, [&](const std::optional<StaffSession>& s) { last = s; });
    ASSERT_TRUE(
        waitUntil([&] { return last && *last && (*last)->permissions.has(Permission::paymentTake); }));

    ASSERT_TRUE(awaitTask(
        m_repository->saveRole(role, QStringLiteral("Kasiyer"), {Permission::reportView}, std::nullopt)));
    EXPECT_TRUE(waitUntil([&] { return (*last)->permissions.has(Permission::reportView); }));
    // Checked without another wait: the save swaps both grants at once, so the session that first
    // shows reportView must already lack paymentTake. Sending the two changes separately would
    // make this line fail.
    EXPECT_FALSE((*last)->permissions.has(Permission::paymentTake));

    // The role still grants report.view, so losing it shows that the watch also reacts to the
    // override table and lets a deny win over the role.
    addOverride(id, QStringLiteral("report.view"), false, QStringLiteral("001800000000000-00000-dev"));
    EXPECT_TRUE(waitUntil([&] { return !(*last)->permissions.has(Permission::reportView); }));

    UsersCompanion off;
    off.isActive = false;
    awaitTask(m_writer->recordUpsert(m_database->users(), off, id));
    // Deactivation is reported as a callback with an empty session, so the outer value stays set
    // while the inner one becomes empty.
    EXPECT_TRUE(waitUntil([&] { return !last->has_value(); }));
}
