/*
 * Takes the login screen from its staff tiles through PIN entry to a session, including the lock
 * after repeated wrong PINs and the message for an empty staff list. Tests show the screen first,
 * which waits for the live queries, then tap a member's tile and type into the PIN sheet. The
 * outcome is read from the error text or from the session in the scope. Time comes from the
 * scope's clock, so the lock runs out without real waiting.
 */
#include "backoffice/ui/StaffLoginScreen.h"

#include "shell/ui/EmptyState.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

class StaffLoginScreenTest : public ::testing::Test
{
protected:
    StaffLoginScreen* showLogin(QSize size = QSize(1280, 800))
    {
        m_window.resize(size);
        auto* screen = new StaffLoginScreen(StaffLoginServices::from(m_scope.container()), &m_window);
        screen->resize(size);
        screen->show();
        // The staff and the role names arrive by two live queries, in either order.
        EXPECT_TRUE(waitUntil([&] {
            const QList<QAbstractButton*> tiles = visibleTiles(screen);
            // Four is the number of active members in the seeded data. The size is tested first,
            // so tiles[0] is not read from an empty list.
            return tiles.size() == 4 && !visibleText(tiles[0], QStringLiteral("staffTileRole")).isEmpty();
        }));
        return screen;
    }
    static QList<QAbstractButton*> visibleTiles(const QWidget* screen)
    {
        UiTestWindow::settle();
        QList<QAbstractButton*> tiles;
        for (QAbstractButton* tile :
             screen->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^staff-")))) {
            // Tiles are named "staff-" plus the member's id, and findChildren would return hidden
            // ones as well.
            if (tile->isVisible())
                tiles.append(tile);
        }
        return tiles;
    }
    QString tileKey(const QString& name) { return QStringLiteral("staff-") + m_scope.user(name).id; }
    void typePin(const QString& pin) { typePinInto(&m_window, QStringLiteral("pinEntryView"), pin); }
    QString pinError() { return visibleText(&m_window, QStringLiteral("pinError")); }

    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(StaffLoginScreenTest, TilesForTheActiveStaffTwoToARowBelow600)
{
    StaffLoginScreen* screen = showLogin();
    const QList<QAbstractButton*> tiles = visibleTiles(screen);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->objectName(), tileKey(QStringLiteral("Yönetici")));
    EXPECT_EQ(tiles[0]->width(), 200);
    screen->resize(599, 800);
    QCoreApplication::processEvents();
    // Below 600 two tiles share the width that is left after 48 pixels of spacing: (599 - 48) / 2
    // = 275. From 600 on they are 200 wide again. The tiles found at the start are measured after
    // each resize, so the screen must lay out the same widgets anew.
    EXPECT_EQ(tiles[0]->width(), (599 - 48) / 2);
    screen->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(tiles[0]->width(), 200);
}

TEST_F(StaffLoginScreenTest, FiveWrongPinsLockTheMemberAndTheRightPinSignsInAfterThirtySeconds)
{
    showLogin();
    clickKey(&m_window, tileKey(QStringLiteral("Ayşe Kasiyer")));
    // Four wrong PINs give the plain error; the fifth brings the lock. Clearing the error after
    // each attempt matters, because otherwise the next wait would be satisfied by the old message.
    for (int i = 0; i < 4; ++i) {
        typePin(QStringLiteral("0000"));
        ASSERT_TRUE(waitUntil([&] { return pinError() == QStringLiteral("Wrong PIN"); }))
            << pinError().toStdString();
        QTest::keyClick(findVisible(&m_window, QStringLiteral("pinEntryView")),
                        Qt::Key_1); // clears the error
    }
    // Takes out the digit that was typed to clear the last error, before the fifth attempt.
    QTest::keyClick(findVisible(&m_window, QStringLiteral("pinEntryView")), Qt::Key_Backspace);
    typePin(QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil(
        [&] { return pinError() == QStringLiteral("Too many wrong attempts. Try again in 30 s."); }));
    // Of the 30 seconds 28.5 are left, shown rounded down as 28. The right PIN is refused as well
    // while the lock lasts.
    m_scope.clock().advance(1500);
    typePin(QStringLiteral("9517"));
    ASSERT_TRUE(waitUntil(
        [&] { return pinError() == QStringLiteral("Too many wrong attempts. Try again in 28 s."); }));
    // 1,500 and 28,500 milliseconds make exactly 30 seconds, at which point the PIN is accepted.
    // The attempt made during the lock has therefore not extended it.
    m_scope.clock().advance(28'500);
    typePin(QStringLiteral("9517"));
    ASSERT_TRUE(waitUntil([&] { return m_scope.session().session().has_value(); }));
    EXPECT_EQ(m_scope.session().session()->user.name, QStringLiteral("Ayşe Kasiyer"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("pinEntryView")));
    // One login is recorded; the refused attempts leave no entry under this action.
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'session.login'")),
              1);
}

TEST_F(StaffLoginScreenTest, CancelClosesTheSheetWithoutSigningIn)
{
    showLogin();
    clickKey(&m_window, tileKey(QStringLiteral("Mehmet Garson")));
    EXPECT_EQ(findVisible<QLabel>(&m_window, QStringLiteral("pinTitle"))->text(),
              QStringLiteral("Mehmet Garson"));
    clickKey(&m_window, QStringLiteral("pinCancel"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("pinEntryView")));
    // Closing the sheet is not enough: no session may have been started either.
    EXPECT_FALSE(m_scope.session().session().has_value());
}

TEST_F(StaffLoginScreenTest, ADeactivatedMembersTileLeavesAndAnEmptyListSaysSo)
{
    StaffLoginScreen* screen = showLogin();
    UsersCompanion off;
    // Only isActive is set, so the same change can be applied to all four members.
    off.isActive = false;
    for (const char* name : {"Yönetici", "Ayşe Kasiyer", "Mehmet Garson", "Zeynep Garson"}) {
        const QString id = m_scope.user(QString::fromUtf8(name)).id;
        // Written through the write context because saving in the staff editor refuses to
        // deactivate the last administrator, and this test needs a list with nobody left.
        awaitTask(
            m_scope.container().read(writeContextProvider).recordUpsert(m_scope.database().users(), off, id));
    }
    ASSERT_TRUE(waitUntil([&] { return findVisible(screen, QStringLiteral("login-no-users")) != nullptr; }));
    auto* empty = findVisible<EmptyState>(screen, QStringLiteral("login-no-users"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), QStringLiteral("No active staff found"));
}
