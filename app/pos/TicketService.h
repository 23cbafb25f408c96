#pragma once

// The only writer of tickets, their lines, modifiers, discounts and events. Each operation runs
// its whole body in one transaction of the device's write path (rows, outbox entries, audit rows
// and kitchen print jobs commit together or not at all) and answers after the commit. A refusal
// the user can act on (the ticket was closed on another device, a quantity out of range) comes
// back as the Result's UserError with nothing written; machine failures are thrown. The ticket an
// operation changed is kept as its snapshot, so that the next operation on it reads the ticket
// again only when something else wrote the ticket tables meanwhile (TicketSnapshotCache).
#include "core/enums/TicketItemKind.h"
#include "core/enums/TicketType.h"
#include "core/errors/Result.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/TicketEventsTable.h"
#include "pos/TicketSnapshot.h"
#include "pos/TicketTransaction.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class LiveQuery;
class PrintQueueRunner;
class QObject;
class SyncWriteContext;
class TicketNumberHint;
class TicketSnapshotCache;

class TicketService
{
public:
    TicketService(AppDatabase& database, SyncWriteContext& writer);
    ~TicketService();

    [[nodiscard]] AppDatabase& database() const { return m_database; }
    [[nodiscard]] SyncWriteContext& writer() const { return m_writer; }

    // The print worker of this device: while it runs, the kitchen jobs of each operation are
    // handed straight to it once the operation commits, instead of waiting for a pass of the
    // queue to read them. While it does not run (a device that forwards its jobs), they wait in
    // the queue as before.
    void printKitchenJobsWith(PrintQueueRunner* runner);

    // --- Reads ---

    [[nodiscard]] QCoro::Task<std::optional<TicketSnapshot>> loadTicketSnapshot(QString ticketId);
    [[nodiscard]] QCoro::Task<QList<TicketSnapshot>> loadTicketSnapshots(QList<Ticket> tickets);
    [[nodiscard]] QCoro::Task<std::optional<Ticket>> activeTicketForTable(QString tableId);
    [[nodiscard]] QCoro::Task<QString> nextTicketNo();
    [[nodiscard]] QCoro::Task<std::optional<QString>> tableName(std::optional<QString> tableId);
    [[nodiscard]] QCoro::Task<std::optional<QString>> customerName(std::optional<QString> customerId);

    // The ticket's snapshot now and after every change of its six tables (none while no such
    // ticket exists). The live query is a child of `receiver`.
    LiveQuery* watchTicketSnapshot(QString ticketId,
                                   QObject* receiver,
                                   std::function<void(const std::optional<TicketSnapshot>&)> onSnapshot);
    // The ticket's live events by creation.
    LiveQuery* watchTicketEvents(QString ticketId,
                                 QObject* receiver,
                                 std::function<void(const QList<TicketEvent>&)> onEvents);

    // --- Operations ---

