/*
 * Checks which tiles the settings page shows to whom, how its grid divides the width, and which
 * device rows ask for approval first. Permission rules and grid arithmetic are tested as plain
 * functions and then compared with a real screen, so the two cannot drift apart. The tests build
 * the screen on demand, because some sign a user in beforehand and one changes the user while the
 * page is open.
 */
#include "backoffice/ui/SettingsHubScreen.h"

#include "backoffice/PermissionSet.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QRegularExpression>

namespace {

// Keeps the order of the entries, so comparing the result with the visible tiles checks their
// sequence as well.
QStringList keysOf(const QList<SettingsHubEntry>& entries)
{
    QStringList keys;
    for (const SettingsHubEntry& entry : entries)
        keys.append(entry.key);
    return keys;
}

class SettingsHubScreenTest : public ::testing::Test
{
protected:
    SettingsHubScreen* show()
    {
        auto* screen = new SettingsHubScreen(SettingsHubServices::from(m_scope.container()), &m_window);
        // The window has no layout for the screen, so its size is set by hand; settling then lets
        // the tiles take their places before anything is measured.
        screen->resize(m_window.size());
        screen->show();
        UiTestWindow::settle();
        return screen;
    }
    QStringList visibleTiles(const QWidget* screen)
    {
        UiTestWindow::settle();
        QStringList keys;
        for (QWidget* tile :
             screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^settings-tile-")))) {
            // findChildren returns hidden tiles too, so those the user may not see are dropped
            // here. The 14 characters cut off are the prefix "settings-tile-", which turns
            // "settings-tile-app" into "app".
            if (tile->isVisible())
                keys.append(tile->objectName().mid(14));
        }
        return keys;
    }

    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(SettingsHubScreenTest, TilesFollowTheSignedInUsersPermissions)
{
    // This session is built by hand and never signed in, which tests the filter without a screen.
    // The "app" entry needs no permission: it also appears below while nobody is signed in.
    StaffSession printersOnly;
    printersOnly.permissions = PermissionSet({permissionKey(Permission::adminPrinters)}, {});
    EXPECT_EQ(keysOf(visibleSettingsHubEntries(printersOnly)),
              (QStringList{QStringLiteral("printers"), QStringLiteral("print-routes"),
                           QStringLiteral("receipt-design"), QStringLiteral("app")}));

    SettingsHubScreen* screen = show();
    EXPECT_EQ(visibleTiles(screen), QStringList{QStringLiteral("app")});
    // The screen built before the sign-in is kept throughout, so its tiles have to follow the
    // session live.
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    EXPECT_EQ(visibleTiles(screen), keysOf(settingsHubEntries()));
    m_scope.session().clearSession();
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    EXPECT_EQ(visibleTiles(screen), QStringList{QStringLiteral("app")});
    // The device rows are there for everyone who reaches the page.
    for (const char* row : {"settings-backup", "settings-logs", "settings-design"})
        EXPECT_TRUE(findVisible(screen, QString::fromLatin1(row))) << row;
}

TEST_F(SettingsHubScreenTest, TheGridHasOneToThreeColumnsOfAtLeast300)
{
    const struct
    {
        int width;
        int columns;
        int tileWidth;
    } cases[] = {{599, 1, 599}, {600, 2, 294}, {899, 2, 443}, {900, 3, 292}, {1400, 3, 458}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(settingsGridColumns(c.width), c.columns);
        EXPECT_EQ(settingsTileWidth(c.width), c.tileWidth);
    }
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    SettingsHubScreen* screen = show();
    auto* grid = screen->findChild<QWidget*>(QStringLiteral("settings-grid"));
    ASSERT_TRUE(grid);
    // Both functions get the width of the grid itself, which need not equal that of the window.
    // The tolerance of one pixel allows for the dropped remainder.
    EXPECT_EQ(screen->gridColumns(), settingsGridColumns(grid->width()));
    EXPECT_NEAR(screen->findChild<QWidget*>(QStringLiteral("settings-tile-app"))->width(),
                settingsTileWidth(grid->width()), 1);
}

TEST_F(SettingsHubScreenTest, BackupAsksForApprovalOfAUserWithoutTheSettingsPermission)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    show();
    clickKey(&m_window, QStringLiteral("settings-backup"));
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("approvalSheet")) != nullptr; }));
    // The panel must stay closed until approval; the PIN typed next is the manager's, while the
    // cashier remains the signed-in user.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("backupPanel")));
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    EXPECT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("backupPanel")) != nullptr; }));
}

TEST_F(SettingsHubScreenTest, ApplicationLogsOpenWithoutApproval)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    show();
    clickKey(&m_window, QStringLiteral("settings-logs"));
    // The viewer is looked for right after the click, without the wait for an approval sheet that
    // the backup row needs.
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("logViewer")));
}
