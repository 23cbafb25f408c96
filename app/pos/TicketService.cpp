/*
 * Offers the ticket operations to the rest of the program as asynchronous tasks and live queries.
 * Reads run a callback on a database connection, while changes go through perform, which gives the
 * callback a TicketTransaction and yields a Result. The snapshot cache lets a watcher show an
 * operation's outcome without reading the ticket again. Kitchen jobs are passed on to a print
 * runner, if one has been set.
 */
#include "pos/TicketService.h"

#include "data/AppDatabase.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/TicketNumbers.h"
#include "pos/TicketSnapshotCache.h"
#include "pos/TicketSnapshotLoader.h"
#include "pos/detail/TicketSteps.h"
#include "printing/PrintQueueRunner.h"

// The cache and the number hint are shared pointers, so a callback can hold its own reference, as
// the one in watchTicketSnapshot does. The database and writer are held by reference and must
// outlive the service.
TicketService::TicketService(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
    , m_snapshots(std::make_shared<TicketSnapshotCache>())
    , m_numbers(std::make_shared<TicketNumberHint>())
{
}

TicketService::~TicketService() = default;

void TicketService::printKitchenJobsWith(PrintQueueRunner* runner) { m_printer = runner; }

// None when no runner is set. Otherwise the claim comes from the runner and is meant to be handed
// back to it through printCommitted.
std::optional<quint64> TicketService::kitchenHandOverClaim() const
{
    return m_printer ? m_printer->handOverClaim() : std::nullopt;
}

void TicketService::printCommitted(QList<PrintJob> jobs, quint64 claim)
{
    // A worker gone with the program leaves them PRINTING: its next start queues them again.
    if (m_printer)
        m_printer->printCommitted(std::move(jobs), claim);
}

// --- Reads ---

QCoro::Task<std::optional<TicketSnapshot>> TicketService::loadTicketSnapshot(QString ticketId)
{
    // Capturing this reference binds the callback to the database itself and not to a local or to
    // the service, so it stays valid after the function returns.
    AppDatabase& db = m_database;
    // The leading :: is needed: inside the class the plain name finds this method and not the free
    // function that reads the rows.
    return db.run(
        [&db, ticketId](Connection& connection) { return ::loadTicketSnapshot(connection, db, ticketId); });
}

QCoro::Task<QList<TicketSnapshot>> TicketService::loadTicketSnapshots(QList<Ticket> tickets)
{
    AppDatabase& db = m_database;
    return db.run(
        [&db, tickets](Connection& connection) { return ::loadTicketSnapshots(connection, db, tickets); });
}

QCoro::Task<std::optional<Ticket>> TicketService::activeTicketForTable(QString tableId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The ticket lookup is written once, in TicketTransaction; a temporary one is built on this
    // connection just for the read.
    return db.run([&db, &writer, tableId](Connection& connection) {
        return TicketTransaction(connection, db, writer).activeTicketForTable(tableId);
    });
}

QCoro::Task<QString> TicketService::nextTicketNo()
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer](Connection& connection) {
        return TicketTransaction(connection, db, writer).nextTicketNo();
    });
}

QCoro::Task<std::optional<QString>> TicketService::tableName(std::optional<QString> tableId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer, tableId](Connection& connection) {
        return TicketTransaction(connection, db, writer).tableName(tableId);
    });
}

QCoro::Task<std::optional<QString>> TicketService::customerName(std::optional<QString> customerId)
{
    AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return db.run([&db, &writer, customerId](Connection& connection) {
        return TicketTransaction(connection, db, writer).customerName(customerId);
    });
}

LiveQuery* TicketService::watchTicketSnapshot(
    QString ticketId,
    QObject* receiver,
    std::function<void(const std::optional<TicketSnapshot>&)> onSnapshot)
{
    AppDatabase& db = m_database;
    // The tables whose changes run the query again. A table the snapshot starts to draw on has to
    // be added here, or changes to it won't reach the watcher.
    return db.watch(
        {db.tickets(), db.ticketItems(), db.ticketItemModifiers(), db.ticketDiscounts(), db.payments(),
         db.paymentItemAllocations()},
        [&db, snapshots = m_snapshots, ticketId](Connection& connection) {
            // Right after an operation on this ticket, with nothing written since, the snapshot it
            // kept is what a read would give (but for clock stamps): a line just added shows
            // without reading the ticket and its lines again. Any other write reads afresh.
            if (std::optional<TicketSnapshot> kept = snapshots->find(connection, ticketId))
                return kept;
            return ::loadTicketSnapshot(connection, db, ticketId);
        },
        receiver, std::move(onSnapshot));
}

// Follows the ticket's event rows that aren't marked deleted, oldest first.
LiveQuery* TicketService::watchTicketEvents(QString ticketId,
                                            QObject* receiver,
                                            std::function<void(const QList<TicketEvent>&)> onEvents)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.ticketEvents()},
        [&db, ticketId](Connection& connection) {
            // Ordering by id as well gives events with the same creation time a fixed order, so
            // they don't swap places between refreshes.
            return connection.select(db.ticketEvents(),
                                     u"WHERE ticket_id = ? AND deleted_at IS NULL ORDER BY created_at, id",
                                     {ticketId});
        },
        receiver, std::move(onEvents));
}

// --- Opening and cancelling (the other operations are written in the file of their idea:
// TicketLines, TicketKitchen, TicketDetails, TicketMoves) ---

QCoro::Task<Result<QString>> TicketService::openTicket(TicketType type,
                                                       std::optional<QString> userId,
                                                       int guests,
                                                       std::optional<QString> tableId)
{
    // The lambda copies the arguments, since the operation may run after this call has returned.
    return perform<QString>(
        [=](TicketTransaction& t) { return t.openTicket(type, userId, guests, tableId); });
}

QCoro::Task<Result<bool>> TicketService::cancelTicket(QString ticketId, std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) { return t.cancelTicket(ticketId, userId); });
}

// Cancels a ticket only while all its lines are ordinary and unsent, and yields false without
// changing anything otherwise. The check and the cancellation share one transaction callback, so
// the decision rests on the state that transaction sees and not on an earlier read by the caller.
QCoro::Task<Result<bool>> TicketService::cancelUntouchedTicket(QString ticketId,
                                                               std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) {
        const std::optional<TicketSnapshot> snapshot = t.loadSnapshot(ticketId);
        // A missing ticket is an ordinary false here, not a refusal.
        if (!snapshot)
            return false;
        // A ticket with anything sent, gifted, voided or wasted stays for staff to settle.
        for (const TicketItem& item : snapshot->items) {
            // One correction or one sent line is enough to keep the ticket. A ticket without lines
            // passes the loop and is cancelled.
            if (!posDetail::isKind(item, TicketItemKind::normal) || !posDetail::isUnsent(item))
                return false;
        }
        return t.cancelTicket(ticketId, userId);
    });
}
