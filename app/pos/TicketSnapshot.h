#pragma once

// One ticket as the screens and the services see it: its row, its live lines (every kind) by
// creation, their modifiers, its discounts, its accepted payments, their allocations and its
// priced totals. A plain value, freshly built by each load.
#include "core/enums/TicketStatus.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "pos/TicketPricing.h"

#include <QHash>
#include <QList>
#include <QString>

struct TicketSnapshot
{
    Ticket ticket;
    QList<TicketItem> items;                                   // created_at, then id
    QHash<QString, QList<TicketItemModifier>> modifiersByItem; // lines without modifiers have none
    QList<TicketDiscount> discounts;                           // ticket-level and line-level
    QList<Payment> payments;                                   // status "OK", by created_at
    TicketTotals totals;
    QHash<QString, Quantity> paidQuantityByItem;

    // The lines of kind "NORMAL", in snapshot order.
    [[nodiscard]] QList<TicketItem> normalItems() const;
    // The normal lines not yet sent to the kitchen.
    [[nodiscard]] QList<TicketItem> unsentItems() const;
    [[nodiscard]] Money paidTotal() const;
    // total − paid, never below zero.
    [[nodiscard]] Money remainingDue() const;
    // The priced effective quantity of an ordinary line; a correction's own quantity.
    [[nodiscard]] Quantity effectiveQuantity(const TicketItem& item) const;
    // The live line with that id, or none.
    [[nodiscard]] const TicketItem* item(const QString& itemId) const;
    // The ticket's status; an unknown code throws InvalidArgument("code", "Bilinmeyen kod").
    [[nodiscard]] TicketStatus status() const;
    [[nodiscard]] bool isActive() const;

    friend bool operator==(const TicketSnapshot&, const TicketSnapshot&) = default;
};

// OPEN and BILL_REQUESTED: the statuses in which a ticket takes lines, payments and moves.
[[nodiscard]] constexpr bool isActiveTicketStatus(TicketStatus status)
{
    return status == TicketStatus::open || status == TicketStatus::billRequested;
}
