/*
 * Carries out the steps of one ticket operation on the connection and writer it is given, inside
 * the transaction its caller runs. Operations load a snapshot, check it, write rows through the
 * sync writer and add an event; refusals leave through refuse(). storeTotals reprices a snapshot
 * and brings the ticket row into line, and settle decides whether the ticket can close. A snapshot
 * given to keepSnapshot waits in this object until commitKeptSnapshot, called after the commit,
 * passes it to the shared cache.
 */
#include "pos/TicketTransaction.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/TicketErrors.h"
#include "pos/TicketKitchen.h"
#include "pos/TicketLimits.h"
#include "pos/TicketNumbers.h"
#include "pos/TicketSnapshotCache.h"
#include "pos/TicketSnapshotLoader.h"
#include "pos/detail/TicketSteps.h"
#include "printing/PrintJobCodes.h"
#include "sync/SyncWriteContext.h"

#include <algorithm>
#include <utility>

using namespace posDetail;

namespace {

// openTicket looks for the first status and writes the second, so a reservation once seated is not
// picked up by a later ticket.
const QString bookedStatus = QStringLiteral("BOOKED");
const QString seatedStatus = QStringLiteral("SEATED");

// A reservation is seated by a ticket opened from 60 minutes before it starts until 30 minutes
// after.
constexpr qint64 seatBeforeMs = 3'600'000;
constexpr qint64 seatAfterMs = 1'800'000;

template <typename Field, typename Slot> void take(Field& field, const FieldValue<Slot>& slot)
{
    // A slot the change set leaves out does not touch the field, so a default put there beforehand
    // survives.
    if (slot.present())
        field = slot.value();
}

// The line a change set inserts, as the snapshot of the running operation holds it (its clock
// stamp is not known here and stays empty).
TicketItem lineRow(const TicketItemsCompanion& line)
{
    TicketItem row;
    // These defaults must be set before the copies below. A change set that names neither kind nor
    // kitchen status then gives a normal, unsent line, which unsentItems() finds.
    row.kind = enumCode(TicketItemKind::normal);
    row.kitchenStatus = enumCode(KitchenStatus::unsent);
    take(row.ticketId, line.ticketId);
    take(row.productId, line.productId);
    take(row.portionId, line.portionId);
    take(row.productNameSnapshot, line.productNameSnapshot);
    take(row.portionNameSnapshot, line.portionNameSnapshot);
    take(row.unitPrice, line.unitPrice);
    take(row.quantity, line.quantity);
    take(row.kdvRateBp, line.kdvRateBp);
    take(row.kind, line.kind);
    take(row.kitchenStatus, line.kitchenStatus);
    take(row.note, line.note);
    take(row.sentAt, line.sentAt);
    take(row.createdBy, line.createdBy);
    take(row.voidReason, line.voidReason);
    take(row.voidApprovedBy, line.voidApprovedBy);
    take(row.sourceItemId, line.sourceItemId);
    // The id is not filled in here; insertLine stamps it once the writer has returned it.
    return row;
}

} // namespace

TicketTransaction::TicketTransaction(Connection& connection,
                                     const AppDatabase& database,
                                     SyncWriteContext& writer,
                                     TicketSnapshotCache* snapshots)
    : m_connection(connection)
    , m_database(database)
    , m_writer(writer)
    , m_snapshots(snapshots)
{
}

qint64 TicketTransaction::now() const { return m_writer.clock()->nowMs(); }

const QString& TicketTransaction::branchId() const { return m_writer.branchId(); }

const QString& TicketTransaction::deviceId() const { return m_writer.deviceId(); }

// --- Reads ---

std::optional<TicketSnapshot> TicketTransaction::loadSnapshot(const QString& ticketId)
{
    // Rows changed through this connection count as writes too, so once the operation has changed
    // a row the kept snapshot no longer matches, and the read below sees the operation's own
    // changes. Without a cache every load reads the tables.
    if (m_snapshots) {
        if (std::optional<TicketSnapshot> kept = m_snapshots->find(m_connection, ticketId))
            return kept;
    }
    return loadTicketSnapshot(m_connection, m_database, ticketId);
}

void TicketTransaction::keepSnapshot(const TicketSnapshot& snapshot)
{
    // Only noted here, not yet shared, so an operation that is rolled back leaves nothing of
    // itself in the cache. A second call replaces the first snapshot.
    if (m_snapshots)
        m_kept = snapshot;
}

QString TicketTransaction::kitchenJobStatus() const
{
    // Jobs that will be handed over directly are stored as printing from the start; the others are
    // stored as pending and wait in the queue.
    return m_handsKitchenJobs ? PrintJobStatus::printing : PrintJobStatus::pending;
}

