// The sales summary of one year of a busy restaurant: 120 000 closed tickets of 2 to 6 lines
// (some with modifiers, some tickets discounted), each paid in one or two tenders. The summary
// (loadSalesSummary: every ticket re-priced from its rows, with products, categories, waiters,
// hours, days and channels) against one hand-written SQL aggregate over the same rows that
// computes only the revenue (lines with their modifiers, less the discounts) and the payment
// totals. Both run on the database worker, taking turns, in the same run; the figures must agree.
// The peak memory of the summary is printed too: the rows are read in slices, so it stays small
// next to the data read.
#include "../support/BenchGoals.h"
#include "../support/RunTask.h"
#include "../support/ServiceBenchProcess.h"
#include "YearOfSales.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "reports/SalesSummaryLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int rounds = 5;
using yearOfSales::dayMs;
using yearOfSales::ticketCount;
constexpr qint64 yearStart = 1'704'067'200'000; // 1 January 2024, UTC

// The peak resident memory since the last reset, in kB (Linux).
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Aggregate
{
    qint64 revenue = 0;
    qint64 payments = 0;
};

// Revenue and payment totals in SQL alone, from the same rows the summary reads.
Aggregate sqlAggregate(Connection& c, qint64 from, qint64 to)
{
    Aggregate result;
    result.revenue =
        c.queryValue(
             QStringLiteral(
                 "WITH counted AS (SELECT id FROM tickets WHERE deleted_at IS NULL AND status = 'CLOSED' "
                 "AND closed_at >= ?1 AND closed_at < ?2), "
                 "gross AS (SELECT i.ticket_id AS ticket, SUM((i.unit_price + COALESCE((SELECT "
                 "SUM(m.price_delta) "
                 "FROM ticket_item_modifiers m WHERE m.ticket_item_id = i.id AND m.deleted_at IS NULL), 0)) "
                 "* "
                 "i.quantity / 1000) AS amount FROM ticket_items i JOIN counted ON counted.id = i.ticket_id "
                 "WHERE i.deleted_at IS NULL AND i.kind = 'NORMAL' GROUP BY i.ticket_id), "
                 "off AS (SELECT d.ticket_id AS ticket, SUM(d.value) AS amount FROM ticket_discounts d JOIN "
                 "counted ON counted.id = d.ticket_id WHERE d.deleted_at IS NULL AND d.type = 'AMOUNT' AND "
                 "d.ticket_item_id IS NULL GROUP BY d.ticket_id) "
                 "SELECT SUM(gross.amount - COALESCE(off.amount, 0)) FROM gross LEFT JOIN off ON off.ticket "
                 "= "
                 "gross.ticket"),
             {from, to})
            .toInteger();
    for (const ResultRow& row :
         c.query(QStringLiteral(
                     "SELECT method_id, SUM(amount) FROM payments WHERE deleted_at IS NULL AND status = "
                     "'OK' AND created_at >= ?1 AND created_at < ?2 GROUP BY method_id"),
                 {from, to}))
        result.payments += row.at(1).toInteger();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    ServiceBenchProcess process(argc, argv);
    QTemporaryDir& dir = process.dir;
    AppDatabase database(dir.path());
    QElapsedTimer timer;
    timer.start();
    std::function<bool(Connection&)> write = [](Connection& c) {
        seedYearOfSales(c, yearStart);
        return true;
    };
    runTask(database.transaction(std::move(write)));
    std::printf("seeded %d tickets in %.1f s\n", ticketCount, double(timer.elapsed()) / 1000);

    const AppDatabase* db = &database;
    const qint64 from = yearStart;
    const qint64 to = yearStart + 366 * dayMs;
    std::vector<double> ours;
    std::vector<double> theirs;
    SalesSummary summary;
    Aggregate aggregate;
    qint64 peak = 0;
    for (int round = 0; round < rounds; ++round) {
        std::function<Aggregate(Connection&)> handWritten = [from, to](Connection& c) {
            return sqlAggregate(c, from, to);
        };
        timer.restart();
        aggregate = runTask(database.run(std::move(handWritten)));
        theirs.push_back(double(timer.nsecsElapsed()) / 1e6);

        std::function<SalesSummary(Connection&)> load = [db, from, to](Connection& c) {
            return loadSalesSummary(c, *db, SummaryRange{from, to, std::nullopt});
        };
        resetPeak();
        const qint64 before = peakKb();
        timer.restart();
        summary = runTask(database.run(std::move(load)));
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        peak = std::max(peak, peakKb() - before);
    }
    if (summary.revenue.amountMinor() != aggregate.revenue ||
        summary.paymentsTotal().amountMinor() != aggregate.payments || summary.tickets != ticketCount)
        throw std::runtime_error("the summary and the SQL aggregate disagree");

    const double ratio = median(ours) / median(theirs);
    std::printf("sales summary of %lld tickets: %.0f ms (median of %d)\n", qlonglong(summary.tickets),
                median(ours), rounds);
    std::printf("hand-written SQL aggregate:    %.0f ms\n", median(theirs));
    std::printf("ratio summary / aggregate:     %.2fx\n", ratio);
    reportResult(benchGoals::salesSummary, median(ours), median(theirs), "ms");
    std::printf("peak memory growth of the summary: %lld kB (database file %lld kB)\n", qlonglong(peak),
                qlonglong(QFile(database.filePath()).size() / 1024));
    return 0;
}
