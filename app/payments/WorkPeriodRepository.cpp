/*
 * Runs the work-period operations as database jobs, most of them building a short-lived
 * WorkPeriodBook on the connection the job is handed, so the day's rules stay in the book. Plain
 * reads go through run(); the writes go through refusableTransaction(), whose Result carries a
 * refusal back to the caller. The watch methods pair a loader with the tables whose changes re-run
 * it. Jobs hold the database by reference, and many the write context too, so both must outlive
 * them, while arguments are captured by value. Summaries and names bypass the book and come from
 * free loader functions.
 */
#include "payments/WorkPeriodRepository.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/CashMovementsTable.h"
#include "data/tables/OnlineOrdersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "data/tables/UsersTable.h"
#include "data/tables/WorkPeriodsTable.h"
#include "payments/PaymentErrors.h"
#include "payments/WorkPeriodBook.h"
#include "pos/RefusableTransaction.h"
#include "reports/SalesSummaryLoader.h"
#include "sync/SyncWriteContext.h"

// The device rule is settled once: no mode or hub gives true, every other mode false. closeDay
// reads only this flag, so a device whose mode changes needs a new repository.
WorkPeriodRepository::WorkPeriodRepository(AppDatabase& database,
                                           SyncWriteContext& writer,
                                           std::optional<DeviceMode> mode)
    : m_database(database)
    , m_writer(writer)
    , m_closesDays(!mode || *mode == DeviceMode::hub)
{
}

QCoro::Task<std::optional<WorkPeriod>> WorkPeriodRepository::workPeriodById(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // This method is no coroutine: it hands back the task and its parameters end with the call, so
    // the job needs its own copy of the id. A reference would dangle if the worker ran the job
    // later.
    return m_database.run([&db, &writer, id](Connection& connection) {
        return WorkPeriodBook(connection, db, writer).workPeriodById(id);
    });
}

QCoro::Task<std::optional<WorkPeriod>> WorkPeriodRepository::currentWorkPeriod()
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.run([&db, &writer](Connection& connection) {
        return WorkPeriodBook(connection, db, writer).currentWorkPeriod();
    });
}

QCoro::Task<Result<OpenDayResult>> WorkPeriodRepository::openDay(QString userId, Money openingCash)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // One transaction spans the new period and its float movement, so a failure between the two
    // leaves neither behind.
    return refusableTransaction<OpenDayResult>(
        m_database, [&db, &writer, userId, openingCash](Connection& c) {
            return WorkPeriodBook(c, db, writer).openDay(userId, openingCash);
        });
}

QCoro::Task<Result<QString>> WorkPeriodRepository::addCashMovement(Money amount,
                                                                   std::optional<QString> reason,
                                                                   QString type,
                                                                   QString userId)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // With no day open the book first opens one, then adds the movement. Sharing a transaction
    // means a refused movement does not leave an empty day behind.
    return refusableTransaction<QString>(
        m_database, [&db, &writer, amount, reason, type, userId](Connection& c) {
            return WorkPeriodBook(c, db, writer).addCashMovement(amount, reason, type, userId);
        });
}

QCoro::Task<qint64> WorkPeriodRepository::lastCloseTime()
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.run([&db, &writer](Connection& connection) {
        return WorkPeriodBook(connection, db, writer).lastCloseTime();
    });
}

QCoro::Task<QList<Ticket>> WorkPeriodRepository::openTickets()
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.run([&db, &writer](Connection& connection) {
        return WorkPeriodBook(connection, db, writer).openTickets();
    });
}

// Callers have two levels to check. An error Result is a refusal; a successful one may still hold
// CloseDayBlocked, which means tickets were open and the day was not closed.
QCoro::Task<Result<CloseDayResult>> WorkPeriodRepository::closeDay(std::optional<Money> counted,
                                                                   QString userId)
{
    // The book leaves the device rule to its caller, so this test is what keeps other devices from
    // numbering a day. It comes before any database work, and the refusal costs no transaction.
    if (!m_closesDays)
        co_return Result<CloseDayResult>(paymentErrors::closeOnMainRegisterOnly());
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // Named, not a temporary of the co_await expression: GCC 12 destroys such a temporary twice.
    std::function<CloseDayResult(Connection&)> close = [&db, &writer, counted, userId](Connection& c) {
        return WorkPeriodBook(c, db, writer).closeDay(counted, userId);
    };
    co_return co_await refusableTransaction<CloseDayResult>(m_database, std::move(close));
}

QCoro::Task<CashDrawer> WorkPeriodRepository::computeCashDrawer(std::optional<WorkPeriod> period,
                                                                SummaryRange range,
                                                                std::optional<Money> counted)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // Summary, movements and drawer are read in one job from the same range, since the book
    // expects the summary and the movements it is given to cover the range passed beside them.
    return m_database.run([&db, &writer, period, range, counted](Connection& connection) {
        WorkPeriodBook book(connection, db, writer);
        const QStringList ids = period ? QStringList{period->id} : QStringList();
        // The leading :: is needed: inside a member function the plain name finds
        // WorkPeriodRepository::loadSalesSummary, which takes only a range and hides the free
        // function.
        const SalesSummary summary = ::loadSalesSummary(connection, db, range);
        return book.cashDrawer(summary, book.movements(ids, range), range, counted);
    });
}

