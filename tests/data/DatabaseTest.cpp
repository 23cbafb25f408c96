// The access layer at work on a real file: typed writes and reads, transactions, errors as they
// reach the awaiting caller, written-table reports and live queries.
#include "EnvelopeValues.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// A type unrelated to DbError, so a test can tell that an exception from a transaction body
// arrives as thrown and not wrapped.
struct RefusedByBody : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Fills the columns that synchronised rows share with fixed values; the text repeats the 1000,
// padded to fifteen digits. Stamping the same companion again gives it a new id and keeps its
// other fields.
template <typename Companion> void stamp(Companion& c, const QString& id)
{
    stampEnvelope(c, id, 1000, QStringLiteral("000000000001000-00000-d1"));
}

// Sets the envelope and the name and leaves the other columns absent, so the table's defaults
// apply.
SectionsCompanion section(const QString& id, const QString& name)
{
    SectionsCompanion c;
    stamp(c, id);
    c.name = name;
    return c;
}

class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest()
        : db(dir.path())
    {
        // Keeps one entry per report, so a test can check how many commits were announced and not
        // just which tables.
        QObject::connect(&db, &Database::tablesChanged,
                         [this](const QSet<QString>& tables) { announced.append(tables); });
    }

    QSet<QString> allAnnounced() const
    {
        QSet<QString> all;
        for (const auto& tables : announced)
            all.unite(tables);
        return all;
    }

    // Must stay above db: members are built in this order, and db's constructor needs the path.
    // Destruction runs the other way, so the database goes before its folder is removed.
    QTemporaryDir dir;
    AppDatabase db;
    QList<QSet<QString>> announced;
};

} // namespace

// Covers the three states of a column: written, left to its default, and null when it has no
// default.
TEST_F(DatabaseTest, TypedWritesStoreDefaultsAndReadBack)
{
    BranchesCompanion branch;
    stamp(branch, QStringLiteral("b1"));
    branch.name = QStringLiteral("Merkez Şube");
    awaitTask(db.insert(db.branches(), branch));

    const auto stored =
        awaitTask(db.selectOne(db.branches(), QStringLiteral("WHERE id = ?"), {QStringLiteral("b1")}));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, QStringLiteral("Merkez Şube"));
    EXPECT_EQ(stored->currency, QStringLiteral("TRY"));
    EXPECT_EQ(stored->defaultLanguage, QStringLiteral("tr"));
    EXPECT_FALSE(stored->address.has_value());

    // The companion carries the currency alone, so the name stored earlier must survive the
    // update.
    BranchesCompanion currency;
    currency.currency = QStringLiteral("EUR");
    EXPECT_EQ(awaitTask(db.update(db.branches(), currency, QStringLiteral("id = ?"), {QStringLiteral("b1")})),
              1);
    // With no column present there is nothing to set. The result is 0 changed rows and no error,
    // although the condition matches b1.
    EXPECT_EQ(awaitTask(db.update(db.branches(), BranchesCompanion(), QStringLiteral("id = ?"),
                                  {QStringLiteral("b1")})),
              0);
    const QList<Branch> rows = awaitTask(db.select(db.branches()));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].currency, QStringLiteral("EUR"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Merkez Şube"));

    DiningTablesCompanion table;
    stamp(table, QStringLiteral("t1"));
    // No section s1 is stored, and the insert is expected to succeed all the same.
    table.sectionId = QStringLiteral("s1");
    table.name = QStringLiteral("M01");
    table.posX = 12.25;
    awaitTask(db.insert(db.diningTables(), table));
    // One row exists, so selectOne needs no condition; the optional is dereferenced unchecked for
    // that reason.
    const DiningTable readTable = *awaitTask(db.selectOne(db.diningTables()));
    EXPECT_EQ(readTable.capacity, 4);
    EXPECT_EQ(readTable.shape, QStringLiteral("rect"));
    // 12.25 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(readTable.posX, 12.25);
    EXPECT_FALSE(readTable.posY.has_value());

    LanguagesCompanion language;
    stamp(language, QStringLiteral("l1"));
    language.code = QStringLiteral("tr");
    language.name = QStringLiteral("Türkçe");
    language.isDefault = true;
    awaitTask(db.insert(db.languages(), language));
    const Language readLanguage = *awaitTask(db.selectOne(db.languages()));
    // False and true here are column defaults, while isDefault was written; the three flags have
    // to come back as booleans.
    EXPECT_FALSE(readLanguage.isRtl);
    EXPECT_TRUE(readLanguage.isActive);
    EXPECT_TRUE(readLanguage.isDefault);
}

