/*
 * Moves chosen lines to another table, merges one ticket into another, and moves a whole ticket to
 * a free table. Each method hands `perform` a lambda that checks first and writes afterwards, with
 * row changes going through the transaction's writer and an event recorded on each ticket
 * involved. Snapshots read at the start describe the tickets as they were before the writes, so
 * totals are refreshed once rows have changed hands, and settling works from that fresh result.
 * Some conditions end in a refusal, others in a plain `false` with nothing written.
 */
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/TicketErrors.h"
#include "pos/TicketService.h"
#include "pos/TicketTransaction.h"
#include "pos/detail/TicketSteps.h"
#include "sync/SyncWriteContext.h"

#include <QSet>

#include <algorithm>

// Moving lines and tickets between tables, and merging two tickets into one.

using namespace posDetail;

// Returns the id of the ticket that received the lines, either the target table's active ticket or
// a newly opened one. Requested quantities are capped at what each line still has, so asking for
// too much moves the rest of the line instead of failing.
QCoro::Task<Result<QString>> TicketService::moveItems(ItemQuantities quantities,
                                                      QString ticketId,
                                                      QString targetTableId,
                                                      std::optional<QString> userId)
{
    // The parameters are captured by value because this function is not itself a coroutine: they
    // are gone once it returns the task, while the lambda may still have to run.
    return perform<QString>([=](TicketTransaction& t) {
        QSet<QString> seen;
        for (const auto& [itemId, quantity] : quantities) {
            // Every entry is later capped against the same unchanged snapshot, so a repeated id
            // would be counted twice: two entries of 3 for a line of 4 would move 6. Zero passes
            // here and is skipped below.
            if (seen.contains(itemId) || quantity.milli() < 0)
                refuse(ticketErrors::invalidSelection());
            seen.insert(itemId);
        }
        const TicketSnapshot source = t.requireActiveSnapshot(ticketId);
        if (source.paidTotal() > Money::zero)
            refuse(ticketErrors::ticketHasPayments());
        if (source.ticket.tableId == targetTableId)
            refuse(ticketErrors::sameTable());
        t.requireTable(targetTableId);

        // What moves, decided before anything is written: an empty selection opens no ticket.
        struct Move
        {
            // Points into `source`, which must stay alive and unchanged until the moves are
            // written.
            const TicketItem* line;
            Quantity quantity;
            bool whole;
        };
        QList<Move> moves;
        for (const auto& [itemId, quantity] : quantities) {
            const TicketItem* line = source.item(itemId);
            if (!line || !isKind(*line, TicketItemKind::normal) || quantity.milli() < 1)
                continue;
            const Quantity remaining = source.effectiveQuantity(*line);
            if (remaining.milli() < 1)
                continue;
            const Quantity moved = std::min(quantity, remaining);
            // A line of 3 with 1 corrected away has 2 remaining: asking for 5 gives 2 and moves it
            // whole, asking for 1 splits it.
            moves.append(Move{line, moved, moved == remaining});
        }
        if (moves.isEmpty())
            refuse(ticketErrors::nothingToMove());

        const std::optional<Ticket> existing = t.activeTicketForTable(targetTableId);
        const QString targetId =
            existing ? existing->id
                     : t.openTicket(TicketType::dineIn, userId, 1, std::optional<QString>(targetTableId));
        for (const Move& move : moves) {
            const TicketItem& line = *move.line;
            if (move.whole) {
                TicketItemsCompanion changes;
                changes.ticketId = targetId;
                t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes, line.id);
                // Corrections follow their line, since the moved row keeps its full quantity. Left
                // behind, they would no longer reduce it on the target ticket.
                for (const TicketItem& correction : source.items) {
                    if (correction.sourceItemId == line.id)
                        t.writer().recordUpsert(t.connection(), t.database().ticketItems(), changes,
                                                correction.id);
                }
                continue;
            }
            TicketItemsCompanion shortened;
            // Subtracts from the stored quantity, not the remaining one, because the corrections
            // stay with this line. With 5 stored, 1 corrected and 2 moved, 3 stay stored and 2
            // remain effective.
            shortened.quantity = line.quantity - move.quantity.milli();
            t.writer().recordUpsert(t.connection(), t.database().ticketItems(), shortened, line.id);
            TicketItemsCompanion copy = sameProductLine(line, targetId);
            // The split-off part keeps the kitchen state of the original line, as it is the same
            // order and not a new one.
            copy.kitchenStatus = line.kitchenStatus;
            copy.note = line.note;
            copy.sentAt = line.sentAt;
            copy.quantity = move.quantity.milli();
            copy.createdBy = userId.value_or(QString());
            const QString copyId = t.writer().recordUpsert(t.connection(), t.database().ticketItems(), copy);
            // The original line keeps its modifiers, so the copy gets rows of its own, with the
            // name and price delta as recorded on the ticket.
            for (const TicketItemModifier& modifier : source.modifiersByItem.value(line.id)) {
                TicketItemModifiersCompanion row;
                row.ticketItemId = copyId;
                row.modifierId = modifier.modifierId;
                row.nameSnapshot = modifier.nameSnapshot;
                row.priceDelta = modifier.priceDelta;
                t.writer().recordUpsert(t.connection(), t.database().ticketItemModifiers(), row);
            }
        }
        // Counts lines, not quantities: 2 of one line and 1 of another give 2.
        const qint64 moved = moves.size();
        const std::optional<TicketSnapshot> target = t.refreshTotals(targetId);
        t.addEvent(ticketId, TicketEventType::itemsMovedOut, userId,
                   ValueMap{{QStringLiteral("count"), moved},
                            {QStringLiteral("to"), textOrNull(t.tableName(targetTableId))}});
        t.addEvent(targetId, TicketEventType::itemsMovedIn, userId,
                   ValueMap{{QStringLiteral("count"), moved},
                            {QStringLiteral("from"), textOrNull(t.tableName(source.ticket.tableId))},
                            {QStringLiteral("ticketNo"), target->ticket.ticketNo}});
        // What is left behind is settled when it holds a discount or a gift, else cancelled when empty.
        if (const std::optional<TicketSnapshot> left = t.refreshTotals(ticketId))
            t.settle(*left, userId);
        t.cancelTicket(ticketId, userId);
        return targetId;
    });
}

