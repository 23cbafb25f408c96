#pragma once

// One transaction of the ticket service's write path, run on the database worker: every row the
// operations write through it, with its outbox entry, commits together or not at all. It holds
// the steps the operations share: the reads of a ticket and its table, ticket numbers, the
// stored totals and the settling of a ticket, events, opening and cancelling, and the steps other
// services run inside their own transaction (payments, online orders). The operations themselves
// are TicketService's, each in the file of its idea (TicketLines, TicketKitchen, TicketDetails,
// TicketMoves). A refusal the user can act on is thrown as TicketRefusal, which rolls the
// transaction back; machine failures are other exceptions.
#include "core/enums/TicketType.h"
#include "data/ValueMap.h"
#include "data/tables/PrintJobsTable.h"
#include "pos/TicketEventType.h"
#include "pos/TicketSnapshot.h"

#include <QString>

#include <optional>
#include <utility>

class AppDatabase;
class Connection;
class SyncWriteContext;
class TicketNumberHint;
class TicketSnapshotCache;

// A modifier chosen for a new line: the `modifiers` row and the name shown for it.
struct ModifierChoice
{
    QString id;
    QString name;
    qint64 priceDelta = 0;
};

class TicketTransaction
{
public:
    // With `snapshots`, the ticket service's kept snapshots: a snapshot read starts from a kept
    // one that is still current, and the operation may keep its own (keepSnapshot).
    TicketTransaction(Connection& connection,
                      const AppDatabase& database,
                      SyncWriteContext& writer,
                      TicketSnapshotCache* snapshots = nullptr);

    [[nodiscard]] qint64 now() const;
    [[nodiscard]] Connection& connection() const { return m_connection; }
    [[nodiscard]] const AppDatabase& database() const { return m_database; }
    [[nodiscard]] SyncWriteContext& writer() const { return m_writer; }

    // --- Reads ---

    [[nodiscard]] std::optional<TicketSnapshot> loadSnapshot(const QString& ticketId);
    // The operation's last step: `snapshot` holds every change the operation made to its ticket,
    // to be kept for the next operation once the transaction commits (see commitKeptSnapshot).
    void keepSnapshot(const TicketSnapshot& snapshot);
    // After the commit: hands the kept snapshot to the service's snapshots.
    void commitKeptSnapshot();

    // --- Kitchen jobs ---

    // The kitchen jobs of this transaction are handed to the print worker by the caller once it
    // has committed: they are stored PRINTING and collected (see storeKitchenJobs). Without this,
    // they are stored PENDING for the print queue.
    void handKitchenJobsToPrinter() { m_handsKitchenJobs = true; }
    // The status the kitchen jobs of this transaction are stored with.
    [[nodiscard]] QString kitchenJobStatus() const;
    // Jobs this transaction has stored; collected when they are handed to the print worker.
    void noteKitchenJobs(const QList<PrintJob>& jobs);
    [[nodiscard]] QList<PrintJob> takeKitchenJobs() { return std::exchange(m_kitchenJobs, {}); }
    // The snapshot of a ticket of this branch; TICKET_NOT_FOUND otherwise.
    [[nodiscard]] TicketSnapshot requireSnapshot(const QString& ticketId);
    // As requireSnapshot, and TICKET_NOT_ACTIVE unless the ticket is OPEN or BILL_REQUESTED.
    [[nodiscard]] TicketSnapshot requireActiveSnapshot(const QString& ticketId);
    // The ticket row of this branch; none for another branch's or a missing one.
    [[nodiscard]] std::optional<Ticket> ticketRow(const QString& ticketId);
    // The ticket row alone, with the checks of requireActiveSnapshot.
    Ticket requireActiveTicket(const QString& ticketId);
    // The table's name, deleted or not; none without id or row.
    [[nodiscard]] std::optional<QString> tableName(const std::optional<QString>& tableId);
    [[nodiscard]] std::optional<QString> customerName(const std::optional<QString>& customerId);
    // The table's oldest live OPEN or BILL_REQUESTED ticket.
    [[nodiscard]] std::optional<Ticket> activeTicketForTable(const QString& tableId);
    // TABLE_NOT_FOUND unless the table is a live one of this branch.
    void requireTable(const QString& tableId);

