// Files written by every earlier schema version open at the current one with the same tables,
// columns and indexes as a new file, and keep their rows; a failing upgrade changes nothing.
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>

namespace {

QString upgradeFixturePath(const QString& name)
{
    return sourcePath(QStringLiteral("tests/data/schema/fixtures/") + name);
}

// Makes `path` a file of `version` from its hand-written script.
void writeVersionFile(const QString& path, int version)
{
    // Google Test allows ASSERT_TRUE only in a function returning void, so this helper hands
    // nothing back and the caller supplies the path.
    QFile script(upgradeFixturePath(QStringLiteral("version-%1.sql").arg(version)));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly | QIODevice::Text));
    // A plain Connection runs the script as it stands, with none of the upgrade steps that opening
    // through AppDatabase brings. It is destroyed on return, so callers open the AppDatabase on a
    // file that no other connection holds.
    Connection raw(path);
    raw.executeScript(QString::fromUtf8(script.readAll()));
}

// What two files must share: every table with its columns (name, type, NOT NULL, default, key)
// by column name, and every index with its statement, by name.
struct SchemaShape
{
    // Keying by column name leaves the position of a column out of the comparison. That is needed
    // because an upgrade can only append: a new file has delivery_name before subtotal in tickets,
    // an upgraded one has it after paid_total.
    std::map<QString, std::map<QString, QString>> tables;
    std::map<QString, QString> indexes;
    bool operator==(const SchemaShape&) const = default;
};

SchemaShape shapeOf(Connection& c)
{
    SchemaShape shape;
    // The filter drops SQLite's own objects, such as the automatic indexes behind primary keys,
    // which have no statement to compare. A row that is not an index is handled as a table.
    for (const ResultRow& row : c.query(
             QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))) {
        const QString name = row.at(1).text();
        if (row.at(0).text() == QLatin1String("index")) {
            // Indexes are compared by their whole CREATE statement, so an upgrade step has to
            // spell an index exactly as a new file does; even different spacing counts as a
            // difference. Tables are compared by columns instead, since adding a column rewrites
            // the stored table text.
            shape.indexes[name] = row.at(2).toText();
            continue;
        }
        auto& columns = shape.tables[name];
        for (const ResultRow& column : c.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk"
                                                              " FROM pragma_table_info(?)"),
                                               {name}))
            columns[column.at(0).text()] = QStringLiteral("%1 %2 %3 %4")
                                               .arg(column.at(1).toText(), column.at(2).toText(),
                                                    column.at(3).toString(), column.at(4).toText());
    }
    return shape;
}

// Builds the failure message by walking the expected shape and looking up each name in the actual
// one. Names that stand only in the actual shape are not met on that walk; they show through the
// differing sizes at the end. Equal shapes give an empty text.
std::string describeDifference(const SchemaShape& actual, const SchemaShape& expected)
{
    std::string text;
    for (const auto& [name, columns] : expected.tables) {
        const auto found = actual.tables.find(name);
        if (found == actual.tables.end())
            text += "missing table " + name.toStdString() + "\n";
        else if (found->second != columns)
            text += "different columns in " + name.toStdString() + "\n";
    }
    for (const auto& [name, statement] : expected.indexes) {
        const auto found = actual.indexes.find(name);
        if (found == actual.indexes.end() || found->second != statement)
            text += "missing or different index " + name.toStdString() + "\n";
    }
    if (actual.tables.size() != expected.tables.size() || actual.indexes.size() != expected.indexes.size())
        text += "extra tables or indexes\n";
    return text;
}

// Gives the reference shape that upgraded files are held against. The directory is empty, so
// AppDatabase creates its file at the current version. The database is declared after the
// directory and therefore destroyed first, before its folder is removed.
SchemaShape newFileShape()
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    return awaitTask(db.run([](Connection& c) { return shapeOf(c); }));
}

qint64 count(Connection& c, const QString& table)
{
    // SQLite cannot bind an identifier, so the table name is written into the statement; callers
    // pass fixed names only.
    return c.queryValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInteger();
}

} // namespace

