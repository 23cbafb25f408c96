/*
 * Exercises BackupService on real SQLite files: making, naming, listing and pruning backups, then
 * restoring one in two steps. requestRestore() checks a file and stores its path in the
 * preferences; the swap comes later, through openDb() or a direct applyPendingRestore(), once the
 * test has closed its database. The fixture seeds the key "a" and tests add further keys after a
 * backup, so the keys found in a file show which state it holds. The full-disk case stands outside
 * the fixture and builds its own objects.
 */
#include "shell/BackupService.h"

#include "core/config/Preferences.h"
#include "data/AppDatabase.h"
#include "shell/AppPaths.h"
#include "shell/BackupError.h"
#include "shell/StartupSequence.h"
#include "support/AwaitTask.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// 2024-05-01 14:03:07 local time.
qint64 mayFirst() { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7)).toMSecsSinceEpoch(); }

// Rows in the replicated settings table, one per key, as the branch's settings are stored.
void addSettings(AppDatabase& database, const QStringList& keys)
{
    for (const QString& key : keys)
        awaitTask(database.execute(
            QStringLiteral("INSERT INTO settings (id, branch_id, created_at, updated_at, hlc, "
                           "origin_device_id, key, value) VALUES (?, 'b', 0, 0, '0', 'd', ?, '')"),
            {key, key}));
}

// The keys of the settings rows in a database file, read by a connection of its own.
QStringList settingKeysIn(const QString& file)
{
    // An unreadable file or a failed query gives an empty list rather than an error, so callers
    // compare with the exact keys they expect.
    sqlite3* db = nullptr;
    QStringList keys;
    // Opening read-only also keeps SQLite from creating a missing file just by looking at it.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM settings ORDER BY key", -1, &statement, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                keys.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        // Reached after a failed prepare too: SQLite ignores a null statement here.
        sqlite3_finalize(statement);
    }
    // SQLite can hand back a handle even when the open fails, so it is closed on both paths.
    sqlite3_close_v2(db);
    return keys;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class BackupServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = std::make_shared<AppDatabase>(m_dir.path());
        addSettings(*m_database, {QStringLiteral("a")});
    }
    void TearDown() override
    {
        // Null after a test that closed the database itself to work on its files.
        if (m_database)
            awaitTask(m_database->close());
    }

    [[nodiscard]] QString folder() const { return AppPaths::backupsFolder(m_dir.path()); }
    [[nodiscard]] QString databaseFile() const { return AppPaths::databaseFile(m_dir.path()); }
    // Each call gives a new object. Two of them share only the database, the folder, the
    // preferences and the clock, so what one passes to the next must be stored there.
    [[nodiscard]] BackupService service() { return BackupService(*m_database, folder(), m_prefs, m_clock); }

    QTemporaryDir m_dir;
    std::shared_ptr<Preferences> m_prefs =
        std::make_shared<Preferences>(Preferences::filePathIn(m_dir.path()));
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(mayFirst());
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace

