// The schema of a new file, as SQLite keeps it, against the text written down for it; the
// entity list that creation, the change applier and the local-data wipe walk.
#include "../EnvelopeValues.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds a newly created database against a fixture with one CREATE statement per line. The helpers
// find and read that fixture and take object names from it; the tests compare them with
// sqlite_master, with the entity list and with the index definitions. Each test opens its own
// AppDatabase in a temporary directory declared before it, so the database is destroyed while the
// directory still exists. Work on the database goes through tasks that awaitTask waits for, and
// failures inside them arrive as DbError.
QString fixturePath(const QString& name)
{
    return sourcePath(QStringLiteral("tests/data/schema/fixtures/") + name);
}

// The expected statements, one a line, in creation order.
QStringList expectedSchema()
{
    QFile file(fixturePath(QStringLiteral("expected-schema.sql")));
    // An unreadable fixture gives an empty list, which the size checks in the tests turn into a
    // failure.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Skipping empty parts drops the piece after the final newline. A statement broken over two
    // lines would count as two.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Table names are quoted and land in the first group, index names are bare and land in the second:
// CREATE TABLE "outbox" gives outbox. Text that fits neither form gives an empty name. IF NOT
// EXISTS is not expected, because SQLite drops it from the text it keeps.
QString objectName(const QString& statement)
{
    static const QRegularExpression pattern(
        QString::fromLatin1(R"re(^CREATE (?:TABLE "(\w+)"|(?:UNIQUE )?INDEX (\w+)))re"));
    const QRegularExpressionMatch match = pattern.match(statement);
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

} // namespace

TEST(SchemaTest, NewFileHoldsExactlyTheWrittenDownSchema)
{
    const QStringList expected = expectedSchema();
    // 49 tables and 31 indexes; a new table or index needs these numbers and the fixture changed
    // together.
    ASSERT_EQ(expected.size(), 49 + 31);

    QTemporaryDir dir;
    AppDatabase db(dir.path());
    const QStringList actual = awaitTask(db.run([](Connection& c) {
        QStringList statements;
        // The filter leaves out SQLite's own objects, such as the sequence table for AUTOINCREMENT
        // and the automatic indexes behind text primary keys. In a new file, rowid order is
        // creation order.
        for (const ResultRow& row : c.query(QStringLiteral(
                 "SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid")))
            statements.append(row.at(0).toText());
        return statements;
    }));
    // Stops the test on a length mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "entry " << i + 1;
}

TEST(SchemaTest, EntityListHasTheTablesThenTheIndexesInCreationOrder)
{
    QStringList expectedNames;
    for (const QString& statement : expectedSchema())
        expectedNames.append(objectName(statement));

    QTemporaryDir dir;
    AppDatabase db(dir.path());
    const QList<SchemaEntity> entities = db.schemaEntities();
    ASSERT_EQ(entities.size(), expectedNames.size());
    for (qsizetype i = 0; i < entities.size(); ++i) {
        SCOPED_TRACE(expectedNames[i].toStdString());
        EXPECT_EQ(entities[i].name(), expectedNames[i]);
        // Positions 0 to 48 must be tables and the rest indexes, because an index can only be
        // created once its table exists.
        EXPECT_EQ(entities[i].table() != nullptr, i < 49);
        if (entities[i].index()) {
            // Only index statements can be compared directly; those of tables carry IF NOT EXISTS,
            // which the fixture lacks.
            EXPECT_EQ(entities[i].index()->createStatement(), expectedSchema()[i]);
        }
    }

    // The seven local tables carry no envelope; the change applier must never find them.
    const QStringList local = {QStringLiteral("print_jobs"),    QStringLiteral("pending_order_actions"),
                               QStringLiteral("outbox"),        QStringLiteral("sync_cursors"),
                               QStringLiteral("conflicts"),     QStringLiteral("hlc_state"),
                               QStringLiteral("paired_devices")};
    int replicated = 0;
    for (const TableDefinition* table : db.schema().tables()) {
        SCOPED_TRACE(table->actualTableName().toStdString());
        EXPECT_EQ(table->isReplicated(), !local.contains(table->actualTableName()));
        EXPECT_EQ(db.schema().tableNamed(table->actualTableName()), table);
        replicated += table->isReplicated() ? 1 : 0;
    }
    // 49 - 7 = 42. The loop alone would not notice a local table that is missing from the schema
    // or misspelt in the list.
    EXPECT_EQ(replicated, 42);
    EXPECT_EQ(db.schema().tableNamed(u"no_such_table"), nullptr);
}

TEST(SchemaTest, CreatingAnExistingIndexFailsWhileAnExistingTableIsLeftAlone)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    // The table already exists, so its IF NOT EXISTS makes this a call without effect.
    awaitTask(db.run([&db](Connection& c) { c.createTable(db.invoices()); }));
    EXPECT_THROW(awaitTask(db.run([&db](Connection& c) { c.createIndex(db.idxInvoicesIssued()); })), DbError);
}

TEST(SchemaTest, OneOnlineOrderPerBackendIdEvenWhenTheFirstIsDeleted)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    // Both orders share everything but id and deletedAt, so a refusal of the second can only come
    // from a unique rule on the shared values.
    auto order = [](const QString& id, std::optional<qint64> deletedAt) {
        OnlineOrdersCompanion values;
        stampEnvelope(values, id);
        values.deletedAt = deletedAt;
        values.backendOrderId = QStringLiteral("backend-1");
        values.platform = QStringLiteral("p");
        values.externalCode = QStringLiteral("X-1");
        values.status = QStringLiteral("RECEIVED");
        values.total = qint64(1000);
        values.unifiedPayloadJson = QStringLiteral("{}");
        values.receivedAt = qint64(1);
        return values;
    };
    // Stored as already deleted, with deletedAt 5. It still occupies its backend id, so the live
    // order o2 is refused.
    awaitTask(db.insert(db.onlineOrders(), order(QStringLiteral("o1"), qint64(5))));
    EXPECT_THROW(awaitTask(db.insert(db.onlineOrders(), order(QStringLiteral("o2"), std::nullopt))), DbError);
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM online_orders"))).toInteger(), 1);
}

TEST(SchemaTest, EveryIndexCoversColumnsItsTableDeclares)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    for (const IndexDefinition* index : db.schema().indexes()) {
        SCOPED_TRACE(index->name().toStdString());
        const TableDefinition* table = db.schema().tableNamed(index->table().sqlName);
        // ASSERT, as the table is dereferenced below.
        ASSERT_NE(table, nullptr);
        ASSERT_FALSE(index->columns().isEmpty());
        for (const QString& column : index->columnNames())
            EXPECT_TRUE(table->columnsByName().contains(column)) << column.toStdString();
        // As SQLite built it from the statement: the same table and columns, in that order.
        const QStringList built = awaitTask(db.run([index](Connection& c) {
            QStringList names;
            for (const ResultRow& row : c.query(
                     QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index->name()}))
                names.append(row.at(0).toText());
            return names;
        }));
        EXPECT_EQ(built, index->columnNames());
        EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = ?"),
                                          {index->name()}))
                      .toText(),
                  table->actualTableName());
    }
    // The result holds pointers to the database's own index objects, so comparing addresses is
    // enough. A table without a unique index gives an empty list.
    EXPECT_EQ(db.schema().uniqueIndexesOf(db.settings().layout()),
              QList<const IndexDefinition*>{&db.idxSettingsKey()});
    EXPECT_TRUE(db.schema().uniqueIndexesOf(db.products().layout()).isEmpty());
}
