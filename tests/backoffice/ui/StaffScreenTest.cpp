/*
 * Works through the staff list and its editor: adding, editing, deactivating and deleting members,
 * with the checks that can refuse each step. Input goes through key presses and clicks on named
 * widgets, and results are read from the row texts, the refusal or notice shown, and the stored
 * user. Some tests change the data through the repository while the editor is open, which stands
 * for another device. Others sign a member in first, because saving or deleting then also depends
 * on the session or affects it.
 */
#include "backoffice/ui/StaffScreen.h"

#include "ListScreenProbe.h"
#include "backoffice/StaffRepository.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SearchField.h"
#include "support/ManualTimers.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class StaffScreenTest : public ::testing::Test
{
protected:
    StaffScreenTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen = new StaffScreen(StaffServices::from(m_scope.container()), &m_window, m_timers.factory());
        layout->addWidget(m_screen);
        // Waits for the row alone, not for its role name, so a test that reads a subtitle has to
        // wait for that itself.
        EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Ayşe Kasiyer")) != nullptr; }));
    }

    StaffRepository& staff() { return m_scope.container().read(staffRepositoryProvider); }
    SettingsListRow* row(const QString& name) { return shownRow(&m_window, name); }
    void open(const QString& name)
    {
        ASSERT_TRUE(row(name)) << name.toStdString();
        QTest::mouseClick(row(name), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    }
    void openNew()
    {
        clickKey(&m_window, QStringLiteral("listAddButton"));
        ASSERT_TRUE(waitUntil([&] { return editorOpen(); }));
    }
    QLineEdit* input(const QString& key) { return findVisible<QLineEdit>(&m_window, key); }
    void type(const QString& key, const QString& text)
    {
        QLineEdit* field = input(key);
        ASSERT_TRUE(field) << key.toStdString();
        // Clears what an earlier step left, so the text replaces the old value instead of adding
        // to it. Key events are used so that the field's own limits on input apply, as they do for
        // a user.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void pick(const QString& key, const QString& text)
    {
        auto* combo = findVisible<QComboBox>(&m_window, key);
        ASSERT_TRUE(combo);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal that marks a user's choice
        // is sent by hand.
        emit combo->activated(index);
    }
    // Presses Save and waits until the panel has closed or shows a refusal.
    bool save()
    {
        clickKey(&m_window, QStringLiteral("appDialogPrimary"));
        // Success means the editor has closed. If a refusal ended the wait, or nothing happened in
        // time, the editor is still open and the result is false.
        return waitUntil([&] { return !editorOpen() || !refusal().isEmpty(); }) && !editorOpen();
    }
    QString refusal()
    {
        // The order decides which message is returned when several are shown: the form's own
        // first, then name, PIN and role. A test that needs one particular field's message reads
        // that field directly.
        for (const char* key : {"formError", "staff-name-error", "staff-pin-error", "staff-role-error"}) {
            const QString text = visibleText(&m_window, QString::fromLatin1(key));
            if (!text.isEmpty())
                return text;
        }
        return {};
    }
    bool editorOpen() { return findVisible(&m_window, QStringLiteral("staffEditor")) != nullptr; }
    QString notice() { return shownNotice(&m_window); }
    void deleteRow(const QString& name) { deleteShownRow(&m_window, name); }
    // Asks the repository to verify the PIN instead of looking at the stored value, so the check
    // does not depend on how PINs are kept.
    bool pinOf(const QString& name, const QString& pin)
    {
        return awaitTask(staff().verifyUserPin(m_scope.user(name), pin));
    }

    // The window is destroyed before the scope and the timers because it is declared after them.
    // The screen belongs to the window and uses both, so this order has to stay.
    ManualTimers m_timers;
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    StaffScreen* m_screen;
};

} // namespace

TEST_F(StaffScreenTest, RowsShowRoleAndOwnLanguageAndFollowChangesLive)
{
    EXPECT_TRUE(waitUntil([&] {
        return shownSubtitle(&m_window, QStringLiteral("Ayşe Kasiyer")) == QStringLiteral("Kasiyer");
    }));
    // Without a language of their own a member's row shows the role alone. A stored "en" adds
    // English, while "de" is shown as Türkçe.
    for (const auto& [locale, shown] :
         {std::pair{"en", "Kasiyer · English"}, std::pair{"de", "Kasiyer · Türkçe"}}) {
        UsersCompanion changes;
        changes.locale = QString::fromLatin1(locale);
        // Passing an id updates that member, and passing no PIN leaves the current one alone.
        ASSERT_TRUE(awaitTask(
            staff().saveStaffMember(changes, m_scope.user(QStringLiteral("Ayşe Kasiyer")).id, std::nullopt)));
        EXPECT_TRUE(waitUntil([&] {
            return shownSubtitle(&m_window, QStringLiteral("Ayşe Kasiyer")) == QString::fromUtf8(shown);
        })) << locale;
    }
    // The search reads the role name too.
    QLineEdit* search = m_screen->listPage()->searchField()->input();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("garson"));
    // The search waits on a timer from the test's factory, so it is fired here by hand instead of
    // waiting out the delay.
    m_timers.firePending();
    EXPECT_TRUE(waitUntil([&] {
        return row(QStringLiteral("Ayşe Kasiyer")) == nullptr &&
               row(QStringLiteral("Mehmet Garson")) != nullptr;
    }));
}

