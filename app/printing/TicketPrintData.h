#pragma once

// What a bill or receipt is printed from: one ticket as the ticket service prices it. The ticket
// service fills it from its snapshot (live lines in snapshot order, modifiers by line, payments
// with status "OK" by creation, and the priced totals); printing reads nothing else of a ticket.
#include "core/money/Money.h"
#include "core/money/Quantity.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TicketPrintData
{
    Ticket ticket;
    QList<TicketItem> items;                   // live lines, every kind, in snapshot order
    QHash<QString, QStringList> modifierNames; // name snapshots by line id, in line order
    QList<Payment> payments;                   // live, status "OK", by creation
    Money subtotal;
    Money discountTotal;
    Money giftTotal;
    QMap<int, Money> vatByRate;                 // VAT amount by rate in basis points
    QHash<QString, Quantity> effectiveQuantity; // after voids, gifts and waste, by line id
    QHash<QString, Money> lineAmount;           // by line id

    [[nodiscard]] Money paidTotal() const;
    // Subtotal minus discount total minus paid total, never below 0.
    [[nodiscard]] Money remainingDue() const;
    // Subtotal minus discount total.
    [[nodiscard]] Money ticketTotal() const { return subtotal - discountTotal; }
};

// Reads and prices one ticket; none when there is no such ticket.
using TicketPrintDataLoader = std::function<QCoro::Task<std::optional<TicketPrintData>>(QString ticketId)>;
