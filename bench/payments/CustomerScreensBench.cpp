// The customer accounts of a large branch: 10 000 credit customers with 200 000 account rows,
// one regular among them with 5 000 movements. Opening "/customers" until its first rows are
// painted, against one raw sqlite3 aggregate of every balance; opening that regular's account
// page until its activity is painted, against one raw sqlite3 read of its movements with the
// numbers of their tickets; the page's floor is that raw read plus the finished page drawn once
// more. Offscreen, 1280 x 800, the heap, style and fonts as the program sets them; the raw reads
// are prepared once and warmed, as the data layer keeps its statements and its page cache, and
// each round takes its turn beside the screen it is compared with.
//   build/bench/payments/customer_screens_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/RawReadOnlyFile.h"
#include "../support/ScreenBenchFixture.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "payments/ui/customers/CustomerAccountScreen.h"
#include "payments/ui/customers/CustomersScreen.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "support/AwaitTask.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize pageSize{1280, 800};
constexpr int customerCount = 10'000;
// Counts all account rows, the regular's included: 5,000 for the regular and 195,000 spread over
// the others.
constexpr int rowCount = 200'000;
constexpr int regularRows = 5'000;
constexpr int rounds = 15;
// The id that seed() gives customer 0. The movements query in main spells it out as a literal, so
// the two must change together.
const QString regular = QStringLiteral("c00000");

