/*
 * Answers questions about one loaded ticket from the values already in the snapshot, without
 * touching the database. Lines are picked by comparing their stored text codes, paid money is
 * added up from the payments at each call, and the amount due and the effective quantities rest on
 * the priced totals the snapshot carries.
 */
#include "pos/TicketSnapshot.h"

#include "core/enums/KitchenStatus.h"
#include "core/enums/TicketItemKind.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketItemsTable.h"

QList<TicketItem> TicketSnapshot::normalItems() const
{
    QList<TicketItem> lines;
    for (const TicketItem& line : items) {
        if (line.kind == enumCode(TicketItemKind::normal))
            lines.append(line);
    }
    return lines;
}

QList<TicketItem> TicketSnapshot::unsentItems() const
{
    QList<TicketItem> lines;
    for (const TicketItem& line : items) {
        if (line.kind == enumCode(TicketItemKind::normal) &&
            line.kitchenStatus == enumCode(KitchenStatus::unsent))
            lines.append(line);
    }
    return lines;
}

Money TicketSnapshot::paidTotal() const
{
    Money sum = Money::zero;
    for (const Payment& payment : payments)
        sum = sum.plus(Money(payment.amount));
    return sum;
}

Money TicketSnapshot::remainingDue() const
{
    const Money rest = totals.total().minus(paidTotal());
    // With a total of 5000 and 6000 paid the rest is −1000 and the answer zero, so an overpayment
    // cannot be seen here.
    return rest.amountMinor() < 0 ? Money::zero : rest;
}

Quantity TicketSnapshot::effectiveQuantity(const TicketItem& line) const
{
    const auto found = totals.effectiveQuantityByItem.constFind(line.id);
    return found == totals.effectiveQuantityByItem.constEnd() ? Quantity(line.quantity) : *found;
}

const TicketItem* TicketSnapshot::item(const QString& itemId) const
{
    // The pointer returned leads into this list and is no longer valid once the list changes.
    for (const TicketItem& line : items) {
        if (line.id == itemId)
            return &line;
    }
    return nullptr;
}

TicketStatus TicketSnapshot::status() const { return enumByCode<TicketStatus>(ticket.status); }

bool TicketSnapshot::isActive() const
{
    // An unknown code counts as not active here, whereas status() throws.
    const std::optional<TicketStatus> current = enumByCodeOrNull<TicketStatus>(ticket.status);
    return current && isActiveTicketStatus(*current);
}
