/*
 * Tells the kitchen about a ticket's lines and switches the bill request on and off. sendToKitchen
 * marks the unsent lines as sent, while printCancelledLines works out what is still to be
 * cancelled; both hand their payloads to enqueueKitchen, which stores the jobs on the
 * transaction's own connection. The service methods wrap this work in perform(), which supplies
 * the TicketTransaction. A line's kitchen status is the shared fact: it decides what is sent, what
 * is cancelled and which event name is used.
 */
#include "pos/TicketKitchen.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/KitchenPayloads.h"
#include "pos/TicketErrors.h"
#include "pos/TicketOperations.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "pos/detail/TicketSteps.h"
#include "printing/KitchenRouting.h"
#include "sync/SyncWriteContext.h"

#include <QHash>

#include <algorithm>

using namespace posDetail;

void enqueueKitchen(TicketTransaction& transaction,
                    const TicketSnapshot& snapshot,
                    const QString& event,
                    const QList<KitchenItemPayload>& items,
                    qint64 sentAt,
                    const std::optional<QString>& userId)
{
    // An empty list is normal, for instance when a cancelled ticket has no sent lines, and must
    // not produce an empty kitchen slip.
    if (items.isEmpty())
        return;
    // The jobs are local rows of this transaction: they exist exactly when the change commits.
    transaction.noteKitchenJobs(storeKitchenJobs(transaction.connection(), transaction.database(),
                                                 KitchenTicketRef::of(snapshot.ticket), event, items, sentAt,
                                                 userId, transaction.kitchenJobStatus()));
}

void printCancelledLines(TicketTransaction& transaction,
                         const TicketSnapshot& snapshot,
                         const std::optional<QString>& userId,
                         const QSet<QString>& voidsBeingPrinted)
{
    // The kitchen already knows of the voids printed as cancellations (those stored as sent);
    // the lines are cancelled only for what is left, so nothing is cancelled twice.
    QHash<QString, Quantity> alreadyCancelled;
    for (const TicketItem& line : snapshot.items) {
        if (isKind(line, TicketItemKind::voided) && line.sourceItemId && !isUnsent(line) &&
            !voidsBeingPrinted.contains(line.id)) {
            // The first void of a line creates its entry with a default Quantity and later ones
            // add to it, so two voids of 1 and 0.5 units give 1500 thousandths.
            Quantity& sum = alreadyCancelled[*line.sourceItemId];
            sum = sum.plus(Quantity(line.quantity));
        }
    }
    QList<KitchenItemPayload> items;
    for (const TicketItem& line : snapshot.items) {
        if (!isKind(line, TicketItemKind::normal) || isUnsent(line))
            continue;
        // A line of 3 units with 1 already cancelled prints 2. A line absent from the hash yields
        // a default Quantity and is cancelled in full, and a line whose voids cover it drops out
        // through the check below.
        const Quantity open = Quantity(line.quantity).minus(alreadyCancelled.value(line.id));
        if (open.milli() > 0)
            items.append(kitchenItemPayload(snapshot, line, open, true));
    }
    enqueueKitchen(transaction, snapshot, kitchenEvent::cancelled, items, transaction.now(), userId);
}

int sendToKitchen(TicketTransaction& t, const QString& ticketId, const std::optional<QString>& userId)
{
    TicketSnapshot snapshot = t.requireSnapshot(ticketId);
    const QList<TicketItem> lines = snapshot.unsentItems();
    if (lines.isEmpty())
        return 0;
    const qint64 sentAt = t.now();
    const QList<TicketItem> normal = snapshot.normalItems();
    // This has to be read before the lines are marked as sent further down. Otherwise the first
    // send of a ticket would already look like an update and go out as ORDER_UPDATED instead of
    // ORDER_CREATED.
    const bool sentBefore =
        std::any_of(normal.begin(), normal.end(), [](const TicketItem& line) { return !isUnsent(line); });
    QList<KitchenItemPayload> items;
    items.reserve(lines.size());
    for (const TicketItem& line : lines) {
        TicketItemsCompanion changes;
        changes.kitchenStatus = enumCode(KitchenStatus::sent);
        changes.sentAt = sentAt;
        // The companion carries just the changed columns, and the line's id makes this an update
        // of the existing row.
        t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes, line.id);
        items.append(kitchenItemPayload(snapshot, line, Quantity(line.quantity)));
    }
    // Repeats the database change in the snapshot, because this snapshot is kept at the end.
    // Without it the lines would still look unsent to whoever uses the kept one.
    for (TicketItem& line : snapshot.items) {
        if (isKind(line, TicketItemKind::normal) && isUnsent(line)) {
            line.kitchenStatus = enumCode(KitchenStatus::sent);
            line.sentAt = sentAt;
        }
    }
    enqueueKitchen(t, snapshot, sentBefore ? kitchenEvent::updated : kitchenEvent::created, items, sentAt,
                   userId);
    t.addEvent(ticketId, TicketEventType::sentToKitchen, userId,
               ValueMap{{QStringLiteral("count"), qint64(lines.size())}});
    t.keepSnapshot(snapshot);
    return int(lines.size());
}

QCoro::Task<Result<int>> TicketService::sendToKitchen(QString ticketId, std::optional<QString> userId)
{
    // The leading :: picks the free function; without it the name would find this method. The
    // arguments are captured by copy because this method's own parameters are gone once it has
    // returned the task.
    return perform<int>([=](TicketTransaction& t) { return ::sendToKitchen(t, ticketId, userId); });
}

QCoro::Task<Result<bool>> TicketService::requestBill(QString ticketId,
                                                     bool requested,
                                                     std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) {
        const std::optional<Ticket> ticket = t.ticketRow(ticketId);
        if (!ticket)
            refuse(ticketErrors::ticketNotFound());
        const TicketStatus target = requested ? TicketStatus::billRequested : TicketStatus::open;
        // A request that does not fit the ticket's current status is no error: the result is
        // false, and neither the row nor the history is touched.
        if (!isAllowedTicketTransition(enumByCode<TicketStatus>(ticket->status), target))
            return false;
        TicketsCompanion changes;
        changes.status = enumCode(target);
        t.writer().recordUpsert(t.connection(), t.database().tickets(), changes, ticketId);
        t.addEvent(ticketId, requested ? TicketEventType::billRequested : TicketEventType::billCancelled,
                   userId);
        return true;
    });
}

QCoro::Task<Result<void>> TicketService::printTicketCancellation(QString ticketId,
                                                                 std::optional<QString> userId)
{
    return perform<void>([=](TicketTransaction& t) {
        (void)t.requireSnapshot(ticketId);
        // The snapshot above is loaded only for its check and then dropped. It is requireSnapshot,
        // not requireActiveSnapshot, so this path does not ask for an active ticket.
        t.printTicketCancellation(ticketId, userId);
    });
}
