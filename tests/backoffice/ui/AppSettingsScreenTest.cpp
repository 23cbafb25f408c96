/*
 * Runs the app settings screen in a test window and checks its effects in the stored preferences,
 * the device settings and the file system. Services come from a seeded scope, whose desktop
 * platform is replaced so that autostart files land in a temporary folder. Each test signs in the
 * user it needs, opens the screen with show and then clicks widgets by key. Actions that may ask
 * for confirmation go through clickAndWait, which returns after the screen reports the action as
 * finished.
 */
#include "backoffice/ui/AppSettingsScreen.h"

#include "shell/BackupService.h"
#include "shell/DesktopPlatform.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/device/ConnectionModeNotifier.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class AppSettingsScreenTest : public ::testing::Test
{
protected:
    // The override has to be in place before show collects the services from the container. Its
    // path lies inside m_home, so no test writes to the real autostart folder.
    void SetUp() override
    {
        m_scope.container().overrideWith(
            desktopPlatformProvider, std::make_shared<DesktopPlatform>(
                                         nullptr, QDir(m_home.path()).filePath(QStringLiteral("autostart")),
                                         QStringLiteral("/opt/brevano/brevano")));
    }
    // The window is the screen's parent and owns it. There is no layout, so the screen is sized by
    // hand, and pending events are processed before any test looks for widgets.
    AppSettingsScreen* show()
    {
        auto* screen = new AppSettingsScreen(AppSettingsServices::from(m_scope.container()), &m_window);
        screen->resize(m_window.size());
        screen->show();
        UiTestWindow::settle();
        return screen;
    }
    // Clicks and waits for the guarded action to end.
    void clickAndWait(AppSettingsScreen* screen,
                      const QString& key,
                      const std::function<void()>& meanwhile = {})
    {
        bool finished = false;
        // Connected before the click, so an action that ends during the click itself is not
        // missed.
        QObject::connect(screen, &AppSettingsScreen::actionFinished, screen,
                         [&finished] { finished = true; });
        clickKey(&m_window, key);
        // Runs while the action is still open, which is the moment to answer a dialog it is
        // waiting on.
        if (meanwhile)
            meanwhile();
        ASSERT_TRUE(waitUntil([&finished] { return finished; }));
    }
    [[nodiscard]] qsizetype backups()
    {
        return m_scope.container().read(backupServiceProvider).listBackups().size();
    }

    QTemporaryDir m_home;
    SeededScope m_scope;
    // Declared last and so destroyed first: the screen inside goes away while the scope it takes
    // its services from still exists.
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(AppSettingsScreenTest, RestartingTheSetupWizardIsConfirmedAndMadeSafeByABackupFirst)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    AppSettingsScreen* screen = show();

    // Cancelling also ends the action, so the wait returns, but neither a backup nor a settings
    // change may follow.
    clickAndWait(screen, QStringLiteral("app-restart-setup"),
                 [this] { clickKey(&m_window, QStringLiteral("app-restart-setupCancel")); });
    EXPECT_TRUE(m_scope.container().read(deviceSettingsProvider).settings().setupCompleted);
    EXPECT_EQ(backups(), 0);

    clickAndWait(screen, QStringLiteral("app-restart-setup"),
                 [this] { clickKey(&m_window, QStringLiteral("app-restart-setup-confirm")); });
    // The cancelled run left none, so this single backup belongs to the confirmed one.
    EXPECT_EQ(backups(), 1);
    EXPECT_FALSE(m_scope.container().read(deviceSettingsProvider).settings().setupCompleted);
    // The stored preference is checked as well as the setting in memory, since only the former
    // lasts beyond this run.
    EXPECT_EQ(m_scope.prefs().boolValue(QStringLiteral("device.setupCompleted")), false);
}

TEST_F(AppSettingsScreenTest, RowsThatDependOnTheUserAndOnKioskMode)
{
    // A cashier is not offered the setup restart. The quit row is missing for another reason: it
    // appears only while kiosk mode is on.
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    show();
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("app-restart-setup")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("app-quit")));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("app-device-role")), QStringLiteral("—"));
    // No row in the branch yet: staff are asked.
    EXPECT_TRUE(waitUntil([this] {
        // The switch is looked up again on each poll and tested for null, as it may not be visible
        // yet.
        auto* toggle = findVisible<QAbstractButton>(&m_window, QStringLiteral("app-ask-opening-cash"));
        return toggle && toggle->isChecked();
    }));
}