// The customers and their ledgers, written straight into the tables. The regular alternates a
// charge and a collection settling it (with its allocation), every fifth charge left open; the
// other rows are spread over the other customers, two charges to one collection.
void seed(Connection& c, const QString& branch, const QString& method, qint64 start)
{
    // The leading columns shared by every insert here. values binds the first four and writes the
    // last two as literals, so each argument list has to start with id, branch, created and
    // updated time.
    const QString env = QStringLiteral("id, branch_id, created_at, updated_at, hlc, origin_device_id, ");
    const QString values = QStringLiteral("?, ?, ?, ?, '000001700000000-00000-d1', 'd1', ");
    // Every seventh customer is a company and every third has a null credit limit. Customer 0 is a
    // company without a limit, customer 1 a person with one, and customer 3 a person without one.
    for (int i = 0; i < customerCount; ++i) {
        const QString id = QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0'));
        c.execute(QStringLiteral("INSERT INTO customers (") + env +
                      QStringLiteral("type, name, phone, credit_limit) VALUES (") + values +
                      QStringLiteral("?, ?, ?, ?)"),
                  {id, branch, start, start, i % 7 ? QStringLiteral("PERSON") : QStringLiteral("COMPANY"),
                   QStringLiteral("Müşteri %1").arg(i, 5, 10, QLatin1Char('0')),
                   QStringLiteral("0532 %1").arg(i, 7, 10, QLatin1Char('0')),
                   i % 3 ? SqlValue(qint64(500'000)) : SqlValue()});
    }
    const QString insertTxn =
        QStringLiteral("INSERT INTO account_transactions (") + env +
        QStringLiteral("customer_id, type, amount, ticket_id, method_id, description, user_id) VALUES (") +
        values + QStringLiteral("?, ?, ?, ?, ?, ?, 'u1')");
    const QString insertAllocation = QStringLiteral("INSERT INTO account_payment_allocations (") + env +
                                     QStringLiteral("credit_txn_id, debit_txn_id, amount) VALUES (") +
                                     values + QStringLiteral("?, ?, ?)");
    // Carries the latest charge from one iteration to the next. Row 0 is a charge, so it is set
    // before the first collection reads it.
    QString lastDebit;
    for (int r = 0; r < regularRows; ++r) {
        const QString id = QStringLiteral("r%1").arg(r, 6, 10, QLatin1Char('0'));
        // Rows lie one minute apart, which gives each movement a distinct time to be ordered by.
        const qint64 at = start + qint64(r) * 60'000;
        // Amounts repeat every 17 rows, from 2,000 up to 4,400 in steps of 150.
        const qint64 amount = 2'000 + (r % 17) * 150;
        const bool debit = r % 2 == 0;
        const bool leftOpen = r % 10 == 8;
        // Even rows are charges with a ticket and no payment method; odd rows are collections with
        // a method and no ticket. Row 4 charges ticket t4, row 5 is a collection in cash.
        c.execute(insertTxn,
                  {
                      id,
                      branch,
                      at,
                      at,
                      regular,
                      debit || leftOpen ? "DEBIT" : "CREDIT",
                      amount,
                      debit ? SqlValue(QStringLiteral("t%1").arg(r)) : SqlValue(),
                      debit ? SqlValue() : SqlValue(method),
                      debit ? SqlValue(QStringLiteral("%1").arg(r)) : SqlValue(QStringLiteral("Nakit")),
                  });
        if (debit) {
            // The ticket id is built the same way as the ticket_id of the charge above, so the
            // join in the movements query finds a number for each charge. Charge r000004 points to
            // ticket t4, whose number is "5".
            c.execute(QStringLiteral("INSERT INTO tickets (") + env +
                          QStringLiteral("ticket_no, type, guest_count, status, opened_at, closed_at, total, "
                                         "customer_id) VALUES (") +
                          values + QStringLiteral("?, 'TAKEAWAY', 1, 'CLOSED', ?, ?, ?, ?)"),
                      {QStringLiteral("t%1").arg(r), branch, at, at, QStringLiteral("%1").arg(r + 1), at, at,
                       amount, regular});
        }
        if (debit || leftOpen) {
            lastDebit = id;
        } else {
            // Links the collection to the charge of the row before it. Row 1 writes allocation
            // r000001a from r000001 to r000000.
            c.execute(insertAllocation, {id + QStringLiteral("a"), branch, at, at, id, lastDebit, amount});
        }
    }
    for (int r = regularRows; r < rowCount; ++r) {
        // The remainder runs over 9,999 values and the added 1 skips customer 0, so the regular
        // gets none of these rows. Row 9998 goes to customer 9999 and row 9999 to customer 1. With
        // 195,000 rows every other customer gets some, which the row count expected of the
        // balances query relies on.
        const int customer = 1 + r % (customerCount - 1);
        const QString id = QStringLiteral("x%1").arg(r, 6, 10, QLatin1Char('0'));
        const qint64 at = start + qint64(r) * 1'000;
        const bool debit = r % 3 != 0;
        // These rows carry neither ticket nor description, and a method only when they are
        // collections.
        c.execute(insertTxn, {
                                 id,
                                 branch,
                                 at,
                                 at,
                                 QStringLiteral("c%1").arg(customer, 5, 10, QLatin1Char('0')),
                                 debit ? "DEBIT" : "CREDIT",
                                 1'000 + (r % 23) * 100,
                                 SqlValue(),
                                 debit ? SqlValue() : SqlValue(method),
                                 SqlValue(),
                             });
    }
}

// One prepared raw statement, stepped to its end with every column read by its type.
class RawRead
{
public:
    // Opens the file through a read-only connection of its own and prepares the statement once, so
    // that later timings cover stepping and reading but not parsing.
    RawRead(const QString& file, const char* sql, int expectedRows)
        : m_file(file)
        , m_statement(m_file.prepare(sql))
        , m_expected(expectedRows)
    {
        timeOne(); // warms the cache
    }

    // Returns the milliseconds of one full read. Rows are collected into vectors of QVariant so
    // that the baseline includes turning columns into Qt values, not just stepping over them.
    double timeOne()
    {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::vector<QVariant>> rows;
        const int columns = sqlite3_column_count(m_statement);
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i) {
                // SQLite types each value, not each column, so the type is asked for in every row.
                // A null, such as the ticket of a collection, takes the default branch and becomes
                // an empty QVariant.
                switch (sqlite3_column_type(m_statement, i)) {
                case SQLITE_INTEGER:
                    row.emplace_back(qint64(sqlite3_column_int64(m_statement, i)));
                    break;
                case SQLITE_TEXT:
                    // The text pointer is valid only until the next step or reset, so the
                    // characters are copied into a QString here. The length is given in bytes.
                    row.emplace_back(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i)),
                                          sqlite3_column_bytes(m_statement, i)));
                    break;
                default:
                    row.emplace_back();
                }
            }
            rows.push_back(std::move(row));
        }
        // Rewinds the statement for the next round and ends its read, so it does not hold on to an
        // old state of the file while the screens work.
        sqlite3_reset(m_statement);
        // The loop above ends on an error just as it does at the end of the rows. Comparing the
        // count keeps a read that broke off early, or a seed that changed, from passing as a fast
        // baseline.
        if (int(rows.size()) != m_expected)
            throw std::runtime_error("the raw read missed rows");
        return elapsedMs(timer);
    }

private:
    // Declared before the statement because members are initialized in this order and m_statement
    // is prepared through m_file.
    RawReadOnlyFile m_file;
    sqlite3_stmt* m_statement;
    int m_expected;
};