TEST_F(StaffScreenTest, ANewMemberIsCheckedFieldByFieldAndSavedWithAnUnsharedPin)
{
    const qint64 before = m_scope.count(QStringLiteral("SELECT COUNT(*) FROM users"));
    openNew();
    // A new member starts with the waiter role already chosen, so the first save below complains
    // about name and PIN but not about the role.
    EXPECT_EQ(findVisible<QComboBox>(&m_window, QStringLiteral("staff-role"))->currentText(),
              QStringLiteral("Garson"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("staff-pin-hint")), QStringLiteral("4–6 digits"));
    // Both fields are wrong at once, and both messages must appear after a single save.
    EXPECT_FALSE(save());
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("staff-name-error")),
              QStringLiteral("This field is required"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("staff-pin-error")),
              QStringLiteral("PIN must be 4–6 digits"));

    // Letters are not taken and a seventh digit is not either.
    type(QStringLiteral("staff-pin"), QStringLiteral("12a34567"));
    EXPECT_EQ(input(QStringLiteral("staff-pin"))->text(), QStringLiteral("123456"));

    struct Case
    {
        QString name;
        QString pin;
        const char* refusal;
    };
    // Each case breaks one rule and keeps the other field valid: a PIN one digit short, a name one
    // character over 100, a name of nothing but spaces, and the PIN that belongs to Ayşe Kasiyer.
    const Case refused[] = {
        {QStringLiteral("Can"), QStringLiteral("123"), "PIN must be 4–6 digits"},
        {QString(101, QLatin1Char('x')), QStringLiteral("2468"), "At most 100 characters"},
        {QStringLiteral("   "), QStringLiteral("2468"), "This field is required"},
        {QStringLiteral("Can"), QStringLiteral("9517"),
         "Another staff member already has this PIN; choose another one."},
    };
    // A refused save leaves the editor open, so the cases run in one editor, with both fields
    // typed afresh each time.
    for (const Case& each : refused) {
        type(QStringLiteral("staff-name"), each.name);
        type(QStringLiteral("staff-pin"), each.pin);
        EXPECT_FALSE(save()) << each.refusal;
        EXPECT_EQ(refusal(), QString::fromUtf8(each.refusal));
    }
    // None of the refused saves may have added a user.
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM users")), before);

    // The outer spaces must affect neither the initials, which are CK, nor the saved name, which
    // is looked up below as "Can Komi".
    type(QStringLiteral("staff-name"), QStringLiteral(" Can Komi "));
    EXPECT_EQ(findVisible<InitialsAvatar>(&m_window, QStringLiteral("staff-avatar"))->initials(),
              QStringLiteral("CK"));
    type(QStringLiteral("staff-pin"), QStringLiteral("2468"));
    pick(QStringLiteral("staff-role"), QStringLiteral("Kasiyer"));
    pick(QStringLiteral("staff-locale"), QStringLiteral("English"));
    clickKey(&m_window, QStringLiteral("swatch-#DC2626"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    EXPECT_EQ(notice(), QStringLiteral("Saved"));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Can Komi")) != nullptr; }));
    EXPECT_EQ(shownSubtitle(&m_window, QStringLiteral("Can Komi")), QStringLiteral("Kasiyer · English"));
    const User saved = m_scope.user(QStringLiteral("Can Komi"));
    EXPECT_EQ(saved.avatarColor, std::optional<QString>(QStringLiteral("#DC2626")));
    // Neither the active flag nor the sort order was touched in the editor, so these are the
    // values a new member gets by default.
    EXPECT_TRUE(saved.isActive);
    EXPECT_EQ(saved.sortOrder, 0);
    EXPECT_TRUE(pinOf(QStringLiteral("Can Komi"), QStringLiteral("2468")));
}

TEST_F(StaffScreenTest, AnEditKeepsThePinWhenLeftEmptyAndReplacesItWhenTyped)
{
    open(QStringLiteral("Mehmet Garson"));
    // The field starts empty although the member has a PIN, and the hint tells the user what
    // leaving it empty means.
    EXPECT_TRUE(input(QStringLiteral("staff-pin"))->text().isEmpty());
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("staff-pin-hint")),
              QStringLiteral("Leave empty to keep the current PIN"));
    type(QStringLiteral("staff-name"), QStringLiteral("Mehmet Usta"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Mehmet Usta")) != nullptr; }));
    // The name was changed and the PIN field left alone, so the old PIN must still be accepted.
    EXPECT_TRUE(pinOf(QStringLiteral("Mehmet Usta"), QStringLiteral("7485")));

    open(QStringLiteral("Mehmet Usta"));
    type(QStringLiteral("staff-pin"), QStringLiteral("1357"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    EXPECT_TRUE(pinOf(QStringLiteral("Mehmet Usta"), QStringLiteral("1357")));
    // The new PIN replaces the old one; the two must not both be valid.
    EXPECT_FALSE(pinOf(QStringLiteral("Mehmet Usta"), QStringLiteral("7485")));
}

TEST_F(StaffScreenTest, AMemberOrRoleDeletedOnAnotherDeviceWhileTheEditorIsOpenIsNotWrittenBack)
{
    open(QStringLiteral("Mehmet Garson"));
    type(QStringLiteral("staff-name"), QStringLiteral("Mehmet Usta"));
    // The member is removed behind the open editor, which still holds the old record and the newly
    // typed name.
    ASSERT_TRUE(awaitTask(staff().removeStaffMember(m_scope.user(QStringLiteral("Mehmet Garson")).id)));
    EXPECT_FALSE(save());
    EXPECT_EQ(refusal(), QStringLiteral("This record was deleted on another device."));
    // The query does not filter out deleted rows, so it also shows that the removed record was not
    // renamed.
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = 'Mehmet Usta'")), 0);
    // The editor stays open after a refusal. It must be closed before openNew(), whose wait would
    // otherwise be met by this old editor.
    clickKey(&m_window, QStringLiteral("appDialogClose"));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));

    // Created before the editor opens, so that the role can be picked from its list.
    const QString trainee = *awaitTask(
        staff().saveRole(std::nullopt, QStringLiteral("Stajyer"), {Permission::ticketOpen}, std::nullopt));
    openNew();
    type(QStringLiteral("staff-name"), QStringLiteral("Deniz"));
    type(QStringLiteral("staff-pin"), QStringLiteral("3141"));
    pick(QStringLiteral("staff-role"), QStringLiteral("Stajyer"));
    // No stored member holds the role yet, so deleting it succeeds even though the open form has
    // it selected.
    ASSERT_TRUE(awaitTask(staff().deleteRole(trainee)));
    EXPECT_FALSE(save());
    // Here the message belongs to the role field, since the user can put it right by choosing
    // another role.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("staff-role-error")),
              QStringLiteral("The chosen role was deleted on another device; choose another role."));
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = 'Deniz'")), 0);
}

