// Opening the database file: a new file, a current one, an older or newer one, failures that
// must leave the file as it was, and statements issued before the open step finished.
#include "data/AppDatabase.h"

#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Hashes the bytes of the one named file, so a -wal or -shm file beside it doesn't count. A file
// that can't be opened gives an empty array, and two of those compare equal, so the first digest
// must be taken while the file exists.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A file at the current version with the whole schema.
void createWholeFile(const QString& path)
{
    // The awaited query returns after the open step has finished, which is what puts the schema
    // into the file.
    AppDatabase db(path);
    (void)awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
    // Waits for the close, so the caller can reopen, damage or hash the file with no other
    // connection on it.
    awaitTask(db.close());
}

// Names come in rowid order of sqlite_master, which for a freshly built file is the order of
// creation. The LIKE filter hides SQLite's own objects, such as the automatic indexes behind
// UNIQUE columns and the sqlite_sequence table.
QStringList objectNames(Connection& connection, const QString& type)
{
    QStringList names;
    for (const ResultRow& row : connection.query(
             QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
             {type}))
        names.append(row.at(0).text());
    return names;
}

} // namespace

TEST(AppDatabaseTest, NewFileGetsTheWholeSchemaInWalMode)
{
    QTemporaryDir dir;
    // Given a folder, the database picks its own file name inside it; other tests here pass the
    // full path of the file instead.
    AppDatabase db(dir.path());
    EXPECT_EQ(db.filePath(), dir.filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_TRUE(AppDatabase::temporaryDirectoryConfigured());

    // The body runs on the open connection, so four reads come back from one job as a tuple.
    const auto [tables, indexes, version, journal] = awaitTask(db.run([](Connection& c) {
        return std::make_tuple(objectNames(c, QStringLiteral("table")),
                               objectNames(c, QStringLiteral("index")),
                               c.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(),
                               c.queryValue(QStringLiteral("PRAGMA journal_mode")).toText());
    }));
    QStringList expectedTables;
    for (const TableDefinition* table : db.schema().tables())
        expectedTables.append(table->actualTableName());
    QStringList expectedIndexes;
    for (const IndexDefinition* index : db.schema().indexes())
        expectedIndexes.append(index->name());
    // Lists are compared, not sets: the same tables created in another order would fail.
    EXPECT_EQ(tables, expectedTables) << "created in list order";
    EXPECT_EQ(indexes, expectedIndexes);
    EXPECT_EQ(version, AppDatabase::schemaVersion);
    EXPECT_EQ(journal, QStringLiteral("wal"));
    // The entity list holds tables and indexes together, so its size must be the sum of both.
    EXPECT_EQ(db.schemaEntities().size(), expectedTables.size() + expectedIndexes.size());
}

// A file at the current version may hold a table the schema doesn't know, while a foreign index or
// trigger is refused, as the next test shows.
TEST(AppDatabaseTest, CurrentFileIsNeitherCreatedNorUpgradedButGetsItsPragmas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    createWholeFile(path);
    {
        // SQLite can leave WAL mode when no other connection has the file open, which holds here
        // because createWholeFile awaited its close. The extra table marks the file, so a rebuilt
        // one would be noticed.
        Connection raw(path);
        raw.executeScript(QStringLiteral("PRAGMA journal_mode = DELETE; CREATE TABLE keep (x);"));
    }
    AppDatabase db(path);
    const auto [tables, journal, synchronous] = awaitTask(db.run([](Connection& c) {
        return std::make_tuple(objectNames(c, QStringLiteral("table")),
                               c.queryValue(QStringLiteral("PRAGMA journal_mode")).toText(),
                               c.queryValue(QStringLiteral("PRAGMA synchronous")).toInteger());
    }));
    // The schema's own tables plus "keep", which was created last and so has the highest rowid.
    EXPECT_EQ(tables.size(), db.schema().tables().size() + 1);
    EXPECT_EQ(tables.last(), QStringLiteral("keep"));
    EXPECT_EQ(journal, QStringLiteral("wal"));
    // SQLite doesn't store this setting in the file, and a connection normally starts at 2 (FULL).
    // Reading 1 therefore shows that the open step set it on this connection.
    EXPECT_EQ(synchronous, 1) << "NORMAL";
}

// The damaged files keep the current version number, so the version alone can't give them away:
// the refusal has to come from comparing the stored schema with the expected one.
TEST(AppDatabaseTest, AFileWhoseSchemaLostSomethingIsRefusedWithWhatItLost)
{
    // The damage is SQL run on a whole file, and the fault is a part of the error text that must
    // name the object concerned.
    const struct
    {
        const char* what;
        const char* damage;
        const char* fault;
    } cases[] = {
        {"a lost table", "DROP TABLE outbox", "table outbox is missing"},
        {"another lost table", "DROP TABLE users", "table users is missing"},
        {"a lost column", "ALTER TABLE users DROP COLUMN pin_hash", "users.pin_hash is missing"},
        {"a column of another type",
         "ALTER TABLE roles DROP COLUMN system_key; ALTER TABLE roles ADD COLUMN system_key INTEGER",
         "roles.system_key is not declared as expected"},
        {"a lost index", "DROP INDEX idx_settings_key", "index idx_settings_key is missing"},
        {"an index on other columns",
         "DROP INDEX idx_languages_code; CREATE UNIQUE INDEX idx_languages_code ON languages (name)",
         "index idx_languages_code differs"},
        {"an index of its own", "CREATE INDEX idx_extra ON users (name)",
         "index idx_extra is not part of the schema"},
        {"a trigger", "CREATE TRIGGER wipe AFTER INSERT ON tickets BEGIN DELETE FROM payments; END",
         "trigger wipe is not part of the schema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
        createWholeFile(path);
        {
            Connection raw(path);
            // Switching to DELETE first makes the digest sensitive: going back to WAL would
            // rewrite the format bytes in the file header, even if no table changed.
            raw.executeScript(QStringLiteral("PRAGMA journal_mode = DELETE; ") +
                              QString::fromLatin1(c.damage));
        }
        // Taken after the raw connection's scope has ended, so the damage is fully in the file.
        const QByteArray before = fileDigest(path);
        {
            AppDatabase db(path);
            try {
                awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
                ADD_FAILURE() << "a damaged schema must be refused";
            } catch (const DbError& error) {
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("The database file ") + path))
                    << error.what();
                EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.fault))) << error.what();
            }
        }
        // Compared after the database object is gone, so a write made while closing would show as
        // well.
        EXPECT_EQ(fileDigest(path), before) << "not even switched to the write-ahead log";
    }
}

