// Opening the database file: a new file, a current one, an older or newer one, failures that
// must leave the file as it was, and statements issued before the open step finished.
#include "data/AppDatabase.h"

#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>

namespace {

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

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
    AppDatabase db(dir.path());
    EXPECT_EQ(db.filePath(), dir.filePath(QStringLiteral("brevano.sqlite")));
    EXPECT_TRUE(AppDatabase::temporaryDirectoryConfigured());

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
    EXPECT_EQ(tables, expectedTables) << "created in list order";
    EXPECT_EQ(indexes, expectedIndexes);
    EXPECT_EQ(version, 6);
    EXPECT_EQ(journal, QStringLiteral("wal"));
    EXPECT_EQ(db.schemaEntities().size(), expectedTables.size() + expectedIndexes.size());
}

TEST(AppDatabaseTest, CurrentFileIsNeitherCreatedNorUpgradedButGetsItsPragmas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    {
        Connection raw(path);
        raw.executeScript(QStringLiteral("CREATE TABLE keep (x); PRAGMA user_version = 6;"));
    }
    AppDatabase db(path);
    const auto [tables, journal, synchronous] = awaitTask(db.run([](Connection& c) {
        return std::make_tuple(objectNames(c, QStringLiteral("table")),
                               c.queryValue(QStringLiteral("PRAGMA journal_mode")).toText(),
                               c.queryValue(QStringLiteral("PRAGMA synchronous")).toInteger());
    }));
    EXPECT_EQ(tables, QStringList{QStringLiteral("keep")});
    EXPECT_EQ(journal, QStringLiteral("wal"));
    EXPECT_EQ(synchronous, 1) << "NORMAL";
}

TEST(AppDatabaseTest, NewerFileIsRefusedAndLeftUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    {
        Connection raw(path);
        raw.executeScript(QStringLiteral("CREATE TABLE future (x); PRAGMA user_version = 7;"));
    }
    const QByteArray before = fileDigest(path);
    {
        AppDatabase db(dir.path());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
                ADD_FAILURE() << "a newer file must be refused";
            } catch (const DbError& error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("version 7"))) << error.what();
            }
        }
    }
    EXPECT_EQ(fileDigest(path), before);
    Connection raw(path);
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(), 7);
    EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA journal_mode")).toText(), QStringLiteral("delete"));
}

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
    EXPECT_EQ(objectNames(raw, QStringLiteral("table")), QStringList{QStringLiteral("t")});
}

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
    Database db(dir.filePath(QStringLiteral("x.sqlite")), 1, strategy);

    std::vector<QCoro::Task<int>> inserts;
    for (int i = 0; i < 5; ++i)
        inserts.push_back(db.execute(QStringLiteral("INSERT INTO items VALUES (?)"), {i}));
    for (auto& insert : inserts)
        EXPECT_EQ(awaitTask(std::move(insert)), 1);
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM items"))).integer(), 5);
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(preparations, 1);
}

TEST(AppDatabaseTest, TableObjectsAreBuiltOnceAndShared)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    EXPECT_EQ(&db.branches(), &db.branches());
    EXPECT_EQ(&db.idxSettingsKey(), &db.idxSettingsKey());
    EXPECT_EQ(db.schemaEntities().first().table(), &db.branches());
    EXPECT_EQ(db.schemaEntities().last().index(), db.schema().indexes().last());
}