TEST_F(StaffScreenTest, TheLastAdministratorCannotBeDeactivatedOrDeletedAndNobodyDeletesThemselves)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    open(QStringLiteral("Yönetici"));
    // Turns the active switch off for the one member who can manage staff and roles.
    clickKey(&m_window, QStringLiteral("staff-active"));
    EXPECT_FALSE(save());
    EXPECT_EQ(refusal(),
              QStringLiteral("No active staff member would be left who can manage staff and roles; "
                             "give this permission to someone else first."));
    EXPECT_TRUE(m_scope.user(QStringLiteral("Yönetici")).isActive);
    // The refused save must not have ended the administrator's own session.
    ASSERT_TRUE(m_scope.session().session());
    clickKey(&m_window, QStringLiteral("appDialogClose"));
    ASSERT_TRUE(waitUntil([&] { return !editorOpen(); }));

    deleteRow(QStringLiteral("Yönetici"));
    // This row is both the user's own and the last administrator's. The notice shows that the rule
    // against deleting yourself answers first.
    EXPECT_TRUE(waitUntil([&] { return notice() == QStringLiteral("You are not allowed to do this"); }));
    // Deleting somebody else works in the same session, so the refusal above was about the row and
    // not about the user's rights.
    deleteRow(QStringLiteral("Zeynep Garson"));
    EXPECT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Deleted"); }));
    EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("Zeynep Garson")) == nullptr; }));

    // Signed in as somebody else, the administrator's row is still refused.
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    deleteRow(QStringLiteral("Yönetici"));
    // The rule about one's own row no longer applies, which leaves the rule about the last
    // administrator to refuse the delete.
    EXPECT_TRUE(waitUntil([&] { return notice().startsWith(QStringLiteral("No active staff member")); }));
    EXPECT_TRUE(row(QStringLiteral("Yönetici")));
}

TEST_F(StaffScreenTest, SavingTheSignedInMemberAppliesTheirChangesToTheSessionAtOnce)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    open(QStringLiteral("Ayşe Kasiyer"));
    pick(QStringLiteral("staff-locale"), QStringLiteral("English"));
    pick(QStringLiteral("staff-role"), QStringLiteral("Garson"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    ASSERT_TRUE(m_scope.session().session());
    EXPECT_EQ(m_scope.session().session()->user.locale, std::optional<QString>(QStringLiteral("en")));
    // The waiter role does not include taking payments, so the session must lose that permission
    // without a new sign-in.
    EXPECT_FALSE(m_scope.session().hasPermission(Permission::paymentTake));

    open(QStringLiteral("Ayşe Kasiyer"));
    clickKey(&m_window, QStringLiteral("staff-active"));
    ASSERT_TRUE(save()) << refusal().toStdString();
    // Deactivating the signed-in member ends their session. The save is allowed because the
    // administrator is still active.
    EXPECT_FALSE(m_scope.session().session());
}
