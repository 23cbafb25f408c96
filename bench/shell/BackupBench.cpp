// A backup of a branch database of 100 000 tickets with their lines against copying the same
// file with `cp`, both in the same run; and whether the UI thread stays responsive meanwhile.
//
// Responsiveness is measured two ways, each during the backup and, as the baseline, over an
// equal span right after it with nothing running:
// - the longest single event the UI thread handled (every timer, posted call and coroutine
//   resumption passes through QCoreApplication::notify): the time the program itself held the
//   UI thread. This is the figure the goal is about: no event longer than one frame.
// - the longest gap between ticks of a 16 ms timer: what a user would see, which on a loaded
//   machine also holds the time the scheduler gave other processes; the baseline shows how much.
// The folder starts with 14 older backups, so every measured backup also prunes one.
//   build/bench/shell/backup_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/ProcessHeap.h"
#include "core/config/Preferences.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "shell/BackupService.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ticketCount = 100'000;
constexpr int linesPerTicket = 3;
constexpr int rounds = 3;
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

// Times every event the UI thread handles, outermost only (a nested loop's events are part of
// the event that spun it).
class TimedApplication final : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer took;
        took.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        --m_depth;
        m_longestEventNs = std::max(m_longestEventNs, took.nsecsElapsed());
        return handled;
    }

    [[nodiscard]] qint64 takeLongestEventNs() { return std::exchange(m_longestEventNs, 0); }

private:
    int m_depth = 0;
    qint64 m_longestEventNs = 0;
};

// The longest gap between ticks of a frame timer while it lives.
class FrameProbe
{
public:
    FrameProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestGap = std::max(m_longestGap, m_sinceTick.restart()); });
        m_timer.start(int(frameMs));
        m_sinceTick.start();
    }
    [[nodiscard]] qint64 longestGapMs() const { return std::max(m_longestGap, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
};

struct Window
{
    qint64 longestGapMs = 0;
    double longestEventMs = 0;
};

struct Round
{
    qint64 cpMs = 0;
    qint64 backupMs = 0;
    Window backup;
    Window idle;
};

template <typename Pick> double medianOf(const std::vector<Round>& all, Pick pick)
{
    std::vector<double> values;
    for (const Round& round : all)
        values.push_back(double(pick(round)));
    return median(values);
}

template <typename Pick> double largestOf(const std::vector<Round>& all, Pick pick)
{
    double largest = 0;
    for (const Round& round : all)
        largest = std::max(largest, double(pick(round)));
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    tuneProcessHeapAsTheHostDoes();
    TimedApplication application(argc, argv);
    QTemporaryDir dir;
    auto prefs = std::make_shared<Preferences>(Preferences::filePathIn(dir.path()));
    auto database = std::make_shared<AppDatabase>(dir.path());
    fill(*database);
    const QString file = database->filePath();
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy"));
    std::printf("database: %d tickets, %d lines, %.1f MB\n", ticketCount, ticketCount * linesPerTicket,
                double(QFileInfo(file).size()) / (1024.0 * 1024.0));

    const QString folder = QDir(dir.path()).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    for (int i = 0; i < BackupService::keep; ++i) {
        const QString older =
            QStringLiteral("brevano-20200101-0000%1.sqlite").arg(i, 2, 10, QLatin1Char('0'));
        if (!QFile::copy(file, QDir(folder).filePath(older))) {
            std::printf("could not lay out the older backups\n");
            return 2;
        }
    }
    BackupService backups(*database, folder, prefs, SystemClock::shared());

    std::vector<Round> results;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        QFile::remove(copy);
        QElapsedTimer clock;
        clock.start();
        const int cpExit = QProcess::execute(QStringLiteral("cp"), {file, copy});
        round.cpMs = std::max<qint64>(clock.elapsed(), 1);
        if (cpExit != 0) {
            std::printf("cp failed\n");
            return 2;
        }

        (void)application.takeLongestEventNs();
        {
            FrameProbe probe;
            clock.restart();
            (void)awaitTask(backups.createBackup(), std::chrono::minutes(10));
            round.backupMs = clock.elapsed();
            round.backup = {probe.longestGapMs(), double(application.takeLongestEventNs()) / 1e6};
        }
        {
            FrameProbe probe;
            QEventLoop idle;
            QTimer::singleShot(std::chrono::milliseconds(round.backupMs), &idle, &QEventLoop::quit);
            idle.exec();
            round.idle = {probe.longestGapMs(), double(application.takeLongestEventNs()) / 1e6};
        }
        std::printf("round %d: cp %lld ms, backup %lld ms; during the backup: longest UI event %.1f ms, "
                    "longest tick gap %lld ms; idle baseline: longest UI event %.1f ms, longest tick gap "
                    "%lld ms\n",
                    r + 1, static_cast<long long>(round.cpMs), static_cast<long long>(round.backupMs),
                    round.backup.longestEventMs, static_cast<long long>(round.backup.longestGapMs),
                    round.idle.longestEventMs, static_cast<long long>(round.idle.longestGapMs));
        results.push_back(round);
    }
    awaitTask(database->close());
    const qsizetype kept = backups.listBackups().size();

    const double cpMs = medianOf(results, [](const Round& r) { return r.cpMs; });
    const double backupMs = medianOf(results, [](const Round& r) { return r.backupMs; });
    const double busiest = largestOf(results, [](const Round& r) { return r.backup.longestEventMs; });
    const double busiestIdle = largestOf(results, [](const Round& r) { return r.idle.longestEventMs; });
    const double gap = largestOf(results, [](const Round& r) { return r.backup.longestGapMs; });
    const double gapIdle = largestOf(results, [](const Round& r) { return r.idle.longestGapMs; });
    std::printf("median of %d rounds: cp %.0f ms, backup (VACUUM INTO on the database worker) %.0f ms\n",
                rounds, cpMs, backupMs);
    std::printf("ratio backup / cp: %.2f\n", backupMs / cpMs);
    reportResult(benchGoals::backup, backupMs, cpMs, "ms");
    std::printf("backups kept after pruning: %lld\n", static_cast<long long>(kept));
    std::printf("longest UI event of all rounds: during the backup %.1f ms, idle baseline %.1f ms\n", busiest,
                busiestIdle);
    std::printf("longest gap of the 16 ms UI timer of all rounds: during the backup %.0f ms, idle baseline "
                "%.0f ms\n",
                gap, gapIdle);
    const bool held = busiest > double(frameMs);
    std::printf("UI thread held longer than one frame by the backup: %s\n", held ? "yes" : "no");
    return held || kept != BackupService::keep ? 1 : 0;
}
