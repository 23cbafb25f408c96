// Prints how fast the typed layer writes compared with raw prepared sqlite3 statements on the
// same file and rows, and how long a new file's schema takes.
//   data_bench [rows]
#include "../support/BenchGoals.h"
#include "../support/ProcessHeap.h"
#include "../support/RawPragmas.h"
#include "data/AppDatabase.h"
#include "data/tables/ProductsTable.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

struct ProductData
{
    QString id;
    QString categoryId;
    QString name;
    QString barcode;
    qint64 price;
};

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

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Raw prepared statements, bound from the same QString data, on the calling thread.
double rawInserts(sqlite3* db, const std::vector<ProductData>& rows, int perTransaction)
{
    sqlite3_stmt* insert = nullptr;
    check(
        sqlite3_prepare_v3(
            db,
            "INSERT INTO \"products\" (\"id\", \"branch_id\", \"created_at\", \"updated_at\", \"hlc\", "
            "\"origin_device_id\", \"category_id\", \"name\", \"barcode\", \"base_price\", "
            "\"kdv_rate_bp\", \"is_active\", \"sort_order\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr),
        db);
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    const QString branch = QStringLiteral("branch-1");
    const QString hlc = QStringLiteral("001700000000000-00000-device-1");
    const QString device = QStringLiteral("device-1");
    auto text = [insert](int index, const QString& value) {
        sqlite3_bind_text16(insert, index, value.utf16(), int(value.size() * 2), SQLITE_STATIC);
    };
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % perTransaction == 0) {
            check(sqlite3_step(begin), db);
            sqlite3_reset(begin);
        }
        const ProductData& row = rows[i];
        text(1, row.id);
        text(2, branch);
        sqlite3_bind_int64(insert, 3, 1700000000000);
        sqlite3_bind_int64(insert, 4, 1700000000000);
        text(5, hlc);
        text(6, device);
        text(7, row.categoryId);
        text(8, row.name);
        text(9, row.barcode);
        sqlite3_bind_int64(insert, 10, row.price);
        sqlite3_bind_int64(insert, 11, 1000);
        sqlite3_bind_int(insert, 12, 1);
        sqlite3_bind_int64(insert, 13, 0);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        if ((i + 1) % perTransaction == 0 || i + 1 == rows.size()) {
            check(sqlite3_step(commit), db);
            sqlite3_reset(commit);
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(insert);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    return rows.size() / seconds;
}

// The typed layer's synchronous API on the worker: change sets, validation, cached statements.
double typedInserts(AppDatabase& db, const std::vector<ProductData>& rows, int perTransaction)
{
    return awaitTask(db.run([&db, &rows, perTransaction](Connection& c) {
        QElapsedTimer timer;
        timer.start();
        for (size_t first = 0; first < rows.size(); first += perTransaction) {
            c.transaction([&](Connection& t) {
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
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;
    const int singleCount = std::max(1000, rowCount / 10);
    QTemporaryDir dir;

    // Schema creation on new files.
    double schemaMs = 0;
    const int schemaRuns = 5;
    for (int i = 0; i < schemaRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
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
        AppDatabase schemaOnly(rawPath);
        awaitTask(schemaOnly.queryValue(QStringLiteral("SELECT 1")));
    }
    AppDatabase db(dir.filePath(QStringLiteral("typed.sqlite")));
    awaitTask(db.queryValue(QStringLiteral("SELECT 1")));
    sqlite3* raw = nullptr;
    sqlite3_open_v2(rawPath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    check(setRawPragmasAsTheAppDoes(raw), raw);

    std::printf("rows: %d in transactions of 1000, %d in transactions of 1 (products, 13 columns bound)\n",
                rowCount, singleCount);
    // The machine may be shared: interleave the variants and keep each one's best round.
    double best[6] = {0, 0, 0, 0, 0, 0};
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        const QString tag = QStringLiteral("r%1-").arg(round);
        const double raw1000 = rawInserts(raw, makeRows(rowCount, tag + QStringLiteral("raw-b-")), 1000);
        const double typed1000 = typedInserts(db, makeRows(rowCount, tag + QStringLiteral("typed-b-")), 1000);
        const double awaited1000 =
            awaitTask(awaitedInserts(db, makeRows(rowCount, tag + QStringLiteral("await-b-")), 1000));
        const double raw1 = rawInserts(raw, makeRows(singleCount, tag + QStringLiteral("raw-s-")), 1);
        const double typed1 = typedInserts(db, makeRows(singleCount, tag + QStringLiteral("typed-s-")), 1);
        const double awaited1 =
            awaitTask(awaitedInserts(db, makeRows(singleCount, tag + QStringLiteral("await-s-")), 1));
        std::printf("round %d\n", round + 1);
        std::printf("  1000/txn  raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f "
                    "rows/s (%5.1f%%)\n",
                    raw1000, typed1000, 100 * typed1000 / raw1000, awaited1000, 100 * awaited1000 / raw1000);
        std::printf("  1/txn     raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f "
                    "rows/s (%5.1f%%)\n",
                    raw1, typed1, 100 * typed1 / raw1, awaited1, 100 * awaited1 / raw1);
        const double figures[6] = {raw1000, typed1000, awaited1000, raw1, typed1, awaited1};
        for (int i = 0; i < 6; ++i)
            best[i] = std::max(best[i], figures[i]);
    }
    std::printf("best of %d rounds\n", rounds);
    std::printf("  1000/txn  raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f rows/s "
                "(%5.1f%%)\n",
                best[0], best[1], 100 * best[1] / best[0], best[2], 100 * best[2] / best[0]);
    std::printf("  1/txn     raw %9.0f rows/s | typed %9.0f rows/s (%5.1f%%) | awaited from UI %9.0f rows/s "
                "(%5.1f%%)\n",
                best[3], best[4], 100 * best[4] / best[3], best[5], 100 * best[5] / best[3]);
    reportResult(benchGoals::dataAwaitedSingle, best[5], best[3], "rows/s");
    reportResult(benchGoals::dataTypedSingle, best[4], best[3], "rows/s");
    reportResult(benchGoals::dataAwaitedBatch, best[2], best[0], "rows/s");
    sqlite3_close(raw);
    return 0;
}
