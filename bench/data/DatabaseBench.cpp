// Prints how fast the typed layer writes compared with raw prepared sqlite3 statements on the
// same file and rows, and how long a new file's schema takes.
//   data_bench [rows]
#include "../support/BareThread.h"
#include "../support/BenchGoals.h"
#include "../support/ProcessHeap.h"
#include "../support/RawLogCheckpoints.h"
#include "../support/RawPragmas.h"
#include "data/AppDatabase.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <coroutine>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// One product as plain data, built before any clock starts so that both sides write equal content.
// RawInserter binds these strings by pointer, so a row has to stay alive and unchanged until its
// insert has been stepped.
struct ProductData
{
    QString id;
    QString categoryId;
    QString name;
    QString barcode;
    qint64 price;
};

// The prefix is what keeps ids apart between calls, since the counter restarts at 0 every time.
// With prefix "r0-raw-b-", i = 42 gives id "r0-raw-b-00000042", barcode 8690000000042 and price
// 1042. Barcodes and names therefore repeat from one call to the next, while ids do not as long as
// the prefix is new.
std::vector<ProductData> makeRows(int count, const QString& prefix)
{
    std::vector<ProductData> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back({prefix + QString::number(i).rightJustified(8, QLatin1Char('0')),
                        QStringLiteral("cat-1"), QStringLiteral("Ürün %1").arg(i),
                        QString::number(8690000000000LL + i), 1000 + i});
    return rows;
}

// Sets the same 13 columns to the same values as RawInserter::insert. Change a constant or add a
// column in both places, or the two sides no longer write equal rows. The typed variants call this
// inside their timed loops, so building the companion is part of their cost.
ProductsCompanion companionOf(const ProductData& row)
{
    ProductsCompanion c;
    c.id = row.id;
    c.branchId = QStringLiteral("branch-1");
    c.createdAt = qint64(1700000000000);
    c.updatedAt = qint64(1700000000000);
    c.hlc = QStringLiteral("001700000000000-00000-device-1");
    c.originDeviceId = QStringLiteral("device-1");
    c.categoryId = row.categoryId;
    c.name = row.name;
    c.barcode = row.barcode;
    c.basePrice = row.price;
    c.kdvRateBp = qint64(1000);
    c.isActive = true;
    c.sortOrder = qint64(0);
    return c;
}

// Ends the process on the first failure, so a rate is not computed from rows that were refused.
// SQLITE_ROW counts as a failure here, which suits statements that return no rows.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Raw prepared statements, bound from the same QString data, on whichever thread calls them.
class RawInserter
{
public:
    explicit RawInserter(sqlite3* db)
        : m_db(db)
    {
        // The persistent flag tells SQLite that the statement will be kept and run many times.
        // Preparing needs the products table to exist, so the schema must be in the file before a
        // RawInserter is built.
        check(sqlite3_prepare_v3(
                  db,
                  "INSERT INTO \"products\" (\"id\", \"branch_id\", \"created_at\", \"updated_at\", \"hlc\", "
                  "\"origin_device_id\", \"category_id\", \"name\", \"barcode\", \"base_price\", "
                  "\"kdv_rate_bp\", \"is_active\", \"sort_order\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?)",
                  -1, SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr),
              db);
        // IMMEDIATE takes the write lock at BEGIN instead of at the first insert, so a lock
        // conflict shows up before any row is bound.
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &m_commit, nullptr);
    }
    // In main this runs after sqlite3_close_v2 has been called on the same connection, and
    // finalizing the statements is what lets that close finish. Finalizing a null statement does
    // nothing.
    ~RawInserter()
    {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_commit);
    }
    // A copy would hold the same statement pointers and finalize them a second time.
    RawInserter(const RawInserter&) = delete;
    RawInserter& operator=(const RawInserter&) = delete;

    void begin() { step(m_begin); }
    void commit() { step(m_commit); }
    // Parameters count from 1 and follow the column list of the INSERT. Bindings survive a reset,
    // so all 13 are set again for every row and nothing is left over from the previous one. Call
    // it between begin() and commit(); outside them SQLite commits each row by itself.
    void insert(const ProductData& row)
    {
        text(1, row.id);
        text(2, m_branch);
        sqlite3_bind_int64(m_insert, 3, 1700000000000);
        sqlite3_bind_int64(m_insert, 4, 1700000000000);
        text(5, m_hlc);
        text(6, m_device);
        text(7, row.categoryId);
        text(8, row.name);
        text(9, row.barcode);
        sqlite3_bind_int64(m_insert, 10, row.price);
        sqlite3_bind_int64(m_insert, 11, 1000);
        sqlite3_bind_int(m_insert, 12, 1);
        sqlite3_bind_int64(m_insert, 13, 0);
        step(m_insert);
    }