// Returns `false` without writing when both ids are the same or either ticket is no longer active.
// Otherwise the source's lines, line discounts and payments change ticket and the source is closed
// as merged.
QCoro::Task<Result<bool>> TicketService::mergeTickets(QString sourceId,
                                                      QString targetId,
                                                      std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) {
        const TicketSnapshot source = t.requireSnapshot(sourceId);
        const TicketSnapshot target = t.requireSnapshot(targetId);
        if (sourceId == targetId || !source.isActive() || !target.isActive())
            return false;
        TicketItemsCompanion toTarget;
        toTarget.ticketId = targetId;
        // Takes all item rows, corrections included, so none loses the line it refers to.
        for (const TicketItem& line : source.items)
            t.writer().recordUpsert(t.connection(), t.database().ticketItems(), toTarget, line.id);
        for (const TicketDiscount& discount : source.discounts) {
            // A discount without a line applied to the source ticket as a whole and is dropped,
            // not spread over the combined ticket. Line discounts follow their lines.
            if (!discount.ticketItemId) {
                t.writer().softDeleteRow(t.connection(), t.database().ticketDiscounts(), discount.id);
                continue;
            }
            TicketDiscountsCompanion changes;
            changes.ticketId = targetId;
            t.writer().recordUpsert(t.connection(), t.database().ticketDiscounts(), changes, discount.id);
        }
        for (const Payment& payment : source.payments) {
            PaymentsCompanion changes;
            changes.ticketId = targetId;
            t.writer().recordUpsert(t.connection(), t.database().payments(), changes, payment.id);
        }
        TicketsCompanion merged;
        merged.status = enumCode(TicketStatus::merged);
        merged.closedAt = t.now();
        merged.mergedIntoTicketId = targetId;
        t.writer().recordUpsert(t.connection(), t.database().tickets(), merged, sourceId);
        TicketsCompanion guests;
        // Both counts come from the snapshots read before any write, so 2 and 3 guests give 5.
        guests.guestCount = target.ticket.guestCount + source.ticket.guestCount;
        t.writer().recordUpsert(t.connection(), t.database().tickets(), guests, targetId);
        t.addEvent(sourceId, TicketEventType::mergedInto, userId,
                   ValueMap{{QStringLiteral("ticketNo"), target.ticket.ticketNo}});
        t.addEvent(targetId, TicketEventType::mergedFrom, userId,
                   ValueMap{{QStringLiteral("ticketNo"), source.ticket.ticketNo},
                            {QStringLiteral("table"), textOrNull(t.tableName(source.ticket.tableId))}});
        t.refreshTotals(sourceId);
        // Settles on the refreshed snapshot, because `target` predates the lines and payments that
        // just arrived.
        if (const std::optional<TicketSnapshot> together = t.refreshTotals(targetId))
            t.settle(*together, userId);
        return true;
    });
}

// The ticket keeps its id and lines; only its type and table change.
QCoro::Task<Result<bool>> TicketService::moveTable(QString ticketId,
                                                   QString targetTableId,
                                                   std::optional<QString> userId)
{
    return perform<bool>([=](TicketTransaction& t) {
        const std::optional<Ticket> ticket = t.ticketRow(ticketId);
        if (!ticket)
            refuse(ticketErrors::ticketNotFound());
        if (ticket->tableId == targetTableId)
            refuse(ticketErrors::sameTable());
        t.requireTable(targetTableId);
        const std::optional<TicketStatus> status = enumByCodeOrNull<TicketStatus>(ticket->status);
        // An occupied target table yields `false` rather than a merge, as does a closed ticket or
        // a status code that matches no known status.
        if (!status || !isActiveTicketStatus(*status) || t.activeTicketForTable(targetTableId))
            return false;
        TicketsCompanion changes;
        changes.type = enumCode(TicketType::dineIn);
        changes.tableId = targetTableId;
        t.writer().recordUpsert(t.connection(), t.database().tickets(), changes, ticketId);
        // `ticket` was read before the write, so it still names the old table.
        t.addEvent(ticketId, TicketEventType::tableMoved, userId,
                   ValueMap{{QStringLiteral("from"), textOrNull(t.tableName(ticket->tableId))},
                            {QStringLiteral("to"), textOrNull(t.tableName(targetTableId))}});
        return true;
    });
}
