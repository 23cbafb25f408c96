// Prints replicated writes per second through the write path (one write per transaction, and
// 200 per transaction) next to raw sqlite3 running the same statements (row upsert, outbox
// insert, the clock row) in the same transactions, with its log synced as often; the same raw
// transactions handed to a bare thread and awaited (the floor of any awaited form); and changes
// applied per second from batches of 200 next to raw INSERT OR REPLACE of the same rows.
#include "../support/BareThread.h"
#include "../support/BenchGoals.h"
#include "../support/RawLogCheckpoints.h"
#include "../support/RawPragmas.h"
#include "../support/ServiceBenchProcess.h"
#include "ProductChanges.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/SystemClock.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/WalCheckpointer.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"
#include "sync/ChangeRecord.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncWriteContext.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Has to be a multiple of each transaction size, because the loops write whole transactions while
// the rate divides by this total. Sizes 1 and 200 give 4000 and 20 transactions; with 300 the last
// one would start at 3900 and 4200 rows would be written.
constexpr int totalWrites = 4000;
constexpr int batchSize = 200;

// Both pointers lead into run()'s frame, which stays in place while its loop waits for this
// coroutine. The task's result is dropped, so run() takes tasks of any result type.
template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, bool* done, QEventLoop* loop)
{
    co_await std::move(task);
    *done = true;
    // The flag is set first because quit() has no effect on a loop that isn't running yet; run()
    // then sees from the flag that there is nothing to wait for.
    loop->quit();
}

// Lets plain code wait for a coroutine while events are still delivered, which the task may need
// in order to resume.
template <typename T> void run(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    auto driver = drive(std::move(task), &done, &loop);
    // A QCoro task starts at once and may be finished when drive() returns. Its quit() has then
    // already passed, and exec() would wait forever.
    if (!done)
        loop.exec();
}

// Gives each database a folder of its own below the temporary directory, so no run meets rows or a
// log left by another.
QString folder(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path;
}

// A new file with the schema, created by the access layer and closed again.
QString preparedFile(const QTemporaryDir& dir, const char* name)
{
    const QString path = folder(dir, name);
    AppDatabase database(path);
    run(database.queryValue(QStringLiteral("SELECT 1")));
    // Closed before the path is returned, so the raw connection starts on a file that the access
    // layer no longer holds open.
    run(database.close());
    return AppDatabase::resolveFilePath(path);
}