    QCoro::Task<Result<QString>> openTicket(TicketType type,
                                            std::optional<QString> userId,
                                            int guests = 1,
                                            std::optional<QString> tableId = std::nullopt);
    // False, writing nothing, unless the ticket is active with nothing paid and nothing of value.
    QCoro::Task<Result<bool>> cancelTicket(QString ticketId, std::optional<QString> userId);
    // The same for a ticket a screen leaves: never one that has a line sent to the kitchen or a
    // correction (a served ticket of gifted lines is worth nothing yet must stay).
    QCoro::Task<Result<bool>> cancelUntouchedTicket(QString ticketId, std::optional<QString> userId);
    // The id of the line that now holds the quantity. Refused (MODIFIER_SELECTION) when the options
    // leave one of the product's modifier groups below its minimum or above its maximum.
    QCoro::Task<Result<QString>> addCartItem(std::optional<ProductPortion> portion,
                                             Product product,
                                             QString ticketId,
                                             std::optional<QString> userId,
                                             std::optional<QString> note = std::nullopt,
                                             Quantity quantity = Quantity(1000),
                                             QList<ModifierChoice> modifiers = {});
    QCoro::Task<Result<QString>> addExternalItem(QString ticketId,
                                                 QString productId,
                                                 QString name,
                                                 Quantity quantity,
                                                 Money unitPrice,
                                                 std::optional<QString> userId,
                                                 std::optional<qint64> vatRateBp = std::nullopt,
                                                 std::optional<QString> note = std::nullopt);
    // A quantity of zero removes the (unsent) line.
    QCoro::Task<Result<void>> changeItemQuantity(QString itemId, Quantity quantity);
    // The note of an unsent line, trimmed; an empty one clears it. No event, no totals.
    QCoro::Task<Result<void>> setItemNote(QString itemId, QString note);
    QCoro::Task<Result<void>> correctItem(QString itemId,
                                          TicketItemKind kind,
                                          Quantity quantity,
                                          std::optional<QString> reason,
                                          std::optional<QString> userId,
                                          bool printCancellation = true,
                                          std::optional<QString> approvedBy = std::nullopt);
    // The number of lines sent; 0 when nothing was waiting.
    QCoro::Task<Result<int>> sendToKitchen(QString ticketId, std::optional<QString> userId);
    // Whether the status changed; a move the transition table refuses changes nothing.
    QCoro::Task<Result<bool>> requestBill(QString ticketId, bool requested, std::optional<QString> userId);
    QCoro::Task<Result<void>> printTicketCancellation(QString ticketId, std::optional<QString> userId);
    // Replaces the ticket-level discount; neither amount nor percent removes it.
    QCoro::Task<Result<void>> setDiscount(QString ticketId,
                                          std::optional<Money> amount,
                                          std::optional<QString> reason,
                                          std::optional<QString> userId,
                                          std::optional<qint64> percentBp = std::nullopt,
                                          std::optional<QString> approvedBy = std::nullopt);
    QCoro::Task<Result<void>> setDeliveryDetails(QString ticketId,
                                                 std::optional<QString> address,
                                                 std::optional<QString> name,
                                                 std::optional<QString> phone,
                                                 bool saveContact = true);
    QCoro::Task<Result<void>> setTicketDeliveryName(QString ticketId, std::optional<QString> name);
    QCoro::Task<Result<void>> setTicketCustomer(QString ticketId,
                                                std::optional<QString> customerId,
                                                std::optional<QString> userId);
    // The id of the ticket the lines went to (the target table's active ticket, else a new one).
    QCoro::Task<Result<QString>> moveItems(ItemQuantities quantities,
                                           QString ticketId,
                                           QString targetTableId,
                                           std::optional<QString> userId);
    QCoro::Task<Result<bool>> mergeTickets(QString sourceId, QString targetId, std::optional<QString> userId);
    QCoro::Task<Result<bool>> moveTable(QString ticketId,
                                        QString targetTableId,
                                        std::optional<QString> userId);

    // Any other body, in one transaction with the same refusal handling.
    template <typename R> QCoro::Task<Result<R>> perform(std::function<R(TicketTransaction&)> body);

private:
    // The print worker's claim while it takes kitchen jobs straight after their commit.
    [[nodiscard]] std::optional<quint64> kitchenHandOverClaim() const;
    template <typename R>
    QCoro::Task<Result<R>> printAfterCommit(QCoro::Task<Result<R>> work,
                                            std::shared_ptr<QList<PrintJob>> jobs,
                                            quint64 claim);
    void printCommitted(QList<PrintJob> jobs, quint64 claim);

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    std::shared_ptr<TicketSnapshotCache> m_snapshots; // used on the database worker only
    std::shared_ptr<TicketNumberHint> m_numbers;      // used on the database worker only
    QPointer<PrintQueueRunner> m_printer;
};

#include "pos/detail/TicketServicePerform.h"