TEST_F(DatabaseTest, InsertOrUpdateKeepsAbsentColumnsAndKeysStayUnique)
{
    // The body runs on the connection inside one transaction, so both pairs of writes commit
    // together.
    awaitTask(db.transaction([this](Connection& c) {
        PairedDevicesCompanion device;
        device.deviceId = QStringLiteral("d2");
        device.name = QStringLiteral("Kasa 2");
        device.mode = QStringLiteral("TERMINAL");
        device.tokenHash = QStringLiteral("old");
        device.devicePrefix = QStringLiteral("K2");
        device.pairedAt = qint64(1);
        c.insertOrUpdate(db.pairedDevices(), device);
        // Sets two columns that the companion leaves absent. The second insertOrUpdate must keep
        // them, whereas a delete followed by an insert would lose the 5 and the address.
        c.execute(QStringLiteral("UPDATE paired_devices SET last_seen_at = 5, last_address = '10.0.0.2'"));
        device.tokenHash = QStringLiteral("new");
        device.pairedAt = qint64(9);
        device.revokedAt = std::nullopt;
        c.insertOrUpdate(db.pairedDevices(), device);

        HlcStateCompanion clock;
        clock.id = qint64(1);
        clock.lastHlc = QStringLiteral("a");
        c.insertOrUpdate(db.hlcState(), clock);
        clock.lastHlc = QStringLiteral("b");
        // The same id meets the existing row, so the value changes from "a" to "b" and the table
        // stays at one row.
        c.insertOrUpdate(db.hlcState(), clock);
    }));
    const QList<PairedDevice> devices = awaitTask(db.select(db.pairedDevices()));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].tokenHash, QStringLiteral("new"));
    EXPECT_EQ(devices[0].pairedAt, 9);
    EXPECT_EQ(devices[0].lastSeenAt, 5);
    EXPECT_EQ(devices[0].lastAddress, QStringLiteral("10.0.0.2"));
    const QList<HlcStateRow> clocks = awaitTask(db.select(db.hlcState()));
    ASSERT_EQ(clocks.size(), 1);
    EXPECT_EQ(clocks[0].lastHlc, QStringLiteral("b"));

    SettingsCompanion setting;
    stamp(setting, QStringLiteral("s1"));
    setting.key = QStringLiteral("pos.ask_guest_count");
    setting.value = QStringLiteral("true");
    setting.deletedAt = qint64(5);
    awaitTask(db.insert(db.settings(), setting));
    // A new id rules out a clash on the primary key, leaving the repeated setting key as the
    // cause. The stored row has deletedAt set, so deleted rows still occupy their key.
    stamp(setting, QStringLiteral("s2"));
    try {
        awaitTask(db.insert(db.settings(), setting));
        ADD_FAILURE() << "a second row for one key must be refused, deleted or not";
    } catch (const DbError& error) {
        EXPECT_EQ(error.code(), 19);
        // An extended code carries the primary code in its low byte: 2067 is 19 + 8 * 256, and 19
        // is the plain constraint error.
        EXPECT_EQ(error.extendedCode(), 2067) << "SQLITE_CONSTRAINT_UNIQUE";
    }
}

// A plain SQLite rowid starts again at 1 once the table is empty. Here a number that was handed
// out must stay used, even after its row is deleted.
TEST_F(DatabaseTest, OutboxSequenceNeverRepeats)
{
    // Entries differ in their change id alone; status and attempts stay absent to show their
    // defaults.
    auto entry = [](const QString& change) {
        OutboxCompanion c;
        c.changeId = change;
        c.tableName_ = QStringLiteral("sections");
        c.rowId = QStringLiteral("s1");
        c.op = QStringLiteral("UPSERT");
        c.hlc = QStringLiteral("h");
        c.payloadJson = QStringLiteral("{}");
        c.target = QStringLiteral("HUB");
        c.createdAt = qint64(1);
        return c;
    };
    const qint64 first = awaitTask(db.insert(db.outbox(), entry(QStringLiteral("c1"))));
    const qint64 second = awaitTask(db.insert(db.outbox(), entry(QStringLiteral("c2"))));
    EXPECT_GT(second, first);
    // Empties the table between the inserts. If the first two got 1 and 2, the third must get at
    // least 3, where a reused rowid would give 1.
    awaitTask(db.execute(QStringLiteral("DELETE FROM outbox")));
    const qint64 third = awaitTask(db.insert(db.outbox(), entry(QStringLiteral("c3"))));
    EXPECT_GT(third, second);
    const OutboxEntry row = *awaitTask(db.selectOne(db.outbox()));
    EXPECT_EQ(row.status, QStringLiteral("PENDING"));
    EXPECT_EQ(row.attempts, 0);
    // The value returned by insert is the row's own seq, so a caller needn't read the row back to
    // learn it.
    EXPECT_EQ(row.seq, third);
}