// The upgrade from version 5 has real work to do, and the missing users table makes the result
// incomplete. The new version number and the tables created on the way must disappear together.
TEST(AppDatabaseTest, AnUpgradeThatWouldLeaveATableMissingIsRolledBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    createWholeFile(path);
    {
        // A version 5 file (before invoices and expenses) that has lost its users.
        Connection raw(path);
        raw.executeScript(QStringLiteral("DROP TABLE invoices; DROP TABLE expenses; DROP TABLE users; "
                                         "PRAGMA user_version = 5;"));
    }
    {
        AppDatabase db(path);
        EXPECT_THROW(awaitTask(db.queryValue(QStringLiteral("SELECT 1"))), DbError);
    }
    Connection raw(path);
    // Still 5, so a later open would start the same upgrade from the beginning.
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(), 5);
    EXPECT_FALSE(objectNames(raw, QStringLiteral("table")).contains(QStringLiteral("invoices")));
}

// The refusal must come from looking at the files' permissions first, because SQLite may create or
// change the side files merely by opening a database.
TEST(AppDatabaseTest, AFileItCouldNotWriteIsRefusedBeforeSqliteTouchesIt)
{
    const struct
    {
        const char* what;
        const char* file; // made read-only
        const char* reason;
    } cases[] = {
        {"a read-only database", "brevano.sqlite", "is read-only (mode 0444)"},
        {"a read-only log", "brevano.sqlite-wal", "has a read-only -wal file (mode 0444)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
        createWholeFile(path);
        const QString target = dir.filePath(QString::fromLatin1(c.file));
        // SQLite normally deletes the -wal file when the last connection closes, so the second
        // case has to put an empty one there.
        if (!QFile::exists(target)) {
            QFile make(target);
            ASSERT_TRUE(make.open(QIODevice::WriteOnly));
        }
        // Read permission for owner, group and others is 0444, the mode quoted in the expected
        // messages.
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
        // Listed after the optional -wal file was made, so that file belongs to the expected
        // state.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const QByteArray digest = fileDigest(path);
        {
            AppDatabase db(path);
            try {
                awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
                ADD_FAILURE() << "a file that can't be written must be refused";
            } catch (const DbError& error) {
                EXPECT_EQ(error.code(), SQLITE_READONLY);
                // Both placeholders are filled in one call, so a percent sign in the path isn't
                // taken for a placeholder. The first case reads "The database file <path> is
                // read-only (mode 0444); it was left untouched."
                EXPECT_EQ(error.message(), QStringLiteral("The database file %1 %2; it was left untouched.")
                                               .arg(path, QString::fromLatin1(c.reason)));
            }
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no -wal or -shm left behind";
        EXPECT_EQ(fileDigest(path), digest);
    }

    QTemporaryDir dir;
    // No database file exists here, so the side files must be checked even when the database
    // itself is new.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("brevano.sqlite-shm")));
    AppDatabase db(dir.path());
    try {
        awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
        ADD_FAILURE() << "a folder is no shared-memory file";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("has a -shm file that is not a regular file")))
            << error.what();
    }
}

