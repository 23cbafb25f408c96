#include "core/config/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path() const { return Preferences::filePathIn(m_dir.path()); }
};

} // namespace

TEST_F(PreferencesTest, KeepsEachKindOfValueAcrossARestart)
{
    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("device.id"), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        prefs.setBool(QStringLiteral("device.kiosk"), true);
        prefs.setInt(QStringLiteral("hub.port"), 8787);
        prefs.setDouble(QStringLiteral("sound.warning.volume"), 0.7);
        prefs.setString(QStringLiteral("hub.name"), QStringLiteral("Ana Kasa; Şube=1, \"ön\""));
        EXPECT_EQ(prefs.intValue(QStringLiteral("hub.port")), 8787); // the memory copy answers at once
    }
    Preferences reopened(path());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("device.id")),
              QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
    EXPECT_EQ(reopened.boolValue(QStringLiteral("device.kiosk")), true);
    EXPECT_EQ(reopened.intValue(QStringLiteral("hub.port")), 8787);
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("sound.warning.volume")), 0.7);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("hub.name")), QStringLiteral("Ana Kasa; Şube=1, \"ön\""));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("device.branchId")), std::nullopt);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("device.setupCompleted")), std::nullopt);
}

TEST_F(PreferencesTest, RemovingAKeyPersists)
{
    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("relay.url"), QStringLiteral("https://relay.example"));
        prefs.remove(QStringLiteral("relay.url"));
        prefs.remove(QStringLiteral("never.stored"));
    }
    EXPECT_FALSE(Preferences(path()).contains(QStringLiteral("relay.url")));
}

TEST_F(PreferencesTest, ReadingAnotherKindThanStoredIsRefused)
{
    Preferences prefs(path());
    prefs.setString(QStringLiteral("device.kiosk"), QStringLiteral("yes"));
    prefs.setString(QStringLiteral("hub.port"), QStringLiteral("80a"));
    prefs.setString(QStringLiteral("sound.warning.volume"), QStringLiteral("loud"));
    EXPECT_THROW((void)prefs.boolValue(QStringLiteral("device.kiosk")), PreferenceTypeError);
    EXPECT_THROW((void)prefs.intValue(QStringLiteral("hub.port")), PreferenceTypeError);
    EXPECT_THROW((void)prefs.doubleValue(QStringLiteral("sound.warning.volume")), PreferenceTypeError);
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsReported)
{
    QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(m_dir.filePath(QStringLiteral("not-a-folder/preferences.ini")));
    EXPECT_THROW(prefs.setString(QStringLiteral("device.id"), QStringLiteral("x")), PreferencesWriteError);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("device.id")), QStringLiteral("x"));
}