TEST_F(BackupServiceTest, CopiesTheOpenDatabaseUnderItsStampAndRecordsTheTime)
{
    BackupService backups = service();
    const BackupInfo first = awaitTask(backups.createBackup());
    // The clock has not moved, so both backups want the stamp 20240501-140307. The second takes
    // the suffix "-2" instead of overwriting the first, and the suffix does not change its time.
    const BackupInfo second = awaitTask(backups.createBackup());

    EXPECT_EQ(first.fileName(), QStringLiteral("brevano-20240501-140307.sqlite"));
    EXPECT_EQ(second.fileName(), QStringLiteral("brevano-20240501-140307-2.sqlite"));
    EXPECT_EQ(first.time, second.time);
    EXPECT_EQ(m_prefs->intValue(BackupService::lastAtKey), mayFirst());
    EXPECT_EQ(settingKeysIn(first.path), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(BackupService::isValidBackupFile(first.path));
    EXPECT_EQ(backups.listBackups().size(), 2);
}

TEST_F(BackupServiceTest, KeepsTheNewest14AndLeavesOtherFilesAlone)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QDir dir(folder());
    // A safety copy counts like any backup; other names are not backups at all.
    writeFile(dir.filePath(QStringLiteral("brevano-before-restore-20240101-000000.sqlite")), "x");
    // This name lacks the "brevano-" prefix and the next one has the wrong ending, so neither may
    // be counted or pruned.
    writeFile(dir.filePath(QStringLiteral("notes.sqlite")), "x");
    writeFile(dir.filePath(QStringLiteral("brevano-20240101-000000.db")), "x");
    BackupService backups = service();
    for (int i = 0; i < 14; ++i) {
        // The backups run from 14:04:07 to 14:17:07. With the safety copy stamped in January that
        // makes 15 files, so the last round removes the copy, the oldest by its stamp.
        m_clock->advance(60'000);
        (void)awaitTask(backups.createBackup());
    }
    const QList<BackupInfo> kept = backups.listBackups();
    ASSERT_EQ(kept.size(), 14);
    EXPECT_FALSE(dir.exists(QStringLiteral("brevano-before-restore-20240101-000000.sqlite")));
    EXPECT_TRUE(dir.exists(QStringLiteral("notes.sqlite")));
    EXPECT_TRUE(dir.exists(QStringLiteral("brevano-20240101-000000.db")));
    // The list runs newest first. A stamp holds whole seconds only; the times are equal to the
    // millisecond because the clock starts on a whole second and moves by whole minutes.
    EXPECT_EQ(kept.first().time, QDateTime::fromMSecsSinceEpoch(m_clock->nowMs()));

    // The fifteenth goes after the next backup: the oldest of the service's own.
    const QString oldest = kept.last().path;
    m_clock->advance(60'000);
    (void)awaitTask(backups.createBackup());
    EXPECT_FALSE(QFile::exists(oldest));
    EXPECT_EQ(backups.listBackups().size(), 14);
}

TEST_F(BackupServiceTest, ListsAFileWithoutStampAtItsModificationTime)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString plain = QDir(folder()).filePath(QStringLiteral("brevano-manual.sqlite"));
    writeFile(plain, "x");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime old(QDate(2020, 1, 1), QTime(8, 0));
    // Qt needs the file open to set its time. Nothing may be written after this, as a write would
    // set the modification time anew.
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    BackupService backups = service();
    (void)awaitTask(backups.createBackup());

    const QList<BackupInfo> listed = backups.listBackups();
    ASSERT_EQ(listed.size(), 2);
    // The time from 2020 puts this file behind the backup stamped 2024, although both were written
    // during this test.
    EXPECT_EQ(listed.last().path, QFileInfo(plain).absoluteFilePath());
    EXPECT_EQ(listed.last().time, old);
}

TEST_F(BackupServiceTest, ABackupFolderThatCannotBeMadeFailsWithItsNameAndKeepsTheLastTime)
{
    // A file where the folder should be: the folder can't be created.
    writeFile(folder(), "not a folder");
    // A failed backup that still recorded its time would replace the 42.
    m_prefs->setInt(BackupService::lastAtKey, 42);
    BackupService backups = service();
    // Caught by hand rather than with EXPECT_THROW because the message is checked in both
    // languages.
    try {
        (void)awaitTask(backups.createBackup());
        FAIL() << "the backup should fail";
    } catch (const BackupError& error) {
        EXPECT_TRUE(
            error.text(AppLanguage::en).contains(QStringLiteral("backup folder could not be created")))
            << error.what();
        EXPECT_TRUE(error.text(AppLanguage::tr).startsWith(QStringLiteral("Yedek klasörü oluşturulamadı")));
    }
    EXPECT_EQ(m_prefs->intValue(BackupService::lastAtKey), 42);
}

TEST_F(BackupServiceTest, OnlyASoundSqliteFileIsRecordedForRestore)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QDir dir(folder());
    const BackupInfo good = awaitTask(service().createBackup());
    // A real backup with a page in its middle overwritten: the header still looks right.
    const QString damaged = dir.filePath(QStringLiteral("brevano-20240501-000000.sqlite"));
    ASSERT_TRUE(QFile::copy(good.path, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Bytes 4096 to 8191 are overwritten. A file longer than 8192 keeps its length, and its
        // first 4096 bytes, header included, stay whole, so only a look at the content can find
        // the damage.
        ASSERT_GT(file.size(), 8192);
        file.seek(4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    // The 15 characters and the zero byte are SQLite's full 16-byte signature, so the length is
    // what gives this file away. The zero is added separately because QByteArray stops at the end
    // of a C string.
    writeFile(dir.filePath(QStringLiteral("brevano-short.sqlite")), QByteArray("SQLite format 3") + '\0');
    // At 200 bytes this one is long enough, so it has to be refused for its content.
    writeFile(dir.filePath(QStringLiteral("brevano-text.sqlite")), QByteArray(200, 'a'));

    const struct
    {
        const char* name;
        QString path;
    } refused[] = {
        {"missing", dir.filePath(QStringLiteral("brevano-gone.sqlite"))},
        {"shorter than 100 bytes", dir.filePath(QStringLiteral("brevano-short.sqlite"))},
        {"not an SQLite file", dir.filePath(QStringLiteral("brevano-text.sqlite"))},
        {"damaged inside", damaged},
    };
    BackupService backups = service();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Only the path is filled in; the verdict has to come from the file itself.
        EXPECT_FALSE(awaitTask(backups.requestRestore({c.path, {}, 0})));
        // Checked after each case: a refused file must leave no request for the next start to act
        // on.
        EXPECT_FALSE(m_prefs->contains(BackupService::pendingRestoreKey));
    }
    EXPECT_TRUE(awaitTask(backups.requestRestore(good)));
    EXPECT_EQ(m_prefs->stringValue(BackupService::pendingRestoreKey), good.path);
}

TEST_F(BackupServiceTest, ARestoreAfterACrashKeepsTheCommitsStillInTheWalInItsSafetyCopy)
{
    const BackupInfo backup = awaitTask(service().createBackup());
    // Moves the row "a" into the main file and empties the "-wal", so the rows added next are the
    // ones that exist only there.
    awaitTask(m_database->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    addSettings(*m_database, {QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_TRUE(awaitTask(service().requestRestore(backup)));

    // The process dies: its files stay as they are, the later commits only in "-wal".
    QTemporaryDir crashed;
    // Copied while the database is still open: closing the last connection would fold the "-wal"
    // into the main file and delete it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        ASSERT_TRUE(QFile::copy(databaseFile() + suffix, AppPaths::databaseFile(crashed.path()) + suffix));
    awaitTask(m_database->close());
    m_database.reset();
    const QString crashedFile = AppPaths::databaseFile(crashed.path());
    {
        // Without its "-wal" the file alone lacks them: a plain copy would lose them.
        QTemporaryDir plain;
        ASSERT_TRUE(QFile::copy(crashedFile, AppPaths::databaseFile(plain.path())));
        ASSERT_EQ(settingKeysIn(AppPaths::databaseFile(plain.path())), QStringList{QStringLiteral("a")});
    }

    // The request in m_prefs names a backup in m_dir, while the database opened here lies in the
    // crashed folder. The safety copy has to be taken before the swap, since the backup holds only
    // "a" and would replace "b" and "c".
    std::shared_ptr<AppDatabase> reopened = awaitTask(openDb(crashed.path(), m_prefs));
    EXPECT_EQ(
        awaitTask(reopened->queryValue(QStringLiteral("SELECT group_concat(key) FROM settings"))).toText(),
        QStringLiteral("a"));
    awaitTask(reopened->close());
    EXPECT_FALSE(m_prefs->contains(BackupService::pendingRestoreKey));

    const QFileInfoList safety =
        QDir(AppPaths::backupsFolder(crashed.path()))
            .entryInfoList({QStringLiteral("brevano-before-restore-*.sqlite")}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(settingKeysIn(safety.first().absoluteFilePath()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(BackupServiceTest, APendingRestoreIsTriedOnceAndAVanishedFileLeavesTheDatabase)
{
    const BackupInfo backup = awaitTask(service().createBackup());
    addSettings(*m_database, {QStringLiteral("b")});
    awaitTask(m_database->close());
    m_database.reset();
    // Stored directly because requestRestore() refuses a missing file. This is the state when a
    // backup disappears between the request and the next start.
    m_prefs->setString(BackupService::pendingRestoreKey, backup.path + QStringLiteral(".gone"));

    EXPECT_FALSE(
        BackupService::applyPendingRestore(folder(), databaseFile(), *m_prefs, QDateTime::currentDateTime()));
    // The request is dropped even though the restore failed, so later starts do not try it again.
    EXPECT_FALSE(m_prefs->contains(BackupService::pendingRestoreKey));
    EXPECT_EQ(settingKeysIn(databaseFile()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Nothing was replaced, so no safety copy is made either.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("brevano-before-restore-*")}).size(), 0);
}

TEST_F(BackupServiceTest, RestoringWithoutADatabaseFilePutsTheBackupInPlace)
{
    const BackupInfo backup = awaitTask(service().createBackup());
    awaitTask(m_database->close());
    m_database.reset();
    QTemporaryDir fresh;
    m_prefs->setString(BackupService::pendingRestoreKey, backup.path);
    const QString target = AppPaths::databaseFile(fresh.path());

    EXPECT_TRUE(BackupService::applyPendingRestore(AppPaths::backupsFolder(fresh.path()), target, *m_prefs,
                                                   QDateTime::currentDateTime()));
    EXPECT_EQ(settingKeysIn(target), QStringList{QStringLiteral("a")});
    // There was no earlier database to save, so the restore leaves no safety copy.
    EXPECT_TRUE(QDir(AppPaths::backupsFolder(fresh.path())).isEmpty());
}

// The backups folder on a full disk: a tmpfs of its own that the ctest "BackupFullDiskTest"
// mounts (tests/support/run-on-small-disk.sh); the database stays on the usual disk.
TEST(BackupFullDiskTest, ABackupThatDoesNotFitLeavesNoPartialFileAndTheDatabaseAsItWas)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("BREVANO_SMALL_DISK")) << "run through ctest -R BackupFullDiskTest";
    const QString folder =
        QDir(qEnvironmentVariable("BREVANO_SMALL_DISK")).filePath(QStringLiteral("backups"));
    QTemporaryDir dir;
    auto prefs = std::make_shared<Preferences>(Preferences::filePathIn(dir.path()));
    auto database = std::make_shared<AppDatabase>(dir.path());
    // About 2 MB of rows: more than the 1 MB disk holds.
    awaitTask(database->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO settings (id, branch_id, created_at, updated_at, hlc, origin_device_id, key, value) "
        "SELECT 'id' || i, 'b', 0, 0, '0', 'd', 'k' || i, randomblob(4000) FROM n")));
    prefs->setInt(BackupService::lastAtKey, 42);
    BackupService backups(*database, folder, prefs, std::make_shared<ManualClock>(mayFirst()));

    try {
        (void)awaitTask(backups.createBackup());
        FAIL() << "the disk is too small for the backup";
    } catch (const BackupError& error) {
        // The expected text is built with native separators because the message shows the folder
        // that way.
        EXPECT_TRUE(error.text(AppLanguage::en)
                        .startsWith(QStringLiteral("The backup could not be made (") +
                                    QDir::toNativeSeparators(folder)))
            << error.what();
    }
    // A partial copy would take up the little space there is and could later be mistaken for a
    // backup.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(backups.listBackups().isEmpty());
    EXPECT_EQ(prefs->intValue(BackupService::lastAtKey), 42);
    // The open connection still works after the failed copy and finds all 500 rows.
    EXPECT_EQ(awaitTask(database->queryValue(QStringLiteral("SELECT count(*) FROM settings"))).toInteger(),
              500);
    awaitTask(database->close());
    // Unlike the temporary folder, the small disk is not cleaned up by an object of this test, so
    // the folder made on it is removed by hand.
    QDir(folder).removeRecursively();
}