// Accepts the three codes that aren't errors: OK from plain calls, DONE from a finished statement
// and ROW from one with a result. The text is the connection's latest error, so check a call
// before making the next one on the same connection.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Owns the connection and each statement made by prepare(); callers keep bare pointers that are
// valid only as long as this object.
struct RawDb
{
    explicit RawDb(const QString& file)
    {
        check(sqlite3_open(file.toUtf8().constData(), &db), db);
        check(setRawPragmasAsTheAppDoes(db), db);
    }
    ~RawDb()
    {
        // Statements go first: sqlite3_close() refuses with SQLITE_BUSY while any is left and
        // keeps the connection open.
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    void exec(const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused for long, so
        // it doesn't take scarce lookaside memory for it.
        check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db);
        statements.push_back(statement);
        return statement;
    }
    // Runs a statement that is done after one step; a result row would be dropped. The reset
    // readies it for the next run but keeps its bindings, so a parameter that isn't bound again
    // carries its old value over.
    void step(sqlite3_stmt* statement)
    {
        check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the array is gone when this returns. The
    // length counts bytes, not characters: "Ürün 1" has 6 characters and 8 bytes.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The values must stay equal to those that RawWritePath::transaction() binds by hand, or the two
// sides no longer write the same rows. For i = 5 that is "Ürün 5" at a price of 105.
ProductsCompanion product(int i)
{
    ProductsCompanion changes;
    changes.categoryId = QStringLiteral("cat-1");
    changes.name = QStringLiteral("Ürün %1").arg(i);
    changes.basePrice = 100 + i;
    return changes;
}

// The write path as the application calls it: each transaction awaited from the UI thread.
QCoro::Task<void> replicatedWrites(AppDatabase& database, SyncWriteContext& context, int perTransaction)
{
    const TableDefinition& products = database.products();
    for (int done = 0; done < totalWrites; done += perTransaction) {
        // The references hold because the transaction is awaited below before anything they name
        // goes away; the row range is copied. In batches of 200 the third body has done = 400 and
        // writes rows 400 to 599.
        std::function<void(Connection&)> body = [&context, &products, done, perTransaction](Connection& c) {
            for (int i = done; i < done + perTransaction; ++i)
                context.recordUpsert(c, products, product(i));
        };
        // The next transaction is handed over only when this one has ended, so every one pays for
        // its own round trip: 4000 of them with single writes, 20 with batches.
        co_await database.transaction(std::move(body));
    }
}

// Measures on a new database and returns writes per second. The clock is read before the
// checkpoint counts are fetched, so that query doesn't weigh on the rate.
double writePath(const QTemporaryDir& dir, const char* name, int perTransaction)
{
    AppDatabase database(folder(dir, name));
    SyncWriteContext context(database, DeviceIdentity{newId(), newId()}, OutboxTarget::cloud);
    // One awaited statement before the timer starts, so opening the database isn't measured.
    run(database.queryValue(QStringLiteral("SELECT 1")));
    QElapsedTimer timer;
    timer.start();
    run(replicatedWrites(database, context, perTransaction));
    // Nanoseconds to a rate per second: 4000 writes in 500,000,000 ns give 8000 per second.
    const double rate = totalWrites * 1e9 / double(timer.nsecsElapsed());
    std::function<WalCheckpointer::Counts(Connection&)> counting = [](Connection& c) {
        // A connection may have no checkpointer; the counts are then printed as zero.
        return c.walCheckpointer() ? c.walCheckpointer()->counts() : WalCheckpointer::Counts{};
    };
    // Here the result is needed, so awaitTask() is used in place of run(), which drops it.
    const WalCheckpointer::Counts counts = awaitTask(database.run(std::move(counting)));
    std::printf("      write path: %lld checkpoints, %lld restarts of the log with truncation\n",
                static_cast<long long>(counts.checkpoints), static_cast<long long>(counts.truncations));
    return rate;
}

// How the raw side syncs its log (see RawLogCheckpoints.h): as the application does, on a thread
// of its own every 1000 pages; inside its commits (SQLite's default); or never (less durable than
// the application, shown for comparison only).
enum class RawLog
{
    checkpointedOnThread,
    checkpointedInCommits,
    neverSynced
};

// The same rows through raw prepared statements: the row's upsert, its outbox row with the same
// whole-row payload text, and the clock row once per transaction with its last stamp (only the
// last one survives the transaction, in either form).
class RawWritePath
{
public:
    RawWritePath(const QString& file, RawLog log)
        : m_raw(file)
    {
        // With this setting the commit that brings the log to 1000 pages or more runs the
        // checkpoint itself, so its cost falls into the measured transaction.
        if (log == RawLog::checkpointedInCommits)
            m_raw.exec("PRAGMA wal_autocheckpoint = 1000");
        if (log == RawLog::checkpointedOnThread)
            m_checkpoints = std::make_unique<RawLogCheckpoints>(m_raw.db);
        // The update list leaves out created_at and branch_id, so an existing row would keep both.
        // The ids bound here are fresh, so in practice the statement inserts.
        m_upsert = m_raw.prepare(
            R"(INSERT INTO "products" ("id", "branch_id", "created_at", "updated_at", "hlc", "origin_device_id", )"
            R"("category_id", "name", "base_price") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT ("id") DO UPDATE SET )"
            R"("updated_at" = excluded."updated_at", "hlc" = excluded."hlc", "origin_device_id" = excluded."origin_device_id", )"
            R"("category_id" = excluded."category_id", "name" = excluded."name", "base_price" = excluded."base_price")");
        // Table name, operation and target are fixed in the text, which leaves five parameters to
        // bind.
        m_outbox = m_raw.prepare(
            R"(INSERT INTO "outbox" ("change_id", "table_name", "row_id", "op", "hlc", "payload_json", "target", "created_at") )"
            R"(VALUES (?, 'products', ?, 'UPSERT', ?, ?, 'CLOUD', ?))");
        // The table is used as a single row with id 1; each transaction overwrites the stamp of
        // the one before.
        m_clock = m_raw.prepare(R"(INSERT INTO "hlc_state" ("id", "last_hlc") VALUES (1, ?) )"
                                R"(ON CONFLICT ("id") DO UPDATE SET "last_hlc" = excluded."last_hlc")");
    }

    // Writes rows first to first + count - 1 in one transaction. That takes two statements per row
    // and one for the clock: 401 between BEGIN and COMMIT for 200 rows, 3 for a single row. The
    // count must be at least 1, or there is no stamp for the clock row.
    void transaction(int first, int count)
    {
        m_raw.step(m_begin);
        QString hlc;
        for (int i = first; i < first + count; ++i) {
            const QString id = newId();
            const qint64 now = SystemClock().nowMs();
            // The remainder keeps the counter between 0 and 999, so row 1234 gets 234. A batch of
            // 200 consecutive rows still has 200 different counters, which tells apart rows made
            // in the same millisecond.
            hlc = HlcTimestamp(now, i % 1000, m_device).toString();
            const QString label = QStringLiteral("Ürün %1").arg(i);
            // Parameter numbers follow the column list of the upsert, starting at 1. The same time
            // goes into created_at and updated_at, as in a row just made.
            bindText(m_upsert, 1, id);
            bindText(m_upsert, 2, m_branch);
            sqlite3_bind_int64(m_upsert, 3, now);
            sqlite3_bind_int64(m_upsert, 4, now);
            bindText(m_upsert, 5, hlc);
            bindText(m_upsert, 6, m_device);
            bindText(m_upsert, 7, QStringLiteral("cat-1"));
            bindText(m_upsert, 8, label);
            sqlite3_bind_int64(m_upsert, 9, 100 + i);
            m_raw.step(m_upsert);
            // The same whole-row payload text that the write path stores: every column, in order.
            const QString payload =
                QStringLiteral(
                    R"({"id":"%1","branch_id":"%2","created_at":%3,"updated_at":%3,"hlc":"%4",)"
                    R"("origin_device_id":"%5","deleted_at":null,"category_id":"cat-1","name":"%6",)"
                    R"("barcode":null,"image_path":null,"base_price":%7,"kdv_rate_bp":null,)"
                    R"("is_active":true,"sort_order":0})")
                    .arg(id, m_branch, QString::number(now), hlc, m_device, label, QString::number(100 + i));
            // The outbox row has an id of its own; row_id is what ties it to the product, and both
            // rows carry the same stamp.
            bindText(m_outbox, 1, newId());
            bindText(m_outbox, 2, id);
            bindText(m_outbox, 3, hlc);
            bindText(m_outbox, 4, payload);
            sqlite3_bind_int64(m_outbox, 5, now);
            m_raw.step(m_outbox);
        }
        // After the loop this is the stamp of the last row. It is written inside the same
        // transaction, so rows and clock are committed together.
        bindText(m_clock, 1, hlc);
        m_raw.step(m_clock);
        m_raw.step(m_commit);
    }

    [[nodiscard]] std::int64_t checkpoints() const
    {
        return m_checkpoints ? m_checkpoints->checkpoints() : 0;
    }

private:
    // Must stay the first member: the initialisers of m_begin and m_commit already prepare on it,
    // and as the first it is destroyed last, after the checkpoint helper that uses its connection.
    RawDb m_raw;
    std::unique_ptr<RawLogCheckpoints> m_checkpoints; // goes before the connection closes
    sqlite3_stmt* m_begin = m_raw.prepare("BEGIN");
    sqlite3_stmt* m_commit = m_raw.prepare("COMMIT");
    // These three are prepared in the constructor body, once the way of syncing the log is
    // settled.
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_outbox = nullptr;
    sqlite3_stmt* m_clock = nullptr;
    // One device and one branch for the object's whole life, so all its rows share them.
    const QString m_device = newId();
    const QString m_branch = newId();
};

double rawWrites(const QTemporaryDir& dir, const char* name, int perTransaction, RawLog log)
{
    // The file with its schema and the prepared statements are ready before the timer starts; only
    // transactions are measured.
    RawWritePath raw(preparedFile(dir, name), log);
    QElapsedTimer timer;
    timer.start();
    for (int done = 0; done < totalWrites; done += perTransaction)
        raw.transaction(done, perTransaction);
    const double rate = totalWrites * 1e9 / double(timer.nsecsElapsed());
    if (log == RawLog::checkpointedOnThread)
        std::printf("      raw: %lld checkpoints\n", static_cast<long long>(raw.checkpoints()));
    return rate;
}

// The floor of the awaited form: the raw transactions, each handed to a bare thread and awaited
// from the UI thread the way the database worker hands results back.
QCoro::Task<void> bareHopWrites(BareThread& thread, RawWritePath& raw, int perTransaction)
{
    for (int done = 0; done < totalWrites; done += perTransaction) {
        // The hop is a local of the coroutine and so lives in its frame while the coroutine is
        // suspended. The next transaction isn't handed over until this one is back, so two never
        // overlap on the connection.
        BareThreadHop hop{&thread, [&raw, done, perTransaction] { raw.transaction(done, perTransaction); }};
        co_await hop;
    }
}

double bareHopRawWrites(const QTemporaryDir& dir, const char* name, int perTransaction)
{
    RawWritePath raw(preparedFile(dir, name), RawLog::checkpointedOnThread);
    // Declared after the raw path, so the thread object is destroyed before the connection and
    // statements that its work uses.
    BareThread thread;
    QElapsedTimer timer;
    timer.start();
    run(bareHopWrites(thread, raw, perTransaction));
    return totalWrites * 1e9 / double(timer.nsecsElapsed());
}

// Changes of the receiving device's own branch, as its main register sends them.
QList<ChangeRecord> incomingChanges(const QString& branch)
{
    return productChanges(totalWrites, newId(), branch);
}

// Feeds the changes to the applier batch by batch and returns changes per second. Needs a new
// folder on each call, because the check at the end counts all rows of the table.
double applied(const QTemporaryDir& dir,
               const char* name,
               const QString& branch,
               const QList<ChangeRecord>& changes)
{
    AppDatabase database(folder(dir, name));
    // The device is new, but the branch is the one the changes were made for.
    SyncWriteContext context(database, DeviceIdentity{newId(), branch}, OutboxTarget::hub);
    RemoteChangeApplier applier(database, context, false, SystemClock::shared());
    run(database.queryValue(QStringLiteral("SELECT 1")));
    QElapsedTimer timer;
    timer.start();
    // mid() stops at the end of the list, so a last batch may be shorter than 200.
    for (qsizetype done = 0; done < changes.size(); done += batchSize)
        run(applier.applyIncomingChanges(changes.mid(done, batchSize)));
    // Taken before the count below, which isn't part of the work. In milliseconds: 4000 changes in
    // 250 ms give 16,000 per second.
    const double rate = double(changes.size()) * 1000.0 / double(timer.elapsed());
    // A figure only counts when every change was written.
    qint64 stored = 0;
    // The inputs are parameters, not captures: a coroutine keeps its parameters in its own frame,
    // while captures live only in the lambda object.
    run([](AppDatabase& db, qint64* count) -> QCoro::Task<void> {
        *count = (co_await db.queryValue(QStringLiteral("SELECT COUNT(*) FROM products"))).toInteger();
    }(database, &stored));
    // Skipped changes would cost less time and make the rate look better than it is, so a
    // difference ends the benchmark.
    if (stored != changes.size())
        throw std::runtime_error("the applier did not write every change");
    return rate;
}

// Builds one statement from the columns of the first change and uses it for all. The list must not
// be empty, and each change needs the same columns in the same order, since values are bound by
// position.
double rawApplied(const QTemporaryDir& dir, const char* name, const QList<ChangeRecord>& changes)
{
    RawDb raw(preparedFile(dir, name));
    // Declared after the connection so that it is gone before the connection closes.
    RawLogCheckpoints checkpoints(raw.db);
    const ValueMap& first = changes.front().data;
    QStringList columns;
    QStringList marks;
    for (const auto& [column, value] : first) {
        columns << QLatin1Char('"') + column + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // For two columns id and name this gives INSERT OR REPLACE INTO "products" ("id", "name")
    // VALUES (?, ?).
    const QByteArray sql = QStringLiteral("INSERT OR REPLACE INTO \"products\" (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt* statement = raw.prepare(sql.constData());
    QElapsedTimer timer;
    timer.start();
    for (qsizetype done = 0; done < changes.size(); done += batchSize) {
        raw.exec("BEGIN");
        for (qsizetype i = done; i < std::min(done + batchSize, changes.size()); ++i) {
            int index = 1;
            for (const auto& [column, value] : changes[i].data) {
                switch (value.kind()) {
                case SqlValue::Kind::Null:
                    // Bound explicitly because bindings outlive the reset; otherwise the value of
                    // the row before would be stored.
                    sqlite3_bind_null(statement, index);
                    break;
                case SqlValue::Kind::Integer:
                    sqlite3_bind_int64(statement, index, value.integer());
                    break;
                case SqlValue::Kind::Bool:
                    // SQLite has no boolean type; true and false are stored as the integers 1 and
                    // 0.
                    sqlite3_bind_int(statement, index, value.boolean() ? 1 : 0);
                    break;
                case SqlValue::Kind::Text:
                    bindText(statement, index, value.text());
                    break;
                default:
                    break;
                }
                ++index;
            }
            raw.step(statement);
        }
        raw.exec("COMMIT");
    }
    return double(changes.size()) * 1000.0 / double(timer.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    ServiceBenchProcess process(argc, argv);
    // The directory belongs to the process object, which therefore has to outlive all databases
    // made below.
    QTemporaryDir& dir = process.dir;
    std::printf("%d replicated writes into products, WAL, synchronous NORMAL\n", totalWrites);
    // The machine may be shared: the two sides take turns on new files, round by round, and each
    // keeps its best round.
    constexpr int rounds = 5;
    for (int perTransaction : {1, batchSize}) {
        double ours = 0;
        double raw = 0;
        double floor = 0;
        double rawInCommits = 0;
        double rawNeverSynced = 0;
        for (int round = 0; round < rounds; ++round) {
            // With one letter in front for the variant this names a folder that no other run uses:
            // "w200-3" is the write path with 200 per transaction in the fourth round.
            const QByteArray tag = QByteArray::number(perTransaction) + '-' + QByteArray::number(round);
            const double oursNow = writePath(dir, ("w" + tag).constData(), perTransaction);
            const double rawNow =
                rawWrites(dir, ("r" + tag).constData(), perTransaction, RawLog::checkpointedOnThread);
            const double floorNow = bareHopRawWrites(dir, ("f" + tag).constData(), perTransaction);
            const double inCommitsNow =
                rawWrites(dir, ("c" + tag).constData(), perTransaction, RawLog::checkpointedInCommits);
            const double neverSyncedNow =
                rawWrites(dir, ("n" + tag).constData(), perTransaction, RawLog::neverSynced);
            std::printf(
                "  %3d per transaction, round %d: write path %8.0f/s   raw sqlite3 %8.0f/s   %5.1f %%   "
                "raw handed to a bare thread %8.0f/s   %5.1f %%\n",
                perTransaction, round + 1, oursNow, rawNow, 100.0 * oursNow / rawNow, floorNow,
                100.0 * floorNow / rawNow);
            std::printf(
                "      raw checkpointing inside its commits %8.0f/s   raw never syncing its log %8.0f/s\n",
                inCommitsNow, neverSyncedNow);
            // Each variant keeps its own maximum, so the best figures compared below may come from
            // different rounds.
            ours = std::max(ours, oursNow);
            raw = std::max(raw, rawNow);
            floor = std::max(floor, floorNow);
            rawInCommits = std::max(rawInCommits, inCommitsNow);
            rawNeverSynced = std::max(rawNeverSynced, neverSyncedNow);
        }
        // The percentages are shares of the raw rate: 6000 against 8000 writes per second prints
        // 75.0 %.
        std::printf(
            "  %3d per transaction, best: write path %8.0f/s   raw sqlite3 %8.0f/s   %5.1f %%   raw handed "
            "to a bare thread %8.0f/s   %5.1f %%\n",
            perTransaction, ours, raw, 100.0 * ours / raw, floor, 100.0 * floor / raw);
        std::printf(
            "      raw checkpointing inside its commits %8.0f/s (%5.1f %%)   raw never syncing its log "
            "%8.0f/s (%5.1f %%)\n",
            rawInCommits, 100.0 * ours / rawInCommits, rawNeverSynced, 100.0 * ours / rawNeverSynced);
        const bool single = perTransaction == 1;
        reportResult(single ? benchGoals::writePathSingle : benchGoals::writePathBatch, ours, raw,
                     "writes/s");
        // The floor is held against the same raw rate, which shows how much of the distance comes
        // from the thread hop alone.
        reportResult(single ? benchGoals::writePathSingleFloor : benchGoals::writePathBatchFloor, floor, raw,
                     "writes/s");
    }
    // Made once and shared: the changes carry this branch and the receiving device is given the
    // same one.
    const QString branch = newId();
    const QList<ChangeRecord> changes = incomingChanges(branch);
    // Both sides get the same list, each on a new file, and run once without rounds.
    const double ours = applied(dir, "a", branch, changes);
    const double raw = rawApplied(dir, "ra", changes);
    std::printf("%lld incoming changes in batches of %d\n", static_cast<long long>(changes.size()),
                batchSize);
    std::printf("  applier %8.0f/s   raw INSERT OR REPLACE %8.0f/s   %5.1f %%\n", ours, raw,
                100.0 * ours / raw);
    reportResult(benchGoals::writePathApplier, ours, raw, "changes/s");
    return 0;
}