private:
    // The result is checked before the reset, while the connection's error message still belongs
    // to this step. The reset makes the statement ready to run again, which BEGIN and COMMIT need
    // as much as the insert does.
    void step(sqlite3_stmt* statement)
    {
        check(sqlite3_step(statement), m_db);
        sqlite3_reset(statement);
    }
    void text(int index, const QString& value)
    {
        // The length is in bytes, two for each UTF-16 unit: "Ürün 7" has 6 units and is passed as
        // 12. SQLITE_STATIC means SQLite keeps the pointer without copying, so the string must
        // outlive the step that follows.
        sqlite3_bind_text16(m_insert, index, value.utf16(), int(value.size() * 2), SQLITE_STATIC);
    }

    // Borrowed for error messages; main opens and closes the connection.
    sqlite3* m_db;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    // Kept as members, not temporaries, because text() hands SQLite a pointer to their characters.
    const QString m_branch = QStringLiteral("branch-1");
    const QString m_hlc = QStringLiteral("001700000000000-00000-device-1");
    const QString m_device = QStringLiteral("device-1");
};

// Runs on the calling thread and returns rows per second. perTransaction must be above zero, as it
// is used as a divisor.
double rawInserts(RawInserter& raw, const std::vector<ProductData>& rows, int perTransaction)
{
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Opens a transaction at the start of each batch and commits at its end or at the last
        // row. 2,500 rows in batches of 1,000 begin at i = 0, 1000 and 2000 and commit after i =
        // 999, 1999 and 2499, so a short last batch is committed too.
        if (i % perTransaction == 0)
            raw.begin();
        raw.insert(rows[i]);
        if ((i + 1) % perTransaction == 0 || i + 1 == rows.size())
            raw.commit();
    }
    return rows.size() / (timer.nsecsElapsed() / 1e9);
}

// The floor of the awaited form: raw commits, each handed to a thread and awaited from this one.
QCoro::Task<double> bareAwaitedInserts(BareThread& thread,
                                       RawInserter& raw,
                                       const std::vector<ProductData>& rows)
{
    QElapsedTimer timer;
    timer.start();
    for (const ProductData& row : rows) {
        // The job captures the row and the inserter by reference. Both outlive it because the
        // coroutine stays suspended in this iteration until the hop is over, so the raw statements
        // are not used by two rows at once.
        BareThreadHop hop{&thread, [&raw, &row] {
                              raw.begin();
                              raw.insert(row);
                              raw.commit();
                          }};
        co_await hop;
    }
    co_return rows.size() / (timer.nsecsElapsed() / 1e9);
}