TEST_F(DatabaseTest, ErrorsReachTheCallerWithTheirTypeAndText)
{
    try {
        // Fails when SQLite prepares the statement, with the generic code 1 and SQLite's own text
        // naming the table.
        awaitTask(db.execute(QStringLiteral("SELECT * FROM no_such_table")));
        ADD_FAILURE();
    } catch (const DbError& error) {
        EXPECT_EQ(error.code(), 1);
        EXPECT_TRUE(error.message().contains(QStringLiteral("no_such_table")));
    }

    try {
        awaitTask(db.transaction([this](Connection& c) {
            // Gives the rollback something to undo; the count of 0 below would mean little without
            // it.
            c.insert(db.sections(), section(QStringLiteral("s1"), QStringLiteral("Salon")));
            throw RefusedByBody("kept as thrown");
        }));
        ADD_FAILURE();
    } catch (const RefusedByBody& error) {
        EXPECT_STREQ(error.what(), "kept as thrown");
    }
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM sections"))).integer(), 0);

    BranchesCompanion nameless;
    stamp(nameless, QStringLiteral("b1"));
    try {
        // Captures a copy, so the companion is still intact when the expected message is built
        // from it.
        awaitTask(db.transaction([this, nameless](Connection& c) {
            c.insert(db.sections(), section(QStringLiteral("s1"), QStringLiteral("Salon")));
            c.insert(db.branches(), nameless);
        }));
        ADD_FAILURE();
    } catch (const InvalidDataError& error) {
        // The whole text is compared, down to the line breaks and the bullet, because it names the
        // rejected companion and the missing column.
        EXPECT_EQ(
            error.message(),
            QStringLiteral("Sorry, ") + nameless.toString() +
                QStringLiteral(" cannot be used for that because: \n• name: This value was required, but "
                               "isn't present\n"));
    }
    EXPECT_EQ(awaitTask(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM sections"))).integer(), 0)
        << "the whole transaction was rolled back";
    // Raw SQL bypasses the typed columns, so the value 2 reaches SQLite and the table's own
    // constraint has to reject it.
    EXPECT_THROW(
        awaitTask(db.execute(QStringLiteral("INSERT INTO languages (id, branch_id, created_at, updated_at, "
                                            "hlc, origin_device_id, code, name, is_rtl) "
                                            "VALUES ('l', 'b', 1, 1, 'h', 'd', 'x', 'X', 2)"))),
        DbError)
        << "the boolean CHECK";
    // SQLite itself would read an unbound parameter as NULL, so the access layer has to compare
    // the counts and refuse.
    EXPECT_THROW(awaitTask(db.queryValue(QStringLiteral("SELECT ?"))), DbError) << "unbound parameter";
}

// Reports are collected per transaction and sent after its commit; a transaction that throws sends
// none, even if some of its inserts succeeded.
TEST_F(DatabaseTest, CommitsAnnounceTheirTablesAndRollbacksNothing)
{
    awaitTask(db.transaction([this](Connection& c) {
        c.insert(db.sections(), section(QStringLiteral("s1"), QStringLiteral("Salon")));
        // No dining table is stored, so this changes no row and is still reported: what counts is
        // the table a statement writes to.
        c.execute(QStringLiteral("UPDATE dining_tables SET name = name"));
    }));
    // The report can arrive after the awaited commit has returned, hence the wait. Taking it out
    // of the list lets the later checks count from zero.
    ASSERT_TRUE(waitUntil([this] { return !announced.isEmpty(); }));
    EXPECT_EQ(announced.takeFirst(), (QSet<QString>{"sections", "dining_tables"}));

    EXPECT_THROW(
        awaitTask(db.transaction([this](Connection& c) { c.insert(db.products(), ProductsCompanion()); })),
        InvalidDataError);
    EXPECT_THROW(awaitTask(db.transaction([this](Connection& c) {
                     c.insert(db.sections(), section(QStringLiteral("s2"), QStringLiteral("Bahçe")));
                     throw RefusedByBody("no");
                 })),
                 RefusedByBody);
    // The inner exception isn't caught in the outer body, so it leaves both levels and nothing is
    // committed.
    EXPECT_THROW(awaitTask(db.transaction([this](Connection& c) {
                     c.transaction([this](Connection& inner) { inner.insert(db.roles(), RolesCompanion()); });
                 })),
                 InvalidDataError);

    // Writes the update hook would miss: a replace that removes the old row, a delete of all.
    ValueMap replacement = section(QStringLiteral("s1"), QStringLiteral("Teras")).toColumns();
    awaitTask(db.run(
        [this, replacement](Connection& c) { c.insert(db.sections(), replacement, InsertMode::OrReplace); }));
    awaitTask(db.execute(QStringLiteral("DELETE FROM outbox")));
    // A read, placed last to show that it adds no report.
    awaitTask(db.execute(QStringLiteral("SELECT COUNT(*) FROM users")));
    ASSERT_TRUE(waitUntil([this] { return announced.size() >= 2; }));
    // Exactly two entries in commit order: the three failed transactions and the read left none.
    EXPECT_EQ(announced, (QList<QSet<QString>>{{"sections"}, {"outbox"}}));
    EXPECT_EQ(awaitTask(db.selectOne(db.sections()))->name, QStringLiteral("Teras"));
}

// A transaction opened inside another one acts as a savepoint. Its failure undoes s2 alone,
// provided the outer body catches the exception; otherwise the outer transaction rolls back as
// well.
TEST_F(DatabaseTest, SavepointRollbackKeepsTheOuterTransaction)
{
    awaitTask(db.transaction([this](Connection& c) {
        c.insert(db.sections(), section(QStringLiteral("s1"), QStringLiteral("Salon")));
        try {
            c.transaction([this](Connection& inner) {
                inner.insert(db.sections(), section(QStringLiteral("s2"), QStringLiteral("Bahçe")));
                throw RefusedByBody("inner only");
            });
        } catch (const RefusedByBody&) {
        }
    }));
    const QList<Section> sections = awaitTask(db.select(db.sections()));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].id, QStringLiteral("s1"));
}

