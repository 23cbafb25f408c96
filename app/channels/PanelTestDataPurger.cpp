/*
 * Soft-deletes finished test data in one transaction and repeats that on a timer. A run takes
 * tickets first, then calls and online orders, because those two wait for their ticket to be gone,
 * and a ticket removed earlier in the same transaction already counts as gone. The schedule's
 * tick() starts a run unless a shared flag says one is still going, and logs the outcome.
 */
#include "channels/PanelTestDataPurger.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/ResultRow.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/IncomingCallsTable.h"
#include "data/tables/OnlineOrdersTable.h"
#include "data/tables/PaymentItemAllocationsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "sync/SyncWriteContext.h"

namespace {

// Collects the ids into a list before the caller deletes anything, so no delete happens while the
// result is still being read. The SQL must return a column named id.
QStringList ids(Connection& connection, const QString& sql, const SqlParams& params = {})
{
    QStringList found;
    for (const ResultRow& row : connection.query(sql, params))
        found.append(row.value(u"id").toText());
    return found;
}

// Soft-deletes the live rows of `table` that `where` picks; the number removed.
int removeWhere(Connection& connection,
                SyncWriteContext& writer,
                const TableDefinition& table,
                const QString& where,
                const SqlParams& params)
{
    // Only `params` are bound; `where` becomes SQL text as it stands, so it must be fixed text
    // from the code. It follows the AND without brackets: a top-level OR in it would also pick
    // rows already deleted.
    const QStringList rows = ids(connection,
                                 QStringLiteral("SELECT id FROM %1 WHERE deleted_at IS NULL AND %2")
                                     .arg(table.actualTableName(), where),
                                 params);
    for (const QString& id : rows)
        writer.softDeleteRow(connection, table, id);
    return int(rows.size());
}

// A null id counts as gone too, so a rejected order that never got a ticket has nothing to wait
// for.
bool ticketGone(Connection& connection, const SqlValue& ticketId)
{
    if (ticketId.isNull())
        return true;
    return connection
               .queryValue(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE id = ? AND deleted_at IS NULL"),
                           {ticketId.toText()})
               .toInteger() == 0;
}

} // namespace

PanelTestDataPurger::PanelTestDataPurger(AppDatabase& database,
                                         SyncWriteContext& writer,
                                         std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_writer(writer)
    , m_clock(std::move(clock))
{
}

// Checks neither test_tag nor status and opens no transaction: the caller picks a live ticket and
// must already be inside one, or a failure midway leaves the ticket half removed.
int PanelTestDataPurger::purgeTestTicket(Connection& connection,
                                         const AppDatabase& database,
                                         SyncWriteContext& writer,
                                         const QString& ticketId)
{
    int removed = 0;
    // The subqueries do not look at deleted_at, so modifiers and allocations are found even when
    // their line or payment was soft-deleted earlier.
    const QString ofItems =
        QStringLiteral("ticket_item_id IN (SELECT id FROM ticket_items WHERE ticket_id = ?)");
    const QString ofPayments = QStringLiteral("payment_id IN (SELECT id FROM payments WHERE ticket_id = ?)");
    const QString ofTicket = QStringLiteral("ticket_id = ?");
    removed += removeWhere(connection, writer, database.ticketItemModifiers(), ofItems, {ticketId});
    removed += removeWhere(connection, writer, database.paymentItemAllocations(), ofPayments, {ticketId});
    for (const TableDefinition* table :
         {static_cast<const TableDefinition*>(&database.payments()),
          static_cast<const TableDefinition*>(&database.ticketItems()),
          static_cast<const TableDefinition*>(&database.ticketDiscounts()),
          static_cast<const TableDefinition*>(&database.ticketEvents()),
          static_cast<const TableDefinition*>(&database.accountTransactions())})
        removed += removeWhere(connection, writer, *table, ofTicket, {ticketId});
    writer.softDeleteRow(connection, database.tickets(), ticketId);
    // The 1 is the ticket row itself: two lines and one payment give 3 + 1 = 4.
    return removed + 1;
}

QCoro::Task<int> PanelTestDataPurger::run()
{
    // The work captures these locals instead of `this`. The clock is shared, but database and
    // writer stay plain references and must outlive the transaction.
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    std::shared_ptr<const Clock> clock = m_clock;
    std::function<int(Connection&)> purge = [&database, &writer, clock](Connection& connection) {
        int removed = 0;
        for (const QString& ticketId :
             ids(connection,
                 QStringLiteral("SELECT id FROM tickets WHERE deleted_at IS NULL AND test_tag IS NOT NULL "
                                "AND status IN ('CLOSED', 'CANCELLED')")))
            removed += purgeTestTicket(connection, database, writer, ticketId);
        const qint64 now = clock->nowMs();
        for (const ResultRow& call : connection.query(
                 QStringLiteral("SELECT id, received_at, handled_at, ticket_id FROM incoming_calls "
                                "WHERE deleted_at IS NULL AND test_tag IS NOT NULL"))) {
            // A handled call goes as soon as its ticket is gone, whatever its age. An unhandled
            // one waits out the grace: received at 1,000,000 it stays at 1,179,999 and goes at
            // 1,180,000.
            const bool handled = !call.value(u"handled_at").isNull();
            const bool remove = handled ? ticketGone(connection, call.value(u"ticket_id"))
                                        : now - call.value(u"received_at").toInteger() >= callGraceMs;
            if (remove) {
                writer.softDeleteRow(connection, database.incomingCalls(), call.value(u"id").toText());
                ++removed;
            }
        }
        for (const ResultRow& order : connection.query(QStringLiteral(
                 "SELECT id, ticket_id FROM online_orders WHERE deleted_at IS NULL "
                 "AND test_tag IS NOT NULL AND status IN ('REJECTED', 'DELIVERED', 'CANCELLED')"))) {
            if (ticketGone(connection, order.value(u"ticket_id"))) {
                writer.softDeleteRow(connection, database.onlineOrders(), order.value(u"id").toText());
                ++removed;
            }
        }
        return removed;
    };
    co_return co_await database.transaction(std::move(purge));
}

PanelTestDataPurgeSchedule::PanelTestDataPurgeSchedule(std::shared_ptr<PanelTestDataPurger> purger,
                                                       std::shared_ptr<Scheduler> scheduler)
    : m_purger(std::move(purger))
    , m_scheduler(std::move(scheduler))
{
}

PanelTestDataPurgeSchedule::~PanelTestDataPurgeSchedule() = default;

void PanelTestDataPurgeSchedule::start()
{
    if (!m_timer)
        m_timer = m_scheduler->schedule(PanelTestDataPurger::periodMs, true, [this] { detachTask(tick()); });
}

QCoro::Task<void> PanelTestDataPurgeSchedule::tick()
{
    // Nothing suspends between this test and setting the flag, so a tick that comes during a run
    // sees it set and leaves.
    if (*m_running)
        co_return;
    // Local shares keep the flag and the purger alive if the schedule is destroyed during the
    // wait; after it no member is touched.
    std::shared_ptr<bool> running = m_running;
    std::shared_ptr<PanelTestDataPurger> purger = m_purger;
    *running = true;
    try {
        const int removed = co_await purger->run();
        if (removed > 0)
            logInfo(QStringLiteral("Panel test verisi temizlendi: %1 kayıt").arg(removed));
    } catch (...) {
        // The exception ends here so that the flag is still cleared below; otherwise one failed
        // run would block each later tick.
        logError(QStringLiteral("Test verisi temizlenemedi"), describeException(std::current_exception()));
    }
    *running = false;
}