TEST_F(AppSettingsScreenTest, KioskModeNeedsNoPinFromAHolderOfTheSettingsPermission)
{
    m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
    AppSettingsScreen* screen = show();
    // Nothing answers a dialog here, so if a PIN were asked for, the action would not finish and
    // the wait would fail.
    clickAndWait(screen, QStringLiteral("app-kiosk"));
    EXPECT_EQ(m_scope.prefs().boolValue(QStringLiteral("device.kiosk")), true);
    EXPECT_TRUE(findVisible<QAbstractButton>(&m_window, QStringLiteral("app-kiosk"))->isChecked());
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("app-quit")));

    // The same switch turns kiosk mode off again, also without a PIN, and the quit row goes with
    // it.
    clickAndWait(screen, QStringLiteral("app-kiosk"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("app-quit")));
}

TEST_F(AppSettingsScreenTest, AnAutostartThatFailsSaysSoAndTheSwitchStaysOff)
{
    // A file where the autostart folder should be.
    QFile blocker(QDir(m_home.path()).filePath(QStringLiteral("autostart")));
    // Opening for writing creates the file, and a plain file at that path keeps a folder from
    // being made there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    show();
    // The outcome is checked straight after the click, so this relies on the switch doing its work
    // within the click.
    clickKey(&m_window, QStringLiteral("app-autostart"));
    ASSERT_TRUE(SnackBar::current(&m_window));
    EXPECT_EQ(SnackBar::current(&m_window)->message(), QStringLiteral("Could not set up automatic start"));
    EXPECT_FALSE(findVisible<QAbstractButton>(&m_window, QStringLiteral("app-autostart"))->isChecked());
    // A failed attempt must leave no preference behind, or the stored choice would disagree with
    // the switch.
    EXPECT_FALSE(m_scope.prefs().contains(QStringLiteral("device.autostart")));

    // With the path free, a second click on the same open screen must succeed, so the failure has
    // left nothing stuck.
    QFile::remove(blocker.fileName());
    clickKey(&m_window, QStringLiteral("app-autostart"));
    EXPECT_TRUE(findVisible<QAbstractButton>(&m_window, QStringLiteral("app-autostart"))->isChecked());
    EXPECT_TRUE(QFile::exists(QDir(m_home.path()).filePath(QStringLiteral("autostart/brevano.desktop"))));
}

TEST_F(AppSettingsScreenTest, OnlyADeviceThatReachesAMainRegisterChoosesItsConnectionPathHere)
{
    // One screen stays open through all the cases, so its rows have to follow each change of mode.
    show();
    struct Case
    {
        std::optional<DeviceMode> mode;
        bool chooses;
    };
    // The case without a mode must come first: the loop can set a mode but does not remove one.
    for (const Case& c : {Case{std::nullopt, false}, Case{DeviceMode::hub, false},
                          Case{DeviceMode::waiter, true}, Case{DeviceMode::terminal, true}}) {
        SCOPED_TRACE(c.mode ? enumCode(*c.mode).toStdString() : std::string("none"));
        if (c.mode)
            m_scope.container().read(deviceSettingsProvider).setDeviceMode(*c.mode);
        UiTestWindow::settle();
        EXPECT_EQ(findVisible(&m_window, QStringLiteral("app-connection-path")) != nullptr, c.chooses);
        EXPECT_EQ(findVisible(&m_window, QStringLiteral("connection-mode-LAN")) != nullptr, c.chooses);
    }

    // Relies on the loop ending with the terminal mode, in which the connection choices are
    // visible.
    clickKey(&m_window, QStringLiteral("connection-mode-LAN"));
    EXPECT_EQ(m_scope.prefs().stringValue(QStringLiteral("connection.mode")), QStringLiteral("LAN"));
    // The preference holds the text LAN while the notifier reports lanOnly; both must change with
    // the one click.
    EXPECT_EQ(m_scope.container().read(connectionModeProvider).mode(), ConnectionMode::lanOnly);
    EXPECT_TRUE(findVisible<QAbstractButton>(&m_window, QStringLiteral("connection-mode-LAN"))->isChecked());
}
