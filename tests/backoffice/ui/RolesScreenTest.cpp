/*
 * Drives the role list and its editor through widgets found by object name, then checks what the
 * window shows and what the database holds. The fixture puts one screen in a window over a seeded
 * scope and waits for its live queries, so a test starts with a filled list. A typical test opens
 * a row, clicks permission boxes and saves; the save ends either with the editor closed or with a
 * refusal to read. Changes made through the repository reach the rows later, so those checks poll
 * instead of reading once.
 */
#include "backoffice/ui/RolesScreen.h"

#include "ListScreenProbe.h"
#include "backoffice/StaffRepository.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class RolesScreenTest : public ::testing::Test
{
protected:
    RolesScreenTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen = new RolesScreen(StaffServices::from(m_scope.container()), &m_window, m_timers.factory());
        layout->addWidget(m_screen);
        // An empty subtitle means the row is not there yet, and a bare "System role" means the
        // grant count is still missing. Waiting past both leaves "15 permissions · System role",
        // so no test starts on a half-filled row.
        EXPECT_TRUE(waitUntil([&] {
            const QString subtitle = shownSubtitle(&m_window, QStringLiteral("Kasiyer"));
            return !subtitle.isEmpty() && subtitle != QStringLiteral("System role");
        }));
    }

    StaffRepository& staff() { return m_scope.container().read(staffRepositoryProvider); }
    SettingsListRow* row(const QString& name) { return shownRow(&m_window, name); }
    // Reads the role from the database, past whatever the screen shows. The name must belong to a
    // role that is not deleted, because the result is dereferenced straight away.
    Role role(const QString& name)
    {
        return *awaitTask(m_scope.database().selectOne(
            m_scope.database().roles(), QStringLiteral("WHERE name = ? AND deleted_at IS NULL"), {name}));
    }
    void open(const QString& name)
    {
        // The row is checked first because mouseClick needs a real widget. A failed ASSERT ends
        // this helper, not the test that called it.
        ASSERT_TRUE(row(name)) << name.toStdString();
        QTest::mouseClick(row(name), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    }
    QCheckBox* box(const QString& key) { return findVisible<QCheckBox>(&m_window, key); }
    // Gives the three-state value of a group box: checked, partially checked or unchecked. The
    // editor has to be open, since the box is used without a null check.
    Qt::CheckState group(const char* key)
    {
        return box(QStringLiteral("permission-group-") + QLatin1String(key))->checkState();
    }
    void click(const QString& key)
    {
        QCheckBox* target = box(key);
        ASSERT_TRUE(target) << key.toStdString();
        // click() toggles the box without mouse coordinates, so its position in the editor does
        // not matter.
        target->click();
    }
    bool save()
    {
        clickKey(&m_window, QStringLiteral("appDialogPrimary"));
        // The wait ends on either outcome, and the second editorOpen() tells them apart. With
        // "This field is required" on show the wait succeeds but the editor is still open, so the
        // result is false; a timeout gives false too.
        return waitUntil([&] { return !editorOpen() || !refusal().isEmpty(); }) && !editorOpen();
    }
    QString refusal()
    {
        // The message for the whole form wins over the one under the name field. An empty result
        // means that neither is shown.
        const QString form = visibleText(&m_window, QStringLiteral("formError"));
        return form.isEmpty() ? visibleText(&m_window, QStringLiteral("role-name-error")) : form;
    }
    bool editorOpen() { return findVisible(&m_window, QStringLiteral("roleEditor")) != nullptr; }
    QString notice() { return shownNotice(&m_window); }
    // Every grant row ever written, deleted ones included, with how many are deleted.
    std::pair<qint64, qint64> grantRows()
    {
        return {m_scope.count(QStringLiteral("SELECT COUNT(*) FROM role_permissions")),
                m_scope.count(
                    QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NOT NULL"))};
    }

    // Members are destroyed in reverse order, so the window goes first and takes the screen, its
    // child, with it. The timers and the scope the screen was built from must outlive it, so keep
    // them declared above the window.
    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    RolesScreen* m_screen;
};

} // namespace

TEST_F(RolesScreenTest, RowsCountGrantsAndMarkSystemRolesWhichHaveNoDeleteButton)
{
    EXPECT_EQ(shownSubtitle(&m_window, QStringLiteral("Kasiyer")),
              QStringLiteral("15 permissions · System role"));
    // findChild also returns hidden widgets, so a null here means the button does not exist, not
    // that it is merely invisible.
    EXPECT_FALSE(row(QStringLiteral("Kasiyer"))->findChild<QWidget*>(QStringLiteral("deleteButton")));
    // The expected subtitle doubles as the role's name, so one string both finds the row and
    // checks its text. The two cases cover the empty list and the singular form.
    for (const auto& [permissions, shown] : {std::pair{QList<Permission>{}, "No permissions"},
                                             std::pair{QList{Permission::reportView}, "1 permission"}}) {
        ASSERT_TRUE(
            awaitTask(staff().saveRole(std::nullopt, QString::fromUtf8(shown), permissions, std::nullopt)));
        // The role and its count arrive by two live queries.
        EXPECT_TRUE(waitUntil([&] {
            return row(QString::fromUtf8(shown)) &&
                   row(QString::fromUtf8(shown))->subtitle() == QString::fromUtf8(shown);
        })) << shown;
        EXPECT_TRUE(row(QString::fromUtf8(shown))->findChild<QWidget*>(QStringLiteral("deleteButton")));
    }
}

TEST_F(RolesScreenTest, GroupBoxesFollowTheirRowsAndAnUnchangedSaveWritesNoGrant)
{
    open(QStringLiteral("Yönetici"));
    // The manager role starts with all six groups fully ticked, which the steps below rely on.
    for (const char* key : {"ticket", "items", "payment", "customers", "reports", "admin"})
        EXPECT_EQ(group(key), Qt::Checked) << key;
    click(QStringLiteral("permission-payment.refund"));
    EXPECT_EQ(group("payment"), Qt::PartiallyChecked);
    // Clicking a partially ticked group clears it instead of filling it; the next click ticks the
    // whole group. The two clicks therefore also restore the refund permission and bring the form
    // back to its stored state.
    click(QStringLiteral("permission-group-payment"));
    EXPECT_EQ(group("payment"), Qt::Unchecked);
    EXPECT_FALSE(box(QStringLiteral("permission-payment.take"))->isChecked());
    click(QStringLiteral("permission-group-payment"));
    EXPECT_EQ(group("payment"), Qt::Checked);
    EXPECT_TRUE(box(QStringLiteral("permission-payment.refund"))->isChecked());

    // Deleted rows are part of the pair, so a save that dropped the grants and wrote the same ones
    // again would show up here even though the number of live grants stayed the same.
    const auto before = grantRows();
    ASSERT_TRUE(save()) << refusal().toStdString();
    EXPECT_EQ(notice(), QStringLiteral("Saved"));
    EXPECT_EQ(grantRows(), before);
    EXPECT_EQ(shownSubtitle(&m_window, QStringLiteral("Yönetici")),
              QStringLiteral("31 permissions · System role"));
}

TEST_F(RolesScreenTest, ANewRoleNeedsANameAndSavesTheTickedGroup)
{
    clickKey(&m_window, QStringLiteral("listAddButton"));
    ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    EXPECT_EQ(group("reports"), Qt::Unchecked);
    // The name is still empty, so the save is refused and the same editor stays open for the steps
    // below.
    EXPECT_FALSE(save());
    EXPECT_EQ(refusal(), QStringLiteral("This field is required"));
    // The spaces around the name must be gone after the save, because the row is then looked up as
    // "Sef".
    QTest::keyClicks(findVisible<QLineEdit>(&m_window, QStringLiteral("role-name")), QStringLiteral(" Sef "));
    click(QStringLiteral("permission-group-reports"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return shownSubtitle(&m_window, QStringLiteral("Sef")) == QStringLiteral("2 permissions"); }));
    // Lists compare in order, so this fixes the sequence of the two grants as well as their
    // presence.
    EXPECT_EQ(awaitTask(staff().rolePermissions(role(QStringLiteral("Sef")).id)),
              (QList{Permission::reportView, Permission::reportViewAll}));
}