// The file is one version ahead of the code and has a table of its own; the error has to name that
// version.
TEST(AppDatabaseTest, NewerFileIsRefusedAndLeftUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    const int newer = AppDatabase::schemaVersion + 1;
    {
        Connection raw(path);
        raw.executeScript(QStringLiteral("CREATE TABLE future (x); PRAGMA user_version = %1;").arg(newer));
    }
    const QByteArray before = fileDigest(path);
    {
        AppDatabase db(dir.path());
        // The second statement on the same object must fail like the first: reporting the failed
        // open once doesn't clear it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
                ADD_FAILURE() << "a newer file must be refused";
            } catch (const DbError& error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("version %1").arg(newer)))
                    << error.what();
            }
        }
    }
    EXPECT_EQ(fileDigest(path), before);
    Connection raw(path);
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(), newer);
    // A file made by the raw connection uses the rollback journal, so "delete" shows that the
    // switch to WAL didn't happen.
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA journal_mode")).toText(), QStringLiteral("delete"));
}

// With user_version still 0 the file counts as new although it has content, so creation starts and
// then hits the name clash.
TEST(AppDatabaseTest, FailedCreationLeavesNoHalfSchema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    {
        Connection raw(path);
        // An index named like a table makes that table's creation fail midway.
        raw.executeScript(QStringLiteral("CREATE TABLE t (x); CREATE INDEX devices ON t (x);"));
    }
    {
        AppDatabase db(path);
        EXPECT_THROW(awaitTask(db.queryValue(QStringLiteral("SELECT 1"))), DbError);
    }
    Connection raw(path);
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(), 0);
    // Tables created before the clash must be gone, while the table that was there beforehand
    // stays.
    EXPECT_EQ(objectNames(raw, QStringLiteral("table")), QStringList{QStringLiteral("t")});
}

// Uses the base class with a tiny strategy, so the callbacks can be counted. The counters are
// atomic because the callbacks run on the database's worker and the test reads them here.
TEST(AppDatabaseTest, StatementsIssuedBeforeTheOpenWaitForOneOpenStep)
{
    QTemporaryDir dir;
    std::atomic<int> creations = 0;
    std::atomic<int> preparations = 0;
    MigrationStrategy strategy;
    strategy.onCreate = [&](Connection& c) {
        ++creations;
        c.execute(QStringLiteral("CREATE TABLE items (n INTEGER)"));
    };
    strategy.prepareConnection = [&](Connection&) { ++preparations; };
    // A new file has version 0 and the target is 1, which selects onCreate.
    Database db(dir.filePath(QStringLiteral("x.sqlite")), 1, strategy);

    // The five inserts are started before one of them is awaited, so they queue up behind the same
    // open step. Inserts that ran before it would fail for want of the items table.
    std::vector<QCoro::Task<int>> inserts;
    for (int i = 0; i < 5; ++i)
        inserts.push_back(db.execute(QStringLiteral("INSERT INTO items VALUES (?)"), {i}));
    for (auto& insert : inserts)
        EXPECT_EQ(awaitTask(std::move(insert)), 1);
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM items"))).integer(), 5);
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(preparations, 1);
}

// Addresses are compared, not contents. The entity list starts with the first table and ends with
// the last index, and it points at the same objects the accessors return.
TEST(AppDatabaseTest, TableObjectsAreBuiltOnceAndShared)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    EXPECT_EQ(&db.branches(), &db.branches());
    EXPECT_EQ(&db.idxSettingsKey(), &db.idxSettingsKey());
    EXPECT_EQ(db.schemaEntities().first().table(), &db.branches());
    EXPECT_EQ(db.schemaEntities().last().index(), db.schema().indexes().last());
}