TEST(SchemaUpgradeTest, EveryEarlierVersionOpensAsTheCurrentSchemaAndKeepsItsRows)
{
    const SchemaShape expected = newFileShape();
    // The exact sizes guard the reference itself: without them, two shapes that lack the same
    // table would still compare equal. Adding a table or an index to the schema means changing
    // these numbers.
    ASSERT_EQ(expected.tables.size(), 49u);
    ASSERT_EQ(expected.indexes.size(), 31u);

    // The upper bound is written out and not taken from AppDatabase::schemaVersion, so a new
    // schema version needs it raised and a script for the version before added to the fixtures.
    for (int version = 1; version <= 9; ++version) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
        writeVersionFile(path, version);

        AppDatabase db(path);
        // Everything is read in one task and carried out by value, so the connection is used only
        // inside the callback and the expectations run afterwards on plain data.
        struct Outcome
        {
            SchemaShape shape;
            qint64 userVersion = 0;
            std::map<QString, qint64> counts;
            QList<SqlValue> addedToOldTicket;
            SqlValue methodId;
            SqlValue orderTag;
            SqlValue callTag;
            std::optional<Ticket> ticket;
        };
        const Outcome outcome = awaitTask(db.run([&db](Connection& c) {
            Outcome o;
            o.shape = shapeOf(c);
            o.userVersion = c.queryValue(QStringLiteral("PRAGMA user_version")).toInteger();
            for (const char* table :
                 {"branches", "devices", "settings", "tickets", "ticket_items", "customers",
                  "account_transactions", "online_orders", "print_jobs", "outbox", "incoming_calls",
                  "delivery_contacts", "invoices", "expenses", "paired_devices"})
                o.counts[QString::fromUtf8(table)] = count(c, QString::fromUtf8(table));
            const ResultRow added =
                c.query(QStringLiteral("SELECT delivery_name, delivery_phone, delivery_address,"
                                       " test_tag FROM tickets WHERE id = 't1'"))
                    .value(0);
            o.addedToOldTicket = added.values();
            o.methodId =
                c.queryValue(QStringLiteral("SELECT method_id FROM account_transactions WHERE id = 'a1'"));
            o.orderTag = c.queryValue(QStringLiteral("SELECT test_tag FROM online_orders WHERE id = 'o1'"));
            o.callTag =
                c.queryValue(QStringLiteral("SELECT test_tag FROM incoming_calls WHERE id = 'call1'"));
            o.ticket = c.selectOne(db.tickets(), u"WHERE id = ?", {QStringLiteral("t1")});
            return o;
        }));

        EXPECT_EQ(outcome.userVersion, AppDatabase::schemaVersion);
        EXPECT_TRUE(outcome.shape == expected) << describeDifference(outcome.shape, expected);

        // Incoming calls have a fixture row from version 4 and delivery contacts from version 5,
        // so version 4 expects 1 and 0. The last three tables hold no rows in any fixture but must
        // exist after the upgrade, or counting them would fail.
        const std::map<QString, qint64> expectedCounts = {{"branches", 1},
                                                          {"devices", 1},
                                                          {"settings", 1},
                                                          {"tickets", 2},
                                                          {"ticket_items", 1},
                                                          {"customers", 1},
                                                          {"account_transactions", 1},
                                                          {"online_orders", 1},
                                                          {"print_jobs", 1},
                                                          {"outbox", 1},
                                                          {"incoming_calls", version >= 4 ? 1 : 0},
                                                          {"delivery_contacts", version >= 5 ? 1 : 0},
                                                          {"invoices", 0},
                                                          {"expenses", 0},
                                                          {"paired_devices", 0}};
        EXPECT_EQ(outcome.counts, expectedCounts);

        for (const SqlValue& value : outcome.addedToOldTicket)
            EXPECT_TRUE(value.isNull()) << "columns added by the upgrade read null on older rows";
        EXPECT_TRUE(outcome.methodId.isNull());
        EXPECT_TRUE(outcome.orderTag.isNull());
        // From version 5 the fixture's own call row carries a tag, which the upgrade must not
        // overwrite. At version 4 the row is there with a null tag, and below 4 there is no such
        // row, which queryValue also gives as null.
        if (version >= 5)
            EXPECT_EQ(outcome.callTag, SqlValue("panel-test"));
        else
            EXPECT_TRUE(outcome.callTag.isNull());

        // The typed layer reads an upgraded row whatever the order of its columns.
        ASSERT_TRUE(outcome.ticket.has_value());
        EXPECT_EQ(outcome.ticket->ticketNo, QStringLiteral("K1-000001"));
        EXPECT_EQ(outcome.ticket->total, 4500);
        EXPECT_FALSE(outcome.ticket->testTag.has_value());
    }
}

TEST(SchemaUpgradeTest, UpgradedColumnsStandAfterTheOlderOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    writeVersionFile(path, 1);
    AppDatabase db(path);
    const QStringList lastColumns = awaitTask(db.run([](Connection& c) {
        QStringList names;
        for (const ResultRow& row : c.query(QStringLiteral("SELECT name FROM pragma_table_info('tickets')")))
            names.append(row.at(0).text());
        // Five names are taken so that paid_total, the last column of the old table, is seen
        // directly before the four added ones.
        return names.mid(names.size() - 5);
    }));
    EXPECT_EQ(lastColumns,
              (QStringList{"paid_total", "delivery_name", "delivery_phone", "delivery_address", "test_tag"}));
}

TEST(SchemaUpgradeTest, FailedUpgradeLeavesTheFileAtItsVersionAndTheNextOpenRetries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brevano.sqlite"));
    writeVersionFile(path, 1);
    {
        // An index under a name that a later step creates makes that step fail, after the
        // earlier steps already ran.
        Connection raw(path);
        // The clash has to come from a late step: a failure in the first one would leave nothing
        // to roll back and prove less.
        raw.execute(QStringLiteral("CREATE INDEX idx_delivery_contacts_phone ON tickets (note)"));
    }

    {
        AppDatabase db(path);
        // The error of the failed upgrade comes out of the first awaited task, not out of the
        // constructor, so the query stands inside the expectation.
        EXPECT_THROW(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tickets"))), DbError);
    }
    {
        // A plain Connection looks at the file without starting another upgrade.
        Connection raw(path);
        EXPECT_EQ(raw.queryValue(QStringLiteral("PRAGMA user_version")).toInteger(), 1);
        EXPECT_TRUE(
            raw.queryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'paired_devices'"))
                .isNull())
            << "the steps before the failing one were rolled back";
        EXPECT_TRUE(raw.queryValue(QStringLiteral("SELECT name FROM pragma_table_info('account_transactions')"
                                                  " WHERE name = 'method_id'"))
                        .isNull());
        EXPECT_EQ(count(raw, QStringLiteral("tickets")), 2);
        // Removing the planted index takes away the only obstacle, so the next open can run all
        // steps again from version 1.
        raw.execute(QStringLiteral("DROP INDEX idx_delivery_contacts_phone"));
    }

    AppDatabase db(path);
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("PRAGMA user_version"))).toInteger(),
              AppDatabase::schemaVersion);
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tickets"))).toInteger(), 2);
    const SchemaShape shape = awaitTask(db.run([](Connection& c) { return shapeOf(c); }));
    const SchemaShape expected = newFileShape();
    EXPECT_TRUE(shape == expected) << describeDifference(shape, expected);
}