TEST_F(DatabaseTest, LiveQueriesRerunCoalescedOnlyForTheirTables)
{
    QObject owner;
    QList<int> results;
    // The arguments are the watched tables, the query run on the connection, the owner and the
    // receiver of results. A QPointer is used because the owner may delete the live query.
    QPointer<LiveQuery> live = db.watch(
        {db.sections()},
        [this](Connection& c) { return int(c.select(db.sections(), u"WHERE deleted_at IS NULL").size()); },
        &owner, [&results](int count) { results.append(count); });
    // The first result comes without a write. Waiting for it keeps that run from merging with the
    // one caused by the next insert.
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results.last(), 0);

    awaitTask(db.insert(db.sections(), section(QStringLiteral("s1"), QStringLiteral("Salon"))));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.last(), 1);

    // Other tables, rollbacks and reads leave it alone.
    CategoriesCompanion category;
    stamp(category, QStringLiteral("c1"));
    category.name = QStringLiteral("Çorbalar");
    awaitTask(db.insert(db.categories(), category));
    EXPECT_THROW(awaitTask(db.transaction([this](Connection& c) {
                     c.insert(db.sections(), section(QStringLiteral("s2"), QStringLiteral("Bahçe")));
                     throw RefusedByBody("no");
                 })),
                 RefusedByBody);
    awaitTask(db.select(db.sections()));

    // Many commits in a row: far fewer runs than commits, and the last one sees them all.
    std::vector<QCoro::Task<qint64>> writes;
    // The twenty inserts are started before one is awaited, so commits follow each other closely
    // enough for re-runs to be merged.
    for (int i = 0; i < 20; ++i)
        writes.push_back(
            db.insert(db.sections(), section(QStringLiteral("n%1").arg(i), QStringLiteral("N"))));
    for (auto& write : writes)
        awaitTask(std::move(write));
    // s1 plus the twenty new rows makes 21; s2 was rolled back and doesn't count.
    ASSERT_TRUE(waitUntil([&] { return results.last() == 21; }));
    // Two results came before the loop, so one run per commit would give 22.
    EXPECT_LT(results.size(), 2 + 20);
    // A re-run for the category or the rollback would have found one section again and added a
    // second 1.
    EXPECT_EQ(results.count(1), 1) << "no re-run for the category or the rollback";

    // Deleting the object is how a live query is stopped.
    delete live.data();
    awaitTask(db.insert(db.sections(), section(QStringLiteral("late"), QStringLiteral("L"))));
    const qsizetype runs = results.size();
    // One more round trip gives a stray re-run for the last insert time to show up.
    awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
    EXPECT_EQ(results.size(), runs);
}

