/*
 * Checks that typed preferences survive a reopen, refuse to be read as another kind and report a
 * failed write. The fixture supplies a temporary folder; the tests write through one Preferences
 * object and then usually open a second on the same path, so that the answer comes from the disk
 * and not from the memory copy. Writes made off the calling thread and the setting aside of
 * damaged files are covered too.
 */
#include "core/config/Preferences.h"

#include "support/AwaitTask.h"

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
        // Has separators and quotes that carry meaning in INI text, and letters outside ASCII, so
        // it returns intact only if escaping and encoding match on both sides.
        prefs.setString(QStringLiteral("hub.name"), QStringLiteral("Ana Kasa; Şube=1, \"ön\""));
        EXPECT_EQ(prefs.intValue(QStringLiteral("hub.port")), 8787); // the memory copy answers at once
    }
    Preferences reopened(path());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("device.id")),
              QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
    EXPECT_EQ(reopened.boolValue(QStringLiteral("device.kiosk")), true);
    EXPECT_EQ(reopened.intValue(QStringLiteral("hub.port")), 8787);
    // Compared exactly: 0.7 has no exact binary form, so the stored form must keep enough digits
    // to give back the same double.
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("sound.warning.volume")), 0.7);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("hub.name")), QStringLiteral("Ana Kasa; Şube=1, \"ön\""));
    // A key that was never stored reads as nullopt, which callers can tell from an empty text or
    // false.
    EXPECT_EQ(reopened.stringValue(QStringLiteral("device.branchId")), std::nullopt);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("device.setupCompleted")), std::nullopt);
}

TEST_F(PreferencesTest, RemovingAKeyPersists)
{
    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("relay.url"), QStringLiteral("https://relay.example"));
        prefs.remove(QStringLiteral("relay.url"));
        // Removing a key that does not exist must pass without an error.
        prefs.remove(QStringLiteral("never.stored"));
    }
    EXPECT_FALSE(Preferences(path()).contains(QStringLiteral("relay.url")));
}

TEST_F(PreferencesTest, ReadingAnotherKindThanStoredIsRefused)
{
    Preferences prefs(path());
    prefs.setString(QStringLiteral("device.kiosk"), QStringLiteral("yes"));
    // Starts with digits on purpose: a parser that stops at the first bad character would return
    // 80 instead of refusing.
    prefs.setString(QStringLiteral("hub.port"), QStringLiteral("80a"));
    prefs.setString(QStringLiteral("sound.warning.volume"), QStringLiteral("loud"));
    EXPECT_THROW((void)prefs.boolValue(QStringLiteral("device.kiosk")), PreferenceTypeError);
    EXPECT_THROW((void)prefs.intValue(QStringLiteral("hub.port")), PreferenceTypeError);
    EXPECT_THROW((void)prefs.doubleValue(QStringLiteral("sound.warning.volume")), PreferenceTypeError);
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsReported)
{
    // A plain file stands where the folder should be, so nothing below it can be created, whatever
    // rights the user has.
    QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(m_dir.filePath(QStringLiteral("not-a-folder/preferences.ini")));
    EXPECT_THROW(prefs.setString(QStringLiteral("device.id"), QStringLiteral("x")), PreferencesWriteError);
    // The memory copy took the value although the write failed, so the running program goes on
    // with it.
    EXPECT_EQ(prefs.stringValue(QStringLiteral("device.id")), QStringLiteral("x"));
    // The failure of the off-thread write travels in the task and is thrown here, where the task
    // is awaited.
    EXPECT_THROW(awaitTask(prefs.setIntOffThread(QStringLiteral("backup.lastAt"), 1)), PreferencesWriteError);
}

TEST_F(PreferencesTest, AValueWrittenOffTheUiThreadIsReadAtOnceAndKeptByLaterWrites)
{
    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("device.id"), QStringLiteral("x"));
        // The value is far above the 32-bit maximum of 2147483647, so a narrower integer on the
        // way would show.
        awaitTask(prefs.setIntOffThread(QStringLiteral("backup.lastAt"), 1700000000000));
        EXPECT_EQ(prefs.intValue(QStringLiteral("backup.lastAt")), 1700000000000);
        // This later write must not put back a state of the file from before the off-thread write;
        // the reopened object below expects both keys.
        prefs.setInt(QStringLiteral("hub.port"), 8787);
    }
    Preferences reopened(path());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("device.id")), QStringLiteral("x"));
    EXPECT_EQ(reopened.intValue(QStringLiteral("backup.lastAt")), 1700000000000);
    EXPECT_EQ(reopened.intValue(QStringLiteral("hub.port")), 8787);
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideWholeAndASoundOneIsLeftAlone)
{
    // Left uninitialized because the loop below sets each of the 300 bytes.
    QByteArray noise(300, Qt::Uninitialized);
    quint32 state = 12345; // the same bytes on every run
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte of the state, as the low bits of such a generator repeat after short
        // periods. The unsigned arithmetic wraps, which is well defined.
        byte = char(state >> 24);
    }
    const struct
    {
        const char* what;
        QByteArray content;
    } damaged[] = {{"empty", QByteArray()}, {"zero bytes", QByteArray(64, '\0')}, {"noise", noise}};
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so a file set aside earlier cannot mix with the next one.
        QTemporaryDir dir;
        const QString file = Preferences::filePathIn(dir.path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        const QString aside = Preferences::setAsideIfDamaged(file);
        // The result is the new path of the damaged file; an empty one would mean that nothing was
        // moved.
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(aside.startsWith(file + QStringLiteral(".damaged-"))) << aside.toStdString();
        EXPECT_FALSE(QFile::exists(file));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The bytes must be kept unchanged, so that the damaged content can still be examined.
        EXPECT_EQ(kept.readAll(), c.content);
    }

    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("device.id"), QStringLiteral("d1"));
    }
    EXPECT_EQ(Preferences::setAsideIfDamaged(path()), QString());
    EXPECT_EQ(Preferences(path()).stringValue(QStringLiteral("device.id")), QStringLiteral("d1"));
    QTemporaryDir empty;
    // A missing file is not damaged, unlike the existing file of zero length in the table above.
    EXPECT_EQ(Preferences::setAsideIfDamaged(Preferences::filePathIn(empty.path())), QString());
}
