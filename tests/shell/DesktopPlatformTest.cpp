/*
 * Checks how the app ties into the desktop: its autostart entry, the quoting in that entry, the
 * folder it goes to, and kiosk mode. Most tests drive KioskSettingsNotifier, which passes each
 * change to a DesktopPlatform and records it in Preferences, then compare the disk or the window
 * with the stored value. All paths lie in one temporary folder, so the user's own autostart folder
 * stays untouched.
 */
#include "shell/DesktopPlatform.h"

#include "core/config/Preferences.h"
#include "plugins/WidgetWindowManagement.h"
#include "shell/KioskSettingsNotifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class DesktopPlatformTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString autostartFolder() const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("autostart"));
    }
    // The window may be null because the autostart tests never touch it. Each call builds a new
    // platform, so only the window management passed in carries state from one to the next.
    std::shared_ptr<const DesktopPlatform> platform(
        WindowManagement* window = nullptr,
        const QString& program = QStringLiteral("/opt/brevano/brevano"))
    {
        return std::make_shared<DesktopPlatform>(window, autostartFolder(), program);
    }

    // Must stay declared before m_prefs, whose initializer takes its path from this folder.
    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
};

} // namespace

TEST_F(DesktopPlatformTest, StartingWithTheSessionWritesAndRemovesTheAutostartEntry)
{
    KioskSettingsNotifier settings(m_prefs, platform());
    const QString entry = QDir(autostartFolder()).filePath(QStringLiteral("brevano.desktop"));

    ASSERT_TRUE(settings.updateAutostart(true));
    EXPECT_TRUE(settings.settings().autostart);
    EXPECT_EQ(m_prefs->boolValue(KioskSettings::autostartKey), true);
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/brevano/brevano\"")));
    written.close();

    ASSERT_TRUE(settings.updateAutostart(false));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(m_prefs->boolValue(KioskSettings::autostartKey), false);
    // Removing what is already gone succeeds.
    EXPECT_TRUE(settings.updateAutostart(false));
}

TEST_F(DesktopPlatformTest, AnAutostartEntryThatCannotBeWrittenChangesNothing)
{
    // A file where the folder should be.
    QFile blocker(autostartFolder());
    // Opening for writing creates an empty file under the folder's name, so the entry has no
    // folder to go into.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KioskSettingsNotifier settings(m_prefs, platform());
    EXPECT_FALSE(settings.updateAutostart(true));
    EXPECT_FALSE(settings.settings().autostart);
    // The key must be absent, not merely false: a failed write leaves no trace in the preferences.
    EXPECT_FALSE(m_prefs->contains(KioskSettings::autostartKey));
}

TEST_F(DesktopPlatformTest, TheProgramPathIsQuotedAsTheEntryFormatAsks)
{
    // Two layers of escaping add up here: a quote, dollar sign or backtick gets two backslashes in
    // front, and one backslash becomes four. A percent sign is doubled, so 100% turns into 100%%.
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/Brevano POS/brevano", R"(Exec="/opt/Brevano POS/brevano")"},
        {"/opt/a\"b$c`d\\e/brevano", R"(Exec="/opt/a\\"b\\$c\\`d\\\\e/brevano")"},
        {"/opt/100%/brevano", R"(Exec="/opt/100%%/brevano")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(
            DesktopPlatform::autostartEntry(QString::fromUtf8(c.path)).contains(QString::fromUtf8(c.exec)));
    }
}

TEST_F(DesktopPlatformTest, TheEntryGoesToTheConfiguredConfigFolder)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    EXPECT_EQ(DesktopPlatform::defaultAutostartFolder(),
              QDir(m_dir.path()).filePath(QStringLiteral("autostart")));
    // A relative value is ignored, as the base directory rules say.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(DesktopPlatform::defaultAutostartFolder(),
              QDir::home().filePath(QStringLiteral(".config/autostart")));
    // A null value means the variable was unset, which differs from set but empty, so it is
    // removed again rather than set to nothing.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(DesktopPlatformTest, KioskModeFillsTheScreenAndIgnoresCloseUntilTheAppQuits)
{
    QWidget window;
    window.show();
    WidgetWindowManagement management(&window);
    KioskSettingsNotifier settings(m_prefs, platform(&management));

    settings.setKiosk(true);
    EXPECT_EQ(m_prefs->boolValue(KioskSettings::kioskKey), true);
    EXPECT_TRUE(window.isFullScreen());
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    settings.setKiosk(false);
    EXPECT_FALSE(window.isFullScreen());
    settings.setKiosk(true);
    // Kiosk mode is still on here, yet the window goes. The call comes from a new platform object,
    // so the permission to close has to travel through the shared management.
    platform(&management)->closeApplication();
    EXPECT_FALSE(window.isVisible());
}
