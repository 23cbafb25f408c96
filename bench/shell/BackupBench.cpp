// A backup of a branch database of 100 000 tickets with their lines against copying the same
// file with `cp`, both in the same run; and how long the UI thread was kept from its 16 ms timer
// while the backup ran (the copy runs on the database worker, so no tick should slip by more
// than one frame).
//   build/bench/shell/backup_bench
#include "../support/ProcessHeap.h"
#include "core/config/Preferences.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "shell/BackupService.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ticketCount = 100'000;
constexpr int linesPerTicket = 3;
constexpr qint64 frameMs = 16;

void fill(AppDatabase& database)
{
    const QString envelope = QStringLiteral("'b', 1700000000000, 1700000000000, '0', 'd'");
    awaitTask(database.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO tickets (id, branch_id, created_at, updated_at, hlc, origin_device_id, ticket_no, "
            "type, status, opened_at) SELECT 't' || i, %2, printf('%06d', i), 'TABLE', 'CLOSED', "
            "1700000000000 + i FROM n")
            .arg(ticketCount)
            .arg(envelope)));
    awaitTask(database.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO ticket_items (id, branch_id, created_at, updated_at, hlc, origin_device_id, "
            "ticket_id, product_id, product_name_snapshot, unit_price, quantity, kdv_rate_bp, created_by) "
            "SELECT 'l' || i, %2, 't' || ((i - 1) / %3 + 1), 'p' || (i % 40), 'Adana Kebap ' || (i % 40), "
            "45000, 1000, 1000, 'u' FROM n")
            .arg(ticketCount * linesPerTicket)
            .arg(envelope)
            .arg(linesPerTicket)));
    awaitTask(database.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
}

} // namespace

int main(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    auto prefs = std::make_shared<Preferences>(Preferences::filePathIn(dir.path()));
    auto database = std::make_shared<AppDatabase>(dir.path());
    fill(*database);
    const QString file = database->filePath();
    std::printf("database: %d tickets, %d lines, %.1f MB\n", ticketCount, ticketCount * linesPerTicket,
                double(QFileInfo(file).size()) / (1024.0 * 1024.0));

    QElapsedTimer clock;
    clock.start();
    const int cpExit =
        QProcess::execute(QStringLiteral("cp"), {file, QDir(dir.path()).filePath(QStringLiteral("copy"))});
    const qint64 cpMs = std::max<qint64>(clock.elapsed(), 1);
    if (cpExit != 0) {
        std::printf("cp failed\n");
        return 2;
    }

    BackupService backups(*database, QDir(dir.path()).filePath(QStringLiteral("backups")), prefs,
                          SystemClock::shared());
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    frame.start(int(frameMs));
    sinceTick.start();
    clock.restart();
    const BackupInfo backup = awaitTask(backups.createBackup(), std::chrono::minutes(10));
    const qint64 backupMs = clock.elapsed();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    frame.stop();
    awaitTask(database->close());

    // A tick is due every frame; a slip beyond its own period is time the UI thread was held.
    const qint64 stall = std::max<qint64>(0, longestGap - frameMs);
    std::printf("cp: %lld ms\n", static_cast<long long>(cpMs));
    std::printf("backup (VACUUM INTO on the database worker): %lld ms, %.1f MB\n",
                static_cast<long long>(backupMs), double(backup.size) / (1024.0 * 1024.0));
    std::printf("ratio backup / cp: %.2f\n", double(backupMs) / double(cpMs));
    std::printf(
        "longest gap of the 16 ms UI timer during the backup: %lld ms (held %lld ms beyond its period)\n",
        static_cast<long long>(longestGap), static_cast<long long>(stall));
    std::printf("UI thread held longer than one frame: %s\n", stall > frameMs ? "yes" : "no");
    return stall > frameMs ? 1 : 0;
}