QCoro::Task<ForeignCashTaken> WorkPeriodRepository::foreignCashTaken(SummaryRange range)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.run([&db, &writer, range](Connection& connection) {
        return WorkPeriodBook(connection, db, writer).foreignCashTaken(range);
    });
}

QCoro::Task<DayData> WorkPeriodRepository::loadDayData()
{
    const AppDatabase& db = m_database;
    // The clock is fetched while the job is being built, so the job keeps its own share of it and
    // never reaches for the write context. A book made this way has no writer and may only be used
    // for reads.
    return m_database.run([&db, clock = m_writer.clock()](Connection& connection) {
        return WorkPeriodBook(connection, db, clock).loadDayData();
    });
}

LiveQuery* WorkPeriodRepository::watchDayData(QObject* receiver, std::function<void(const DayData&)> onDay)
{
    // The re-runs hold the clock, not the write context: a queued one may outlast it.
    const AppDatabase& db = m_database;
    // The list has to cover the tables loadDayData depends on; a change in one left out would
    // start no re-run and the day shown would go stale. It is the list of watchSalesSummary plus
    // ticket events, cash movements and work periods.
    return m_database.watch(
        {db.tickets(), db.ticketEvents(), db.ticketItems(), db.payments(), db.accountTransactions(),
         db.cashMovements(), db.workPeriods(), db.onlineOrders()},
        [&db, clock = m_writer.clock()](Connection& connection) {
            return WorkPeriodBook(connection, db, clock).loadDayData();
        },
        receiver, std::move(onDay));
}

LiveQuery* WorkPeriodRepository::watchClosedPeriods(int limit,
                                                    QObject* receiver,
                                                    std::function<void(const QList<WorkPeriod>&)> onPeriods)
{
    const AppDatabase& db = m_database;
    // The limit counts period rows, not closes, and one close can end several periods. If the
    // latest close ended three, a limit of 2 returns two of them. Ordering by id as well keeps
    // rows with an equal closed_at in a fixed order between re-runs.
    return m_database.watch(
        {db.workPeriods()},
        [&db, limit](Connection& connection) {
            return connection.select(db.workPeriods(),
                                     u"WHERE deleted_at IS NULL AND closed_at IS NOT NULL ORDER BY closed_at "
                                     u"DESC, id DESC LIMIT ?",
                                     {qint64(limit)});
        },
        receiver, std::move(onPeriods));
}

QCoro::Task<SalesSummary> WorkPeriodRepository::loadSalesSummary(SummaryRange range)
{
    const AppDatabase& db = m_database;
    return m_database.run(
        [&db, range](Connection& connection) { return ::loadSalesSummary(connection, db, range); });
}

QCoro::Task<NameLookup> WorkPeriodRepository::loadNameLookup()
{
    return m_database.run([](Connection& connection) { return ::loadNameLookup(connection); });
}

LiveQuery* WorkPeriodRepository::watchNameLookup(QObject* receiver,
                                                 std::function<void(const NameLookup&)> onNames)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.paymentMethods(), db.users()},
        [](Connection& connection) { return ::loadNameLookup(connection); }, receiver, std::move(onNames));
}

// The range is copied into the loader and stays as it was for the life of the watch. Re-runs pick
// up changed rows, not moved bounds, so showing another range takes a new watch.
LiveQuery* WorkPeriodRepository::watchSalesSummary(SummaryRange range,
                                                   QObject* receiver,
                                                   std::function<void(const SalesSummary&)> onSummary)
{
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.tickets(), db.ticketItems(), db.payments(), db.accountTransactions(), db.onlineOrders()},
        [&db, range](Connection& connection) { return ::loadSalesSummary(connection, db, range); }, receiver,
        std::move(onSummary));
}

LiveQuery* WorkPeriodRepository::watchSalesComparison(
    SummaryRange current,
    SummaryRange previous,
    QObject* receiver,
    std::function<void(const SalesComparison&)> onComparison)
{
    const AppDatabase& db = m_database;
    // These tables are those of watchSalesSummary and watchNameLookup together; a table added to
    // either belongs here too.
    return m_database.watch(
        {db.tickets(), db.ticketItems(), db.payments(), db.accountTransactions(), db.onlineOrders(),
         db.paymentMethods(), db.users()},
        [&db, current, previous](Connection& connection) {
            // The values fill SalesComparison by position. The first two have the same type, so
            // swapping them would still compile and exchange the two periods.
            return SalesComparison{::loadSalesSummary(connection, db, current),
                                   ::loadSalesSummary(connection, db, previous),
                                   ::loadNameLookup(connection)};
        },
        receiver, std::move(onComparison));
}