TEST_F(DatabaseTest, CloseLetsQueuedWorkFinishWithoutBlockingTheCaller)
{
    // The worker is held inside a job until close() has returned to the test; a close that
    // waited for the worker would only return once the releaser gives up.
    std::atomic<bool> closeReturned = false;
    std::atomic<bool> release = false;
    bool releasedAfterClose = false;
    // Runs on its own thread because the test thread may be stuck in close(). The 20 second limit
    // turns such a block into a failed check instead of a hang.
    std::thread releaser([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!closeReturned.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // A plain bool is enough: it is written before the thread ends and read after join().
        releasedAfterClose = closeReturned.load();
        release = true;
    });
    // Occupies the worker, so the work queued next can't start before the release.
    QCoro::Task<void> held = db.run([&release](Connection& c) {
        while (!release.load())
            std::this_thread::yield();
        c.insert(SectionsTable(), section(QStringLiteral("s1"), QStringLiteral("Salon")));
    });
    // Changes the row that the held job inserts, so a result of 1 also proves that the two ran in
    // order.
    QCoro::Task<int> queued = db.execute(QStringLiteral("UPDATE sections SET name = 'Teras'"));
    bool closed = false;
    // The database and the flag are passed as parameters, which are copied into the coroutine's
    // frame. Captures would live in the temporary lambda, which is gone once this statement ends.
    auto closing = [](Database& database, bool* done) -> QCoro::Task<void> {
        co_await database.close();
        *done = true;
    }(db, &closed);
    // Reached as soon as close() has suspended the coroutine, while the worker is still held.
    closeReturned = true;
    releaser.join();
    EXPECT_TRUE(releasedAfterClose);
    // The database counts as closed from the call on, although the awaited close hasn't completed
    // and queued work is still to finish.
    EXPECT_TRUE(db.isClosed());
    EXPECT_FALSE(closed);
    ASSERT_TRUE(waitUntil([&closed] { return closed; }));
    awaitTask(std::move(held));
    EXPECT_EQ(awaitTask(std::move(queued)), 1);
    // Work issued after close() is refused, unlike the update that was queued before it.
    EXPECT_THROW(awaitTask(db.queryValue(QStringLiteral("SELECT 1"))), DbError);
    awaitTask(db.close()); // a second close completes at once

    // The file was closed with its last write in it.
    Connection reopened(db.filePath());
    // Read through a separate connection, so the value comes from the file and shows that both
    // queued writes reached it.
    EXPECT_EQ(reopened.queryValue(QStringLiteral("SELECT name FROM sections")).toText(),
              QStringLiteral("Teras"));
}

// The same INSERT text is run before and after the moves, so statements kept by the connection
// must stay usable along with the file handle.
TEST(ConnectionTest, MovesKeepTheOpenFileAndItsStatements)
{
    QTemporaryDir dir;
    Connection first(dir.filePath(QStringLiteral("a.sqlite")));
    first.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    first.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
    Connection moved(std::move(first));
    moved.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {2});
    Connection other(dir.filePath(QStringLiteral("b.sqlite")));
    // The target already has b.sqlite open and must give it up for a.sqlite. Table t exists in
    // a.sqlite alone, so the next insert would fail on the wrong file.
    other = std::move(moved);
    other.transaction([](Connection& c) { c.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {3}); });
    // 1 + 2 + 3, one row from before the moves and one after each of them.
    EXPECT_EQ(other.queryValue(QStringLiteral("SELECT SUM(n) FROM t")).toInteger(), 6);
    // The record of written tables moves along too, and several writes to t make one entry.
    EXPECT_EQ(other.takeCommittedTables(), QSet<QString>{QStringLiteral("t")});
}
