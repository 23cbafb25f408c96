// Prints how long the open step takes to bring a version-1 file holding many tickets to the
// current schema, next to the open of a file that is already current.
//   schema_upgrade_bench [tickets]
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/ProcessHeap.h"
#include "data/AppDatabase.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

// Ends the process on any result other than OK, DONE or ROW, so no time is printed for a file that
// was not written as intended.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A file as a version-1 program left it: its schema script, then `tickets` rows.
void writeVersion1File(const QString& path, const QByteArray& script, int tickets)
{
    sqlite3* db = nullptr;
    check(
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        db);
    // sqlite3_exec runs every statement in the script up to the terminating zero, which QByteArray
    // supplies.
    check(sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr), db);
    // One transaction around all the rows; without it each insert would commit by itself and
    // preparing the file would take far longer.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    // Four bound values fill the row: ?2 is used three times, for created_at, updated_at and
    // opened_at.
    check(sqlite3_prepare_v2(
              db,
              "INSERT INTO tickets (id, branch_id, created_at, updated_at, hlc, origin_device_id,"
              " ticket_no, type, status, opened_at, subtotal, total)"
              " VALUES (?1, 'b1', ?2, ?2, ?3, 'dev1', ?4, 'TAKEAWAY', 'CLOSED', ?2, 4500, 4500)",
              -1, &insert, nullptr),
          db);
    for (int i = 0; i < tickets; ++i) {
        const QByteArray id = "bench-" + QByteArray::number(i);
        // The 13-digit time is padded to 18 digits, so text order equals time order. For i = 5
        // this gives "000001700000000005:00000:dev1", and the ticket number below becomes
        // "K1-000008".
        const QByteArray hlc =
            QByteArray::number(1700000000000LL + i).rightJustified(18, '0') + ":00000:dev1";
        const QByteArray number = "K1-" + QByteArray::number(i + 3).rightJustified(6, '0');
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since these arrays end with the iteration
        // while the bindings outlast the reset.
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1700000000000LL + i);
        sqlite3_bind_text(insert, 3, hlc.constData(), int(hlc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    // Must come before sqlite3_close, which refuses to close a connection that still has
    // statements.
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Milliseconds from creating the database object to the answer of its first statement.
double openMs(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    AppDatabase db(path);
    // Waiting for this answer makes the time cover the whole open, and the value tells whether the
    // upgrade took place.
    const qint64 version = awaitTask(db.queryValue(QStringLiteral("PRAGMA user_version"))).toInteger();
    const double ms = timer.nsecsElapsed() / 1e6;
    // A file at another version ends the run, so the time of an incomplete upgrade never enters
    // the medians.
    if (version != AppDatabase::schemaVersion) {
        std::fprintf(stderr, "the file opened at version %lld\n", static_cast<long long>(version));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    QCoreApplication app(argc, argv);
    const int tickets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QFile scriptFile(QStringLiteral(BREVANO_VERSION1_SCRIPT));
    if (!scriptFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", BREVANO_VERSION1_SCRIPT);
        return 1;
    }
    const QByteArray script = scriptFile.readAll();

    QTemporaryDir dir;
    const int runs = 5;
    std::vector<double> upgrade;
    std::vector<double> current;
    for (int run = 0; run < runs; ++run) {
        // An upgrade changes the file for good, so every run needs a version-1 file of its own,
        // written before the clock starts.
        const QString path = dir.filePath(QStringLiteral("v1-%1.sqlite").arg(run));
        writeVersion1File(path, script, tickets);
        upgrade.push_back(openMs(path)); // version 1 to 6
        // Must follow the first open, which left the file at the current version. That database
        // object was destroyed when openMs returned, so this is a full open again.
        current.push_back(openMs(path)); // the same file, now current
    }
    std::printf("open of a version-1 file with %d tickets, upgraded to version %d: %.2f ms (median of %d)\n",
                tickets + 2, AppDatabase::schemaVersion, median(upgrade), runs);
    std::printf("open of the same file once current (no upgrade):              %.2f ms (median of %d)\n",
                median(current), runs);
    // The plain open is the baseline, so the ratio shows what upgrading adds to opening.
    reportResult(benchGoals::schemaUpgrade, median(upgrade), median(current), "ms");
    return 0;
}
