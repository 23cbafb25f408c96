// The token store against the real desktop keyring (a private session bus and keyring daemon
// that this test starts for itself) and against a secure store that can't be reached.
#include "core/config/SecureTokenStore.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "plugins/KeychainCredentialStore.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString cloud = QString::fromLatin1(TokenStore::cloudToken);
const QString relay = QString::fromLatin1(TokenStore::relayToken);
const QString hub = QString::fromLatin1(TokenStore::hubToken);
constexpr const char* childMarker = "BREVANO_KEYRING_CHILD";

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool inKeyringChild() { return qEnvironmentVariableIsSet(childMarker); }

} // namespace

// Runs the InKeyring cases in a child of this executable under dbus-run-session with an
// unlocked gnome-keyring-daemon; both end with the child.
TEST(SecureTokenStoreTest, RunsTheKeyringCasesUnderAPrivateKeyring)
{
    if (inKeyringChild())
        GTEST_SKIP() << "inside the keyring session";
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("PASS"), QStringLiteral("keyring-test"));
    environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral(
                     "printf %s \"$PASS\" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "
                     "exec \"$0\" --gtest_filter='SecureTokenStoreInKeyringTest.*'"),
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << output.toStdString();
}

class SecureTokenStoreInKeyringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!inKeyringChild())
            GTEST_SKIP() << "needs the keyring session of RunsTheKeyringCasesUnderAPrivateKeyring";
        for (const QString& key : TokenStore::keys())
            ASSERT_TRUE(awaitTask(m_keyring.remove(key)).ok);
    }

    KeychainCredentialStore m_keyring{QStringLiteral("Brevano")};
    QTemporaryDir m_dir;
    Preferences m_prefs{Preferences::filePathIn(m_dir.path())};
    QString m_fallback = FileTokenStore::filePathIn(m_dir.path());
};

TEST_F(SecureTokenStoreInKeyringTest, MovesTokensOutOfThePreferencesAndTheFallbackFile)
{
    ASSERT_TRUE(awaitTask(m_keyring.write(cloud, QStringLiteral("keyring-cloud"))).ok);
    m_prefs.setString(cloud, QStringLiteral("prefs-cloud")); // both stores: the keyring wins
    m_prefs.setString(relay, QStringLiteral("prefs-relay")); // only the preferences
    FileTokenStore(m_fallback, {{hub, QStringLiteral("file-hub")}})
        .writeToken(hub, QStringLiteral("file-hub"));

    auto store = awaitTask(loadSecureTokenStore(&m_keyring, m_prefs, m_fallback));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->readToken(cloud), QStringLiteral("keyring-cloud"));
    EXPECT_EQ(store->readToken(relay), QStringLiteral("prefs-relay"));
    EXPECT_EQ(store->readToken(hub), QStringLiteral("file-hub"));
    EXPECT_FALSE(m_prefs.contains(cloud));
    EXPECT_FALSE(m_prefs.contains(relay));
    EXPECT_FALSE(fileText(m_prefs.filePath()).contains(QStringLiteral("prefs-")));
    EXPECT_FALSE(QFile::exists(m_fallback));

    // The next start finds everything in the keyring alone.
    auto next = awaitTask(loadSecureTokenStore(&m_keyring, m_prefs, m_fallback));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->readToken(relay), QStringLiteral("prefs-relay"));
    EXPECT_EQ(awaitTask(m_keyring.read(hub)).value, QStringLiteral("file-hub"));
}

TEST_F(SecureTokenStoreInKeyringTest, WritesReachTheKeyringAndReadsSeeThemAtOnce)
{
    auto store = awaitTask(loadSecureTokenStore(&m_keyring, m_prefs, m_fallback));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->readToken(cloud), std::nullopt);

    auto writing = store->writeToken(cloud, QStringLiteral("new-cloud"));
    EXPECT_EQ(store->readToken(cloud), QStringLiteral("new-cloud")); // before the keyring answers
    awaitTask(std::move(writing));
    EXPECT_EQ(awaitTask(m_keyring.read(cloud)).value, QStringLiteral("new-cloud"));

    awaitTask(store->writeToken(cloud, std::nullopt));
    awaitTask(store->writeToken(relay, std::nullopt)); // never stored
    EXPECT_EQ(store->readToken(cloud), std::nullopt);
    EXPECT_EQ(awaitTask(m_keyring.read(cloud)).value, std::nullopt);
}

TEST_F(SecureTokenStoreInKeyringTest, KeepsTheKeyringsOwnValueWhenNothingElseHoldsOne)
{
    ASSERT_TRUE(awaitTask(m_keyring.write(relay, QStringLiteral("kept"))).ok);
    auto store = awaitTask(loadSecureTokenStore(&m_keyring, m_prefs, m_fallback));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->readToken(relay), QStringLiteral("kept"));
    EXPECT_FALSE(QFile::exists(m_prefs.filePath()) &&
                 fileText(m_prefs.filePath()).contains(QStringLiteral("kept")));
}

TEST(SecureTokenStoreUnusableTest, YieldsNoneWhenTheKeyringCannotBeReachedAndLeavesThePreferences)
{
    if (inKeyringChild())
        GTEST_SKIP() << "the keyring is reachable here";
    // No session bus: the real plug-in fails the way it does on a desktop without a keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brevano-test-bus");
    QTemporaryDir dir;
    Preferences prefs(Preferences::filePathIn(dir.path()));
    prefs.setString(cloud, QStringLiteral("legacy"));
    KeychainCredentialStore keyring(QStringLiteral("Brevano"));

    auto store = awaitTask(loadSecureTokenStore(&keyring, prefs, FileTokenStore::filePathIn(dir.path())));
    EXPECT_FALSE(store);
    EXPECT_EQ(prefs.stringValue(cloud), QStringLiteral("legacy"));
    EXPECT_FALSE(awaitTask(loadSecureTokenStore(nullptr, prefs, FileTokenStore::filePathIn(dir.path()))));
}