TEST_F(RolesScreenTest, SavingARoleRefreshesTheSessionAndTheLastAdminGrantStays)
{
    // The signed-in cashier holds the very role that is edited, so the session has to pick up the
    // new grant without another sign-in.
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    open(QStringLiteral("Kasiyer"));
    click(QStringLiteral("permission-admin.users"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    EXPECT_TRUE(m_scope.session().hasPermission(Permission::adminUsers));
    // Editing a system role must leave its key in place.
    EXPECT_EQ(role(QStringLiteral("Kasiyer")).systemKey, std::optional<QString>(QStringLiteral("cashier")));

    // Taken from the cashiers again, and then from the managers too, nobody would be left.
    open(QStringLiteral("Kasiyer"));
    click(QStringLiteral("permission-admin.users"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    EXPECT_FALSE(m_scope.session().hasPermission(Permission::adminUsers));
    const auto before = grantRows();
    open(QStringLiteral("Yönetici"));
    // The group starts fully ticked, so one click takes all its permissions from the managers,
    // admin.users among them. As the cashiers no longer have it either, the save must be refused
    // and the grant rows left as they were.
    click(QStringLiteral("permission-group-admin"));
    EXPECT_FALSE(save());
    EXPECT_TRUE(refusal().startsWith(QStringLiteral("No active staff member would be left")));
    EXPECT_EQ(grantRows(), before);
}

TEST_F(RolesScreenTest, ARoleHeldByAnInactiveMemberIsKeptAndAnUnheldOneIsDeleted)
{
    // The id is kept because role() skips deleted roles and could not find this one for the last
    // check.
    const QString trainee = *awaitTask(
        staff().saveRole(std::nullopt, QStringLiteral("Stajyer"), {Permission::ticketOpen}, std::nullopt));
    UsersCompanion member;
    member.name = QStringLiteral("Deniz");
    member.roleId = trainee;
    // An inactive member still counts as holding the role, so the first delete below is refused.
    member.isActive = false;
    ASSERT_TRUE(awaitTask(staff().saveStaffMember(member, std::nullopt, QStringLiteral("3141"))));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Stajyer")) != nullptr; }));

    deleteShownRow(&m_window, QStringLiteral("Stajyer"));
    EXPECT_TRUE(waitUntil([&] {
        return notice() ==
               QStringLiteral("Staff members are assigned to this role; change their role first.");
    }));
    EXPECT_TRUE(row(QStringLiteral("Stajyer")));

    // With its one holder removed, the role can be deleted by the same action that failed before.
    ASSERT_TRUE(awaitTask(staff().removeStaffMember(m_scope.user(QStringLiteral("Deniz")).id)));
    deleteShownRow(&m_window, QStringLiteral("Stajyer"));
    EXPECT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Deleted"); }));
    EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Stajyer")) == nullptr; }));
    // Deleting the role has to mark its grants as deleted too; none may stay live under its id.
    EXPECT_EQ(
        awaitTask(m_scope.database().queryValue(
                      QStringLiteral(
                          "SELECT COUNT(*) FROM role_permissions WHERE deleted_at IS NULL AND role_id = ?"),
                      {trainee}))
            .toInteger(),
        0);
}