// The typed layer's synchronous API on the worker: change sets, validation, cached statements.
double typedInserts(AppDatabase& db, const std::vector<ProductData>& rows, int perTransaction)
{
    // The clock starts and stops inside the job, so the trip to the worker and back is not
    // counted. Capturing by reference works because awaitTask holds this function until the job
    // has returned its rate.
    return awaitTask(db.run([&db, &rows, perTransaction](Connection& c) {
        QElapsedTimer timer;
        timer.start();
        for (size_t first = 0; first < rows.size(); first += perTransaction) {
            c.transaction([&](Connection& t) {
                // Clips the last batch: with 2,500 rows and batches of 1,000, the batch starting
                // at 2000 ends at 2500.
                const size_t end = std::min(rows.size(), first + perTransaction);
                for (size_t i = first; i < end; ++i)
                    t.insert(db.products(), companionOf(rows[i]));
            });
        }
        return rows.size() / (timer.nsecsElapsed() / 1e9);
    }));
}

// The same through the asynchronous API from the UI thread: one awaited transaction per batch.
QCoro::Task<double> awaitedInserts(AppDatabase& db, const std::vector<ProductData>& rows, int perTransaction)
{
    // Unlike typedInserts, this clock runs in the awaiting coroutine, so every batch also pays for
    // its way to the worker and back. With perTransaction 1 that is one round trip per row.
    QElapsedTimer timer;
    timer.start();
    for (size_t first = 0; first < rows.size(); first += perTransaction) {
        co_await db.transaction([&db, &rows, first, perTransaction](Connection& t) {
            const size_t end = std::min(rows.size(), first + perTransaction);
            for (size_t i = first; i < end; ++i)
                t.insert(db.products(), companionOf(rows[i]));
        });
    }
    co_return rows.size() / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    QCoreApplication app(argc, argv);
    // Text that is not a number makes atoi return 0, which the lower bound turns into 1,000 rows.
    // The default gives 50,000 batched and 5,000 single rows; an argument of 4000 gives 1,000
    // single rows, not 400.
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;
    const int singleCount = std::max(1000, rowCount / 10);
    // Declared before the databases, so it is destroyed after them and the directory is removed
    // once their files are closed.
    QTemporaryDir dir;

    // Schema creation on new files.
    double schemaMs = 0;
    const int schemaRuns = 5;
    for (int i = 0; i < schemaRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        // A new file name per run makes each open create the schema again. The awaited SELECT ends
        // the measurement when the database can answer, and the clock is read before the object is
        // destroyed, so closing is left out.
        AppDatabase fresh(dir.filePath(QStringLiteral("schema-%1.sqlite").arg(i)));
        awaitTask(fresh.queryValue(QStringLiteral("SELECT 1")));
        schemaMs += timer.nsecsElapsed() / 1e6;
    }
    std::printf("schema creation on a new file (open, %d tables + indexes, pragmas): %.2f ms (mean of %d)\n",
                int(AppDatabase(dir.path()).schemaEntities().size()), schemaMs / schemaRuns, schemaRuns);

    // Each side writes a file of its own with the same schema: on one file the two would wait on
    // each other's locks and checkpoints.
    const QString rawPath = dir.filePath(QStringLiteral("raw.sqlite"));
    {
        // The inner scope closes this database before the raw connection opens the file. The
        // awaited statement shows that the open has finished, so the tables are there for
        // RawInserter to prepare against.
        AppDatabase schemaOnly(rawPath);
        awaitTask(schemaOnly.queryValue(QStringLiteral("SELECT 1")));
    }
    AppDatabase db(dir.filePath(QStringLiteral("typed.sqlite")));
    // Finishes the open here, so that its cost does not fall into the first typed round.
    awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new file without tables.
    sqlite3_open_v2(rawPath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    check(setRawPragmasAsTheAppDoes(raw), raw);
    // The raw side syncs its log as often as the application's does.
    auto rawCheckpoints = std::make_unique<RawLogCheckpoints>(raw);
    RawInserter rawStatements(raw);
    BareThread bareThread;

    std::printf("rows: %d in transactions of 1000, %d in transactions of 1 (products, 13 columns bound)\n",
                rowCount, singleCount);
    // The machine may be shared: interleave the variants and keep each one's best round.
    double best[7] = {0, 0, 0, 0, 0, 0, 0};
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        // Ids must stay new across rounds because both files keep their rows. The tag and the
        // variant's suffix together give prefixes such as "r2-typed-s-".
        const QString tag = QStringLiteral("r%1-").arg(round);
        // makeRows is an argument, so the rows are complete before the callee starts its clock. In
        // the awaited calls the temporary vector also lives until awaitTask returns, which the
        // coroutines need because they hold it by reference.
        const double raw1000 =
            rawInserts(rawStatements, makeRows(rowCount, tag + QStringLiteral("raw-b-")), 1000);
        const double typed1000 = typedInserts(db, makeRows(rowCount, tag + QStringLiteral("typed-b-")), 1000);
        const double awaited1000 =
            awaitTask(awaitedInserts(db, makeRows(rowCount, tag + QStringLiteral("await-b-")), 1000));
        const double raw1 =
            rawInserts(rawStatements, makeRows(singleCount, tag + QStringLiteral("raw-s-")), 1);
        const double typed1 = typedInserts(db, makeRows(singleCount, tag + QStringLiteral("typed-s-")), 1);
        const double awaited1 =
            awaitTask(awaitedInserts(db, makeRows(singleCount, tag + QStringLiteral("await-s-")), 1));
        const double bare1 = awaitTask(bareAwaitedInserts(
            bareThread, rawStatements, makeRows(singleCount, tag + QStringLiteral("bare-s-"))));
        std::printf("round %d\n", round + 1);
        std::printf("  1000/txn  raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f "
                    "rows/s (%5.1f%%)\n",
                    raw1000, typed1000, 100 * typed1000 / raw1000, awaited1000, 100 * awaited1000 / raw1000);
        std::printf("  1/txn     raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f "
                    "rows/s (%5.1f%%)\n",
                    raw1, typed1, 100 * typed1 / raw1, awaited1, 100 * awaited1 / raw1);
        std::printf("  1/txn     raw handed to a bare thread and awaited %9.0f rows/s (%5.1f%%)\n", bare1,
                    100 * bare1 / raw1);
        // The order fixes the meaning of best[]: 0 to 2 are raw, typed and awaited in batches, 3
        // to 5 the same with single rows, 6 the bare thread. The summary and the goals below read
        // it by these indexes.
        const double figures[7] = {raw1000, typed1000, awaited1000, raw1, typed1, awaited1, bare1};
        // Each variant keeps its own maximum, so a ratio in the summary may compare the raw rate
        // of one round with the typed rate of another.
        for (int i = 0; i < 7; ++i)
            best[i] = std::max(best[i], figures[i]);
    }
    std::printf("best of %d rounds\n", rounds);
    std::printf("  1000/txn  raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f rows/s "
                "(%5.1f%%)\n",
                best[0], best[1], 100 * best[1] / best[0], best[2], 100 * best[2] / best[0]);
    std::printf("  1/txn     raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f rows/s "
                "(%5.1f%%)\n",
                best[3], best[4], 100 * best[4] / best[3], best[5], 100 * best[5] / best[3]);
    std::printf("  1/txn     raw handed to a bare thread and awaited %9.0f rows/s (%5.1f%%)\n", best[6],
                100 * best[6] / best[3]);
    // Single-row figures are held against best[3] and batched ones against best[0], the raw rate
    // with the same transaction size.
    reportResult(benchGoals::dataAwaitedSingle, best[5], best[3], "rows/s");
    reportResult(benchGoals::dataTypedSingle, best[4], best[3], "rows/s");
    reportResult(benchGoals::dataAwaitedBatch, best[2], best[0], "rows/s");
    reportResult(benchGoals::dataBareHopSingle, best[6], best[3], "rows/s");
    // Released while the connection it was given is still open.
    rawCheckpoints.reset();
    // Closes once the statements above are finalized, as main returns.
    sqlite3_close_v2(raw);
    return 0;
}
