// The end-of-day page over a busy day: 2 000 closed tickets with 16 000 lines and 2 500 payments.
// Opening the page until it is painted, and a payment committed by another device until the page
// shows it painted, each against computing the same figures alone (the sales summary, the drawer,
// the movements and the open tickets on the database worker), in the same run.
//   build/bench/reports/day_page_bench
#include "../support/BenchGoals.h"
#include "../support/RunTask.h"
#include "../support/ScreenBenchFixture.h"
#include "core/DeviceIdentity.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "reports/ui/DayPage.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "support/AwaitTask.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int ticketCount = 2000;
constexpr int linesPerTicket = 8;
constexpr int splitEvery = 4; // every fourth ticket is paid in two tenders: 2 500 payments
// An odd number of rounds leaves one round in the middle, so a single slow or fast one does not
// move the median.
constexpr int rounds = 15;
// Origin device of the seeded rows; the payments timed in main name 'd2' instead, so they count as
// another device's.
const QString device = QStringLiteral("d1");

// Runs the step on the calling thread and returns milliseconds. Work the step only starts without
// waiting for falls outside the figure, so each step has to block until its result is there.
double timed(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The day's tickets, written straight into the tables; all of today, none closed into a Z report.
void seed(Connection& c, const QString& branch, qint64 start)
{
    // The six values every inserted row starts with, in the order of the columns in env and the
    // placeholders in values; a column added to one has to be added to all three. Both timestamps
    // take the same instant.
    const auto envelope = [&branch](const QString& id, qint64 at) {
        return SqlParams{id, branch, at, at, QStringLiteral("000001700000000-00000-d1"), device};
    };
    const QString env = QStringLiteral("id, branch_id, created_at, updated_at, hlc, origin_device_id, ");
    const QString values = QStringLiteral("?, ?, ?, ?, ?, ?, ");
    // The product and both payment methods are looked up, not created, so the branch must already
    // hold a product, a cash method and one of another kind.
    const QString product = c.query(QStringLiteral("SELECT id FROM products LIMIT 1")).first().at(0).toText();
    const QString cash = c.query(QStringLiteral("SELECT id FROM payment_methods WHERE kind = 'CASH' LIMIT 1"))
                             .first()
                             .at(0)
                             .toText();
    const QString card =
        c.query(QStringLiteral("SELECT id FROM payment_methods WHERE kind <> 'CASH' LIMIT 1"))
            .first()
            .at(0)
            .toText();
    for (int t = 0; t < ticketCount; ++t) {
        // Padded to five digits, so t = 1 gives t00001, the ticket the payments timed in main are
        // booked on. Changing the format or its width means changing that statement too.
        const QString ticket = QStringLiteral("t%1").arg(t, 5, 10, QLatin1Char('0'));
        // Tickets open 10 s apart and close after 5 s, so no two are open at once.
        const qint64 openedAt = start + qint64(t) * 10'000;
        const qint64 closedAt = openedAt + 5'000;
        qint64 total = 0;
        for (int l = 0; l < linesPerTicket; ++l) {
            // Prices run from 1000 to 1875, which makes every ticket's total 8 x 1000 + 125 x 28 =
            // 11500.
            const qint64 price = 1000 + 125 * l;
            SqlParams params = envelope(ticket + QStringLiteral("-%1").arg(l), openedAt + l);
            params << ticket << product << QStringLiteral("Ürün %1").arg(l) << price;
            c.execute(
                QStringLiteral("INSERT INTO ticket_items (") + env +
                    QStringLiteral("ticket_id, product_id, product_name_snapshot, unit_price, quantity, "
                                   "kdv_rate_bp, created_by) VALUES (") +
                    values + QStringLiteral("?, ?, ?, ?, 1000, 1000, 'u1')"),
                params);
            total += price;
        }
        // The ticket's row follows its lines because its total is only known once they are summed.
        SqlParams params = envelope(ticket, openedAt);
        params << QStringLiteral("%1").arg(t + 1) << openedAt << closedAt << total;
        c.execute(QStringLiteral("INSERT INTO tickets (") + env +
                      QStringLiteral(
                          "ticket_no, type, guest_count, status, opened_at, closed_at, total) VALUES (") +
                      values + QStringLiteral("?, 'TAKEAWAY', 1, 'CLOSED', ?, ?, ?)"),
                  params);
        const bool split = t % splitEvery == 0;
        // The second tender takes the remainder, not another half, so the two add up to the total
        // even if it is odd. Here 11500 splits into 5750 and 5750.
        const qint64 first = split ? total / 2 : total;
        for (int p = 0; p < (split ? 2 : 1); ++p) {
            SqlParams payment = envelope(ticket + QStringLiteral("p%1").arg(p), closedAt);
            // The condition reads as (p == 0 && t % 3 != 0): a first tender goes on card unless t
            // divides by three, and a second is always cash. Ticket 4 pays card then cash, ticket
            // 3 one cash payment, ticket 0 cash twice.
            payment << ticket << (p == 0 && t % 3 ? card : cash) << (p == 0 ? first : total - first);
            c.execute(QStringLiteral("INSERT INTO payments (") + env +
                          QStringLiteral("ticket_id, method_id, amount, user_id) VALUES (") + values +
                          QStringLiteral("?, ?, ?, 'u1')"),
                      payment);
        }
    }
}

// Runs until the page has shown a new day, then paints it.
void waitShownAndPaint(DayPage& page, QWidget& window)
{
    // A dayShown emitted before the connection below is missed, and the loop has no timeout, so
    // callers must get here before the page emits it.
    QEventLoop loop;
    const QMetaObject::Connection shown =
        QObject::connect(&page, &DayPage::dayShown, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(shown);
    // Events the new figures have queued, such as layout requests, are handled first; repaint()
    // then paints at once, where update() would only schedule it, so the painting is inside the
    // caller's timing.
    QCoreApplication::processEvents();
    window.repaint();
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch({.seed = BranchSeed::all});
    const std::shared_ptr<AppDatabase>& database = branch.database;
    const DeviceIdentity& identity = branch.identity;
    // Puts the first ticket 20 060 s before now and the last one's closing 65 s before now, so no
    // seeded time lies in the future.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(ticketCount) * 10'000 - 60'000;
    // All 20 500 rows go into one transaction, which is finished before anything is timed.
    awaitTask(database->transaction([&](Connection& c) { seed(c, identity.branchId, start); }));

    double aloneMs = 0;
    double openMs = 0;
    double repaintMs = 0;
    {
        ProviderContainer& container = branch.container;
        WorkPeriodRepository& days = container.read(workPeriodRepositoryProvider);

        std::vector<double> alone;
        // Measured before the window exists, so no page is loading alongside.
        for (int round = 0; round < rounds; ++round)
            alone.push_back(timed([&] { (void)runTask(days.loadDayData()); }));
        aloneMs = median(alone);

        QWidget& window = branch.showWindow({1280, 800});
        std::vector<double> open;
        // Each round builds a fresh page and deletes it inside the timing, so its destruction
        // counts too and no earlier page is left to react in the next round.
        for (int round = 0; round < rounds; ++round) {
            open.push_back(timed([&] {
                auto* page = new DayPage(DayServices::from(container), &window);
                page->resize(window.size());
                page->show();
                waitShownAndPaint(*page, window);
                delete page;
            }));
        }
        openMs = median(open);

        // Another device's payment of a ticket it sold, as synchronisation writes it.
        auto* page = new DayPage(DayServices::from(container), &window);
        page->resize(window.size());
        page->show();
        // Uses up the page's first dayShown outside the timing, so the waits below are for the
        // reloads the payments cause.
        waitShownAndPaint(*page, window);
        std::vector<double> repaint;
        for (int round = 0; round < rounds; ++round) {
            // The timing starts before the transaction, so it covers the write and commit as well
            // as the page's reload and painting.
            repaint.push_back(timed([&] {
                awaitTask(database->transaction([&](Connection& c) {
                    // The method's id comes from the SELECT, and without a cash method no row
                    // would be inserted. newId() keeps the rows apart; each round adds 100 to the
                    // day, 1500 after all 15.
                    c.execute(QStringLiteral(
                                  "INSERT INTO payments (id, branch_id, created_at, updated_at, hlc, "
                                  "origin_device_id, ticket_id, method_id, amount, user_id) SELECT ?, ?, "
                                  "?, ?, '000001700000000-00000-d2', 'd2', 't00001', id, 100, 'u1' FROM "
                                  "payment_methods WHERE kind = 'CASH' LIMIT 1"),
                              {newId(), identity.branchId, QDateTime::currentMSecsSinceEpoch(),
                               QDateTime::currentMSecsSinceEpoch()});
                }));
                waitShownAndPaint(*page, window);
            }));
        }
        repaintMs = median(repaint);
    }

    // Both page figures are divided by the same median of the figures alone: 30 ms against 10 ms
    // would print as 3.00x.
    std::printf("day figures alone:              %8.2f ms\n", aloneMs);
    std::printf("day page opened and painted:    %8.2f ms  (%.2fx)\n", openMs, openMs / aloneMs);
    std::printf("another device's payment shown: %8.2f ms  (%.2fx)\n", repaintMs, repaintMs / aloneMs);
    reportResult(benchGoals::dayPageOpen, openMs, aloneMs, "ms");
    reportResult(benchGoals::dayPagePayment, repaintMs, aloneMs, "ms");
    return 0;
}