void TicketTransaction::noteKitchenJobs(const QList<PrintJob>& jobs)
{
    if (m_handsKitchenJobs)
        m_kitchenJobs += jobs;
}

void TicketTransaction::commitKeptSnapshot()
{
    // The exchange empties m_kept, so a second call does nothing. This has to run after the
    // commit, because keep() records the file's counters as they stand at that moment.
    if (m_snapshots && m_kept)
        m_snapshots->keep(m_connection, *std::exchange(m_kept, std::nullopt));
}

std::optional<Ticket> TicketTransaction::ticketRow(const QString& ticketId)
{
    std::optional<Ticket> ticket = m_connection.selectOne(m_database.tickets(), u"WHERE id = ?", {ticketId});
    // A row of another branch is not this till's to change.
    if (ticket && ticket->branchId != m_writer.branchId())
        return std::nullopt;
    return ticket;
}

TicketSnapshot TicketTransaction::requireSnapshot(const QString& ticketId)
{
    std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    // A ticket of another branch is refused as not found, exactly like a missing one. The
    // dereference below relies on refuse() not returning.
    if (!snapshot || snapshot->ticket.branchId != m_writer.branchId())
        refuse(ticketErrors::ticketNotFound());
    return std::move(*snapshot);
}

TicketSnapshot TicketTransaction::requireActiveSnapshot(const QString& ticketId)
{
    TicketSnapshot snapshot = requireSnapshot(ticketId);
    if (!snapshot.isActive())
        refuse(ticketErrors::ticketNotActive());
    return snapshot;
}

Ticket TicketTransaction::requireActiveTicket(const QString& ticketId)
{
    // Reads the ticket row alone, without lines, payments or pricing, for steps that need no more
    // than the ticket itself.
    std::optional<Ticket> ticket = ticketRow(ticketId);
    if (!ticket)
        refuse(ticketErrors::ticketNotFound());
    // An unknown status code is refused as not active instead of throwing.
    const std::optional<TicketStatus> status = enumByCodeOrNull<TicketStatus>(ticket->status);
    if (!status || !isActiveTicketStatus(*status))
        refuse(ticketErrors::ticketNotActive());
    return std::move(*ticket);
}

std::optional<QString> TicketTransaction::tableName(const std::optional<QString>& tableId)
{
    if (!tableId)
        return std::nullopt;
    const std::optional<DiningTable> table =
        m_connection.selectOne(m_database.diningTables(), u"WHERE id = ?", {*tableId});
    return table ? std::optional<QString>(table->name) : std::nullopt;
}

std::optional<QString> TicketTransaction::customerName(const std::optional<QString>& customerId)
{
    if (!customerId)
        return std::nullopt;
    const std::optional<Customer> customer =
        m_connection.selectOne(m_database.customers(), u"WHERE id = ?", {*customerId});
    return customer ? std::optional<QString>(customer->name) : std::nullopt;
}

std::optional<Ticket> TicketTransaction::activeTicketForTable(const QString& tableId)
{
    // If a table has several active tickets, the one opened first is taken, and the id settles
    // equal times, so repeated calls agree.
    return m_connection.selectOne(
        m_database.tickets(),
        u"WHERE table_id = ? AND deleted_at IS NULL AND status IN (?, ?) ORDER BY opened_at, id LIMIT 1",
        {tableId, enumCode(TicketStatus::open), enumCode(TicketStatus::billRequested)});
}

void TicketTransaction::requireTable(const QString& tableId)
{
    // A deleted table or one of another branch is refused in the same way as one that does not
    // exist.
    if (!m_connection.selectOne(m_database.diningTables(),
                                u"WHERE id = ? AND branch_id = ? AND deleted_at IS NULL",
                                {tableId, m_writer.branchId()}))
        refuse(ticketErrors::tableNotFound());
}

// --- Numbers and totals ---

QString TicketTransaction::nextTicketNo()
{
    // Without a number hint the next number is worked out from the device id alone; with one, the
    // hint is asked for the next number under this device's prefix.
    if (!m_numbers)
        return TicketNumbers::nextForDevice(m_connection, m_writer.deviceId());
    return m_numbers->next(m_connection, TicketNumbers::devicePrefix(m_connection, m_writer.deviceId()));
}

std::optional<TicketSnapshot> TicketTransaction::refreshTotals(const QString& ticketId)
{
    // Meant to follow the writes of an operation: the load then reflects them, and the returned
    // snapshot already carries the new totals. For a missing ticket nothing is stored and the
    // result is empty.
    std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    if (snapshot)
        storeTotals(*snapshot);
    return snapshot;
}

