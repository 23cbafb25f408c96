// The token store against the real desktop keyring and against a secure store that can't be
// reached. The keyring cases run in the ctest "SecureTokenStoreInKeyringTest", which starts them
// under a private session bus and keyring daemon (tests/support/run-in-keyring.sh).
#include "core/config/SecureTokenStore.h"

#include "core/config/FileTokenStore.h"
#include "core/config/Preferences.h"
#include "plugins/KeychainCredentialStore.h"
#include "support/AwaitTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The preferences, the fallback file and the keyring all file a token under the same key, so one
// set of names serves for each of them.
const QString cloud = QString::fromLatin1(TokenStore::cloudToken);
const QString relay = QString::fromLatin1(TokenStore::relayToken);
const QString hub = QString::fromLatin1(TokenStore::hubToken);

// Empty for a file that can't be opened, so a check that a text is absent also passes when there
// is no file.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class SecureTokenStoreInKeyringTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the check must stay ahead of the
    // removals, which would otherwise delete a user's own entries. The removals give each test an
    // empty keyring; removing a key that isn't there must count as success.
    void SetUp() override
    {
        // Outside that session the real keyring of whoever runs the tests would be used.
        ASSERT_TRUE(qEnvironmentVariableIsSet("BREVANO_KEYRING_SESSION"))
            << "run through ctest -R SecureTokenStoreInKeyringTest";
        for (const QString& key : TokenStore::keys())
            ASSERT_TRUE(awaitTask(m_keyring.remove(key)).ok);
    }

    KeychainCredentialStore m_keyring{QStringLiteral("Brevano")};
    // Must be declared before the preferences and the fallback path, which are both initialised
    // from its path.
    QTemporaryDir m_dir;
    Preferences m_prefs{Preferences::filePathIn(m_dir.path())};
    QString m_fallback = FileTokenStore::filePathIn(m_dir.path());
};

// Each token starts in a different place: cloud in the keyring and the preferences, relay in the
// preferences, hub in the fallback file. One load must gather them all and empty the old places.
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
    // The preferences' copy goes even though its value lost to the keyring's.
    EXPECT_FALSE(m_prefs.contains(cloud));
    EXPECT_FALSE(m_prefs.contains(relay));
    // Looks at the file on disk too, since a value removed only in memory would still be readable
    // there.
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

    // The task is kept without waiting, so the read that follows must be answered from the store's
    // own memory.
    auto writing = store->writeToken(cloud, QStringLiteral("new-cloud"));
    EXPECT_EQ(store->readToken(cloud), QStringLiteral("new-cloud")); // before the keyring answers
    // The keyring may be asked directly only after the write has finished.
    awaitTask(std::move(writing));
    EXPECT_EQ(awaitTask(m_keyring.read(cloud)).value, QStringLiteral("new-cloud"));

    // Writing no value deletes the entry. Doing the same for a token that was never stored must
    // also complete.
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
    // The preferences file need not exist, as nothing here wrote to it. If it does, the keyring's
    // value must not have been copied into it.
    EXPECT_FALSE(QFile::exists(m_prefs.filePath()) &&
                 fileText(m_prefs.filePath()).contains(QStringLiteral("kept")));
}

// Needs no keyring session, so it does not use the fixture. With no reachable keyring the load
// must yield no store and leave the old token where it can still be read.
TEST(SecureTokenStoreUnusableTest, YieldsNoneWhenTheKeyringCannotBeReachedAndLeavesThePreferences)
{
    // A bus address whose socket is not there: the plug-in says so before starting anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brevano-test-bus");
    QTemporaryDir dir;
    Preferences prefs(Preferences::filePathIn(dir.path()));
    prefs.setString(cloud, QStringLiteral("legacy"));
    KeychainCredentialStore keyring(QStringLiteral("Brevano"));
    EXPECT_TRUE(keyring.unavailableReason().has_value());
    // An unreachable keyring must be reported as an error with a reason, not as a token that is
    // merely absent.
    const SecureCredentialStore::Result read = awaitTask(keyring.read(cloud));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QStringLiteral("session bus"))) << read.error.toStdString();

    auto store = awaitTask(loadSecureTokenStore(&keyring, prefs, FileTokenStore::filePathIn(dir.path())));
    EXPECT_FALSE(store);
    EXPECT_EQ(prefs.stringValue(cloud), QStringLiteral("legacy"));
    // Having no credential store at all gives the same result as one that can't be reached.
    EXPECT_FALSE(awaitTask(loadSecureTokenStore(nullptr, prefs, FileTokenStore::filePathIn(dir.path()))));
}
