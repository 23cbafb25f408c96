/*
 * Checks a token store that keeps its tokens in a file of its own, apart from the preferences. The
 * fixture gives each test a fresh temporary folder; a test loads a store with
 * FileTokenStore::load, awaits its writes and judges the result through another store, the raw
 * file or the text of the preferences. The tests cover persistence and file permissions, the move
 * of tokens out of the preferences, and a token file that does not parse.
 */
#include "core/config/FileTokenStore.h"

#include "core/config/Preferences.h"
#include "support/AwaitTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileTokenStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it: members are initialized in declaration
    // order.
    Preferences m_prefs{Preferences::filePathIn(m_dir.path())};
    QString tokenFile() const { return FileTokenStore::filePathIn(m_dir.path()); }
    QString prefsText() const
    {
        QFile file(m_prefs.filePath());
        // A file that cannot be opened counts as empty text, so a search for a leaked token then
        // finds nothing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

const QString cloud = QString::fromLatin1(TokenStore::cloudToken);
const QString relay = QString::fromLatin1(TokenStore::relayToken);
const QString hub = QString::fromLatin1(TokenStore::hubToken);

} // namespace

TEST_F(FileTokenStoreTest, KeepsWrittenTokensInAnOwnerOnlyFileAcrossARestart)
{
    {
        // The scope ends this store before the next load, so the tokens read later must come from
        // the disk.
        auto store = FileTokenStore::load(tokenFile(), m_prefs);
        awaitTask(store->writeToken(cloud, QStringLiteral("cloud-secret")));
        awaitTask(store->writeToken(hub, QStringLiteral("hub-secret")));
        EXPECT_EQ(store->readToken(cloud), QStringLiteral("cloud-secret"));
        awaitTask(store->writeToken(relay, std::nullopt)); // never stored: no error
    }
    const QFileDevice::Permissions mode = QFile::permissions(tokenFile());
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The masked value is non-zero as soon as one of the six bits is set, so a single group or
    // other permission fails the check.
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    auto reloaded = FileTokenStore::load(tokenFile(), m_prefs);
    EXPECT_EQ(reloaded->readToken(cloud), QStringLiteral("cloud-secret"));
    EXPECT_EQ(reloaded->readToken(hub), QStringLiteral("hub-secret"));
    EXPECT_EQ(reloaded->readToken(relay), std::nullopt);
    // Both stored values contain this word, so one search covers both tokens.
    EXPECT_FALSE(prefsText().contains(QStringLiteral("secret")));

    awaitTask(reloaded->writeToken(cloud, std::nullopt));
    awaitTask(reloaded->writeToken(hub, std::nullopt));
    // Taking out the last token deletes the file instead of leaving an empty one behind.
    EXPECT_FALSE(QFile::exists(tokenFile()));
}

TEST_F(FileTokenStoreTest, TakesOverTokensLeftInThePreferencesWithoutOverwritingItsOwn)
{
    {
        auto store = FileTokenStore::load(tokenFile(), m_prefs);
        awaitTask(store->writeToken(cloud, QStringLiteral("file-cloud")));
    }
    // The cloud token is now in both places and the relay token in the preferences alone, so one
    // load has to settle a conflict and a plain takeover.
    m_prefs.setString(cloud, QStringLiteral("prefs-cloud"));
    m_prefs.setString(relay, QStringLiteral("prefs-relay"));
    m_prefs.setString(QStringLiteral("device.id"), QStringLiteral("d1"));

    auto store = FileTokenStore::load(tokenFile(), m_prefs);
    EXPECT_EQ(store->readToken(cloud), QStringLiteral("file-cloud"));
    EXPECT_EQ(store->readToken(relay), QStringLiteral("prefs-relay"));
    EXPECT_FALSE(m_prefs.contains(cloud));
    EXPECT_FALSE(m_prefs.contains(relay));
    EXPECT_TRUE(m_prefs.contains(QStringLiteral("device.id")));
    // Looks at the file on disk, since a key gone from memory could still be left there.
    EXPECT_FALSE(prefsText().contains(QStringLiteral("prefs-")));
    // The preferences no longer hold the relay token, so this further load proves that the
    // takeover was written to the token file.
    EXPECT_EQ(FileTokenStore::load(tokenFile(), m_prefs)->readToken(relay), QStringLiteral("prefs-relay"));
}

TEST_F(FileTokenStoreTest, ABrokenFileReadsAsEmptyAndIsReplacedByTheNextWrite)
{
    QFile file(tokenFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    // The direct read throws on broken JSON, while load() below turns the same file into an empty
    // store.
    EXPECT_THROW((void)FileTokenStore::readFile(tokenFile()), std::runtime_error);

    auto store = FileTokenStore::load(tokenFile(), m_prefs);
    EXPECT_EQ(store->readToken(cloud), std::nullopt);
    awaitTask(store->writeToken(cloud, QStringLiteral("fresh")));
    EXPECT_EQ(FileTokenStore::readFile(tokenFile()).value(cloud), QStringLiteral("fresh"));
}
