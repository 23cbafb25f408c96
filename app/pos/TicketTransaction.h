#pragma once

// The bodies of the ticket operations, run on the database worker inside one transaction of the
// write path: every row they write, with its outbox entry, commits together or not at all.
// TicketService wraps each in its own transaction; other services (payments, online orders)
// build one inside their own transaction to join it. A refusal the user can act on is thrown as
// TicketRefusal, which rolls the transaction back; machine failures are other exceptions.
#include "core/enums/TicketItemKind.h"
#include "core/enums/TicketType.h"
#include "data/ValueMap.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/KitchenPayloads.h"
#include "pos/TicketEventType.h"
#include "pos/TicketSnapshot.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class AppDatabase;
class Connection;
class SyncWriteContext;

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
    TicketTransaction(Connection& connection, const AppDatabase& database, SyncWriteContext& writer);

    [[nodiscard]] qint64 now() const;
    // For services that write their own rows in the same transaction (payments, accounts).
    [[nodiscard]] Connection& connection() const { return m_connection; }
    [[nodiscard]] const AppDatabase& database() const { return m_database; }
    [[nodiscard]] SyncWriteContext& writer() const { return m_writer; }

    // --- Reads ---

    [[nodiscard]] std::optional<TicketSnapshot> loadSnapshot(const QString& ticketId);
    // The snapshot of a ticket of this branch; TICKET_NOT_FOUND otherwise.
    [[nodiscard]] TicketSnapshot requireSnapshot(const QString& ticketId);
    // As requireSnapshot, and TICKET_NOT_ACTIVE unless the ticket is OPEN or BILL_REQUESTED.
    [[nodiscard]] TicketSnapshot requireActiveSnapshot(const QString& ticketId);
    // The ticket row alone, with the same two checks.
    Ticket requireActiveTicket(const QString& ticketId);
    [[nodiscard]] QString nextTicketNo();
    // The table's name, deleted or not; none without id or row.
    [[nodiscard]] std::optional<QString> tableName(const std::optional<QString>& tableId);
    [[nodiscard]] std::optional<QString> customerName(const std::optional<QString>& customerId);
    // The table's oldest live OPEN or BILL_REQUESTED ticket.
    [[nodiscard]] std::optional<Ticket> activeTicketForTable(const QString& tableId);

    // --- Shared steps ---

    // Writes subtotal, discount total, total and paid total when one differs from the priced
    // figures; returns the snapshot with those figures (none for a missing ticket). The ticket
    // row's stamps (updated_at, hlc) in it are those read before the write.
    std::optional<TicketSnapshot> refreshTotals(const QString& ticketId);
    // Closes the ticket of a freshly priced snapshot when the transition table allows it and
    // nothing is due: status CLOSED, `closed_at` now, a CLOSED event. Returns whether it closed.
    bool closeIfSettled(const TicketSnapshot& snapshot, const std::optional<QString>& userId);
    // Ends a change that may lower what an active ticket is worth (a correction, a discount, a
    // quantity, a move or a merge). Refuses it (PAID_ABOVE_TOTAL) when the ticket would be paid
    // above its total: no change may strand money on a ticket. Closes the ticket when nothing is
    // left due and something was paid, discounted or given away, as the payment that settles it
    // would; a ticket whose lines were all voided and that holds nothing else stays open to be
    // cancelled.
    void settle(const TicketSnapshot& snapshot, const std::optional<QString>& userId);
    // One `ticket_events` row; the payload is stored as its JSON text.
    QString addEvent(const QString& ticketId,
                     TicketEventType type,
                     const std::optional<QString>& userId,
                     const std::optional<ValueMap>& payload = std::nullopt);
    // Updates `note` (null clears it); no event.
    void setTicketNote(const QString& ticketId, const std::optional<QString>& note);
    // Prints every sent line of the ticket as cancelled ("ORDER_CANCELLED"), each with the part
    // the kitchen has not been told is cancelled yet. Writes no replicated row.
    void printTicketCancellation(const QString& ticketId, const std::optional<QString>& userId);

    // --- Operations ---

    QString openTicket(TicketType type,
                       const std::optional<QString>& userId,
                       int guests,
                       const std::optional<QString>& tableId);
    bool cancelTicket(const QString& ticketId, const std::optional<QString>& userId);
    QString addCartItem(const std::optional<ProductPortion>& portion,
                        const Product& product,
                        const QString& ticketId,
                        const std::optional<QString>& userId,
                        const std::optional<QString>& note,
                        Quantity quantity,
                        const QList<ModifierChoice>& modifiers);
    QString addExternalItem(const QString& ticketId,
                            const QString& productId,
                            const QString& name,
                            Quantity quantity,
                            Money unitPrice,
                            const std::optional<QString>& userId,
                            std::optional<qint64> vatRateBp,
                            const std::optional<QString>& note);
    void changeItemQuantity(const QString& itemId, Quantity quantity);
    void correctItem(const QString& itemId,
                     TicketItemKind kind,
                     Quantity quantity,
                     const std::optional<QString>& reason,
                     const std::optional<QString>& userId,
                     bool printCancellation,
                     const std::optional<QString>& approvedBy);
    int sendToKitchen(const QString& ticketId, const std::optional<QString>& userId);
    bool requestBill(const QString& ticketId, bool requested, const std::optional<QString>& userId);
    void setDiscount(const QString& ticketId,
                     std::optional<Money> amount,
                     const std::optional<QString>& reason,
                     const std::optional<QString>& userId,
                     std::optional<qint64> percentBp,
                     const std::optional<QString>& approvedBy);
    void setDeliveryDetails(const QString& ticketId,
                            const std::optional<QString>& address,
                            const std::optional<QString>& name,
                            const std::optional<QString>& phone,
                            bool saveContact);
    void setTicketDeliveryName(const QString& ticketId, const std::optional<QString>& name);
    void setTicketCustomer(const QString& ticketId,
                           const std::optional<QString>& customerId,
                           const std::optional<QString>& userId);
    QString moveItems(const ItemQuantities& quantities,
                      const QString& ticketId,
                      const QString& targetTableId,
                      const std::optional<QString>& userId);
    bool mergeTickets(const QString& sourceId, const QString& targetId, const std::optional<QString>& userId);
    bool moveTable(const QString& ticketId,
                   const QString& targetTableId,
                   const std::optional<QString>& userId);

private:
    [[nodiscard]] std::optional<Ticket> ticketRow(const QString& ticketId);
    // The first column of the row `sql` finds by id (deleted or not); none without id or row.
    [[nodiscard]] std::optional<QString> nameById(const QString& sql, const std::optional<QString>& id);
    // Re-prices a snapshot that holds this operation's changes and stores the four figures when
    // one differs.
    void storeTotals(TicketSnapshot& snapshot);
    // Writes a new line and adds it to the snapshot.
    TicketItem insertLine(TicketSnapshot& snapshot, const TicketItemsCompanion& line);
    void requireTable(const QString& tableId);
    void writeDeliveryDetails(const QString& ticketId,
                              const std::optional<QString>& address,
                              const std::optional<QString>& name,
                              const std::optional<QString>& phone,
                              bool saveContact);
    void enqueueKitchen(const TicketSnapshot& snapshot,
                        const QString& event,
                        const QList<KitchenItemPayload>& items,
                        qint64 sentAt,
                        const std::optional<QString>& userId);
    void printCancelledLines(const TicketSnapshot& snapshot,
                             const std::optional<QString>& userId,
                             const QSet<QString>& voidsBeingPrinted);

    Connection& m_connection;
    const AppDatabase& m_database;
    SyncWriteContext& m_writer;
};