void TicketTransaction::storeTotals(TicketSnapshot& snapshot)
{
    // Priced again from the lists because the caller may have changed them since the snapshot was
    // loaded.
    snapshot.totals = priceTicket(snapshot.items, snapshot.modifiersByItem, snapshot.discounts);
    const TicketTotals& totals = snapshot.totals;
    const Money paid = snapshot.paidTotal();
    Ticket& ticket = snapshot.ticket;
    // When all four stored amounts already agree, nothing is written. A change of one, such as
    // paid going from 0 to 2000 with the same total, writes all four together.
    if (ticket.subtotal == totals.subtotal.amountMinor() &&
        ticket.discountTotal == totals.discountTotal.amountMinor() &&
        ticket.total == totals.total().amountMinor() && ticket.paidTotal == paid.amountMinor())
        return;
    TicketsCompanion changes;
    changes.subtotal = totals.subtotal.amountMinor();
    changes.discountTotal = totals.discountTotal.amountMinor();
    changes.total = totals.total().amountMinor();
    changes.paidTotal = paid.amountMinor();
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticket.id);
    // The snapshot's own row gets the amounts just written, so that a kept copy matches the table
    // and a repeated call finds nothing to do.
    ticket.subtotal = totals.subtotal.amountMinor();
    ticket.discountTotal = totals.discountTotal.amountMinor();
    ticket.total = totals.total().amountMinor();
    ticket.paidTotal = paid.amountMinor();
}

bool TicketTransaction::closeIfSettled(const TicketSnapshot& snapshot, const std::optional<QString>& userId)
{
    // The transition rule decides from status, paid amount, remainder and subtotal; no target
    // means the ticket stays as it is and nothing is written.
    const std::optional<TicketStatus> target =
        ticketTransitionTarget(snapshot.status(), TicketStatus::closed, snapshot.paidTotal(),
                               snapshot.remainingDue(), snapshot.totals.subtotal);
    if (!target)
        return false;
    TicketsCompanion ticket;
    ticket.status = enumCode(TicketStatus::closed);
    ticket.closedAt = now();
    m_writer.recordUpsert(m_connection, m_database.tickets(), ticket, snapshot.ticket.id);
    addEvent(snapshot.ticket.id, TicketEventType::closed, userId);
    // The snapshot is not altered, so after a true result it still shows the earlier status.
    return true;
}

bool TicketTransaction::settle(const TicketSnapshot& snapshot, const std::optional<QString>& userId)
{
    if (!snapshot.isActive())
        return false;
    const Money paid = snapshot.paidTotal();
    const TicketTotals& totals = snapshot.totals;
    // This must be checked before the remainder, which never falls below zero: with 5000 paid and
    // a total of 4000, remainingDue() is zero and the ticket would otherwise go on to close.
    if (paid > totals.total())
        refuse(ticketErrors::paidAboveTotal());
    if (!snapshot.remainingDue().isZero())
        return false;
    // A newly opened ticket also owes nothing, and must not close for that reason alone. With
    // nothing paid, only a discount or a gift lets a ticket that owes zero go on to closing.
    if (paid.isZero() && totals.discountTotal.isZero() && totals.giftTotal.isZero())
        return false;
    return closeIfSettled(snapshot, userId);
}

// --- Rows ---

QString TicketTransaction::addEvent(const QString& ticketId,
                                    TicketEventType type,
                                    const std::optional<QString>& userId,
                                    const std::optional<ValueMap>& payload)
{
    TicketEventsCompanion event;
    event.ticketId = ticketId;
    event.type = enumCode(type);
    event.userId = userId;
    event.payloadJson =
        payload ? std::optional<QString>(QString::fromUtf8(payload->toJsonText())) : std::nullopt;
    // No row id is passed, so this adds a new event, and the writer returns its id.
    return m_writer.recordUpsert(m_connection, m_database.ticketEvents(), event);
}

TicketItem TicketTransaction::insertLine(TicketSnapshot& snapshot, const TicketItemsCompanion& line)
{
    // The row is written first because its id comes from the writer. The snapshot's totals are
    // left alone here, so they do not count the new line until storeTotals runs.
    const QString id = m_writer.recordUpsert(m_connection, m_database.ticketItems(), line);
    TicketItem row = lineRow(line);
    // The stamp must come before the search below, which compares the new row's creation time and
    // id.
    stampNew(row, id);
    // Lines are read by creation, then id; a line of another device may carry a later time.
    const auto after =
        std::find_if(snapshot.items.begin(), snapshot.items.end(), [&row](const TicketItem& item) {
            // Finds the first line that belongs after the new one: with lines created at 100 and
            // 300, a line of 200 goes between them. If none is later, the row is appended.
            return item.createdAt > row.createdAt || (item.createdAt == row.createdAt && item.id > row.id);
        });
    snapshot.items.insert(after, row);
    return row;
}