// Whether the list's first rows are on screen, not only built.
bool listShown(const QWidget& screen)
{
    // The page or its rows may not exist yet on early calls; both cases mean "not shown yet", and
    // the caller asks again.
    const auto* page = screen.findChild<ListPage*>();
    if (!page || page->builtRowCount() == 0)
        return false;
    const QList<SettingsListRow*> rows = page->findChildren<SettingsListRow*>();
    // The empty check is needed because all_of is true for an empty range. isVisible also requires
    // every parent up to the window to be shown, so rows built inside a hidden page do not count.
    return !rows.isEmpty() &&
           std::all_of(rows.begin(), rows.end(), [](const QWidget* row) { return row->isVisible(); });
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch({.seed = BranchSeed::all});
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(rowCount) * 1'000 - 86'400'000;
    // All rows go in as one transaction, and awaitTask returns after it is done, so the raw
    // connections opened next see the complete data.
    awaitTask(database->transaction([&](Connection& c) {
        // Collections need a payment method to refer to, so the seeded branch must hold at least
        // one of kind CASH; first() requires a non-empty result.
        const QString cash =
            c.query(QStringLiteral("SELECT id FROM payment_methods WHERE kind = 'CASH' LIMIT 1"))
                .first()
                .at(0)
                .toText();
        seed(c, branch.identity.branchId, cash, start);
        return 0;
    }));

    // Charges add and everything else subtracts: a charge of 1,000 and a collection of 400 leave
    // 600. One group per customer is expected, so the count also proves that each customer has at
    // least one row.
    RawRead balances(database->filePath(),
                     "SELECT customer_id, SUM(CASE type WHEN 'DEBIT' THEN amount ELSE -amount END) FROM "
                     "account_transactions WHERE deleted_at IS NULL GROUP BY customer_id",
                     customerCount);
    // The LEFT JOIN keeps collections, which have no ticket; an inner join would return 2,500
    // rows, not 5,000, and fail the count. The id breaks ties between equal times.
    RawRead movements(database->filePath(),
                      "SELECT a.id, a.created_at, a.type, a.amount, a.ticket_id, a.method_id, a.description, "
                      "t.ticket_no FROM account_transactions a LEFT JOIN tickets t ON t.id = a.ticket_id "
                      "WHERE a.customer_id = 'c00000' AND a.deleted_at IS NULL ORDER BY a.created_at, a.id",
                      regularRows);

    // The window is shown once, before the rounds, so the timings cover a page opened in a running
    // window and not the window's own start.
    QWidget& window = branch.showWindow(pageSize);

    std::vector<double> aggregate;
    std::vector<double> list;
    std::vector<double> query;
    std::vector<double> account;
    std::vector<double> repainted;
    // Sized in device pixels, so render() draws at the window's real resolution: a ratio of 2
    // gives 2560 x 1600. Created once, outside the timed parts.
    QImage canvas(pageSize * window.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(window.devicePixelRatioF());
    for (int round = 0; round < rounds; ++round) {
        aggregate.push_back(balances.timeOne());
        {
            QElapsedTimer timer;
            timer.start();
            // Built after the clock has started, so construction, loading, layout and painting all
            // count.
            auto* screen = new CustomersScreen(CustomerServices::from(container), &window);
            screen->resize(pageSize);
            screen->show();
            if (!waitClosely([screen] { return listShown(*screen); }))
                throw std::runtime_error("the customers list showed no rows");
            // Delivers queued events, such as pending layout requests, so that the synchronous
            // repaint that follows draws the rows in their final places.
            QCoreApplication::sendPostedEvents();
            window.repaint();
            list.push_back(elapsedMs(timer));
            // Deleted after the time is taken, and the leftover work is settled, so that neither
            // the teardown nor the old page weighs on the next measurement.
            delete screen;
            settle();
        }
        query.push_back(movements.timeOne());
        {
            QElapsedTimer timer;
            timer.start();
            auto* screen = new CustomerAccountScreen(CustomerServices::from(container), regular, &window);
            screen->resize(pageSize);
            screen->show();
            // Waits for the page's own sign that it is complete, where the list above is judged by
            // its visible rows.
            if (!waitClosely([screen] { return screen->isComplete(); }))
                throw std::runtime_error("the account page showed no activity");
            QCoreApplication::sendPostedEvents();
            window.repaint();
            account.push_back(elapsedMs(timer));
            // The floor's paint: the page as it stands drawn once more, no work before it.
            QElapsedTimer paint;
            paint.start();
            // Draws the finished page and its children into the image at once, without the event
            // loop or any loading.
            screen->render(&canvas);
            repainted.push_back(elapsedMs(paint));
            delete screen;
            settle();
        }
    }

    const double aggregateMs = median(aggregate);
    const double listMs = median(list);
    const double queryMs = median(query);
    const double accountMs = median(account);
    std::printf("%d customers, %d account rows, offscreen %d x %d, median of %d rounds:\n", customerCount,
                rowCount, pageSize.width(), pageSize.height(), rounds);
    std::printf("  raw aggregate of the balances          %8.2f ms\n", aggregateMs);
    std::printf("  customers list opened and painted      %8.2f ms  (%.2fx)\n", listMs, listMs / aggregateMs);
    std::printf("  raw query of %d movements            %8.2f ms\n", regularRows, queryMs);
    std::printf("  account page opened and painted        %8.2f ms  (%.2fx)\n", accountMs,
                accountMs / queryMs);
    // The floor adds two separate medians. A query of 10 ms and a drawing of 5 ms would give 15
    // ms, or 1.50x: the least the page could take if it did nothing but read and draw.
    const double repaintMs = median(repainted);
    std::printf("  floor: raw query + the page drawn      %8.2f ms  (%.2fx)\n", queryMs + repaintMs,
                (queryMs + repaintMs) / queryMs);
    // The list is held against the aggregate of balances, the account page and its floor against
    // the read of the regular's movements.
    reportResult(benchGoals::customersList, listMs, aggregateMs, "ms");
    reportResult(benchGoals::customerAccount, accountMs, queryMs, "ms");
    reportResult(benchGoals::customerAccountFloor, queryMs + repaintMs, queryMs, "ms");
    return 0;
}