    // --- Numbers and totals ---

    // Ticket numbers are drawn with the ticket service's hint, so that opening a ticket need not
    // read every ticket (see TicketNumberHint).
    void drawTicketNumbersWith(TicketNumberHint* hint) { m_numbers = hint; }
    [[nodiscard]] QString nextTicketNo();
    // Writes subtotal, discount total, total and paid total when one differs from the priced
    // figures; returns the snapshot with those figures (none for a missing ticket). The ticket
    // row's stamps (updated_at, hlc) in it are those read before the write.
    std::optional<TicketSnapshot> refreshTotals(const QString& ticketId);
    // Re-prices a snapshot that holds this operation's changes and stores the four figures when
    // one differs.
    void storeTotals(TicketSnapshot& snapshot);
    // Closes the ticket of a freshly priced snapshot when the transition table allows it and
    // nothing is due: status CLOSED, `closed_at` now, a CLOSED event. Returns whether it closed.
    bool closeIfSettled(const TicketSnapshot& snapshot, const std::optional<QString>& userId);
    // Ends a change that may lower what an active ticket is worth (a correction, a discount, a
    // quantity, a move or a merge). Refuses it (PAID_ABOVE_TOTAL) when the ticket would be paid
    // above its total: no change may strand money on a ticket. Closes the ticket when nothing is
    // left due and something was paid, discounted or given away, as the payment that settles it
    // would; a ticket whose lines were all voided and that holds nothing else stays open to be
    // cancelled. Returns whether it closed the ticket.
    bool settle(const TicketSnapshot& snapshot, const std::optional<QString>& userId);

    // --- Rows ---

    // One `ticket_events` row; the payload is stored as its JSON text.
    QString addEvent(const QString& ticketId,
                     TicketEventType type,
                     const std::optional<QString>& userId,
                     const std::optional<ValueMap>& payload = std::nullopt);
    // Writes a new line and adds it to the snapshot where a read would place it.
    TicketItem insertLine(TicketSnapshot& snapshot, const TicketItemsCompanion& line);
    // The envelope a row written now by this device carries (id, branch, times, origin); the
    // clock stamp is not known here and stays empty.
    template <typename Row> void stampNew(Row& row, const QString& id) const
    {
        row.id = id;
        row.branchId = branchId();
        row.createdAt = row.updatedAt = now();
        row.originDeviceId = deviceId();
    }
    // Updates `note` (null clears it); no event. NOTE_TOO_LONG above its bound.
    void setTicketNote(const QString& ticketId, const std::optional<QString>& note);

    // --- Opening, cancelling, cancellation printing ---

    QString openTicket(TicketType type,
                       const std::optional<QString>& userId,
                       int guests,
                       const std::optional<QString>& tableId);
    // False, writing nothing, unless the ticket is active with nothing paid and nothing of value.
    bool cancelTicket(const QString& ticketId, const std::optional<QString>& userId);
    // Prints every sent line of the ticket as cancelled ("ORDER_CANCELLED"), each with the part
    // the kitchen has not been told is cancelled yet. Writes no replicated row.
    void printTicketCancellation(const QString& ticketId, const std::optional<QString>& userId);

private:
    [[nodiscard]] const QString& branchId() const;
    [[nodiscard]] const QString& deviceId() const;

    Connection& m_connection;
    const AppDatabase& m_database;
    SyncWriteContext& m_writer;
    TicketSnapshotCache* m_snapshots;
    TicketNumberHint* m_numbers = nullptr;
    std::optional<TicketSnapshot> m_kept;
    bool m_handsKitchenJobs = false;
    QList<PrintJob> m_kitchenJobs;
};