void TicketTransaction::setTicketNote(const QString& ticketId, const std::optional<QString>& note)
{
    // The length is checked before the write. A note affects neither totals nor events, so only
    // the ticket row changes.
    requireLength(note, maxTicketNoteLength, ticketErrors::noteTooLong(maxTicketNoteLength));
    TicketsCompanion changes;
    changes.note = note;
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
}

// --- Opening, cancelling, cancellation printing ---

QString TicketTransaction::openTicket(TicketType type,
                                      const std::optional<QString>& userId,
                                      int guests,
                                      const std::optional<QString>& tableId)
{
    // Guest count and table are checked before the first write and before a ticket number is asked
    // for.
    if (guests < 1 || guests > maxGuestCount)
        refuse(ticketErrors::invalidGuestCount());
    if (tableId)
        requireTable(*tableId);
    // One clock reading serves both the ticket's opening time and the reservation window below, so
    // the two cannot disagree.
    const qint64 openedAt = now();
    TicketsCompanion ticket;
    ticket.ticketNo = nextTicketNo();
    ticket.type = enumCode(type);
    ticket.tableId = tableId;
    ticket.waiterId = userId;
    ticket.guestCount = guests;
    ticket.status = enumCode(TicketStatus::open);
    ticket.openedAt = openedAt;
    const QString id = m_writer.recordUpsert(m_connection, m_database.tickets(), ticket);
    // The hint is told only after the row with the new number has been written, as it needs that
    // row's id.
    if (m_numbers)
        m_numbers->taken(id);
    // The event stores the table's name rather than its id, so it keeps the name the table had at
    // opening; it is null without a table.
    addEvent(id, TicketEventType::opened, userId,
             ValueMap{{QStringLiteral("table"), textOrNull(tableName(tableId))},
                      {QStringLiteral("guests"), guests}});
    if (!tableId)
        return id;
    // The offsets look swapped because the window is seen from the opening time: a ticket opened
    // at 19:00 seats reservations starting from 18:30 to 20:00, both ends included.
    const QList<Reservation> due = m_connection.select(
        m_database.reservations(),
        u"WHERE table_id = ? AND deleted_at IS NULL AND status = ? AND starts_at BETWEEN ? AND ?",
        {*tableId, bookedStatus, openedAt - seatAfterMs, openedAt + seatBeforeMs});
    // Every booked reservation of the table within the window is seated, not just the nearest.
    for (const Reservation& reservation : due) {
        ReservationsCompanion seated;
        seated.status = seatedStatus;
        m_writer.recordUpsert(m_connection, m_database.reservations(), seated, reservation.id);
    }
    return id;
}

bool TicketTransaction::cancelTicket(const QString& ticketId, const std::optional<QString>& userId)
{
    // An inactive ticket is not refused at this point; the transition rule below decides, and a
    // move it does not allow gives false with nothing written.
    const TicketSnapshot snapshot = requireSnapshot(ticketId);
    const std::optional<TicketStatus> target =
        ticketTransitionTarget(snapshot.status(), TicketStatus::cancelled, snapshot.paidTotal(),
                               snapshot.remainingDue(), snapshot.totals.subtotal);
    if (!target)
        return false;
    // Only normal lines that never went to the kitchen are removed. Lines already sent and
    // corrections stay on the cancelled ticket.
    for (const TicketItem& line : snapshot.unsentItems())
        m_writer.softDeleteRow(m_connection, m_database.ticketItems(), line.id);
    TicketsCompanion changes;
    changes.status = enumCode(TicketStatus::cancelled);
    changes.closedAt = now();
    m_writer.recordUpsert(m_connection, m_database.tickets(), changes, ticketId);
    addEvent(ticketId, TicketEventType::cancelled, userId);
    return true;
}

void TicketTransaction::printTicketCancellation(const QString& ticketId, const std::optional<QString>& userId)
{
    const std::optional<TicketSnapshot> snapshot = loadSnapshot(ticketId);
    // A missing ticket prints nothing and is not refused. Passing this transaction on keeps the
    // helper's work within the same operation.
    if (snapshot)
        printCancelledLines(*this, *snapshot, userId, {});
}
