#pragma once

// Paying one ticket in parts: by chosen items and quantities, in equal shares for a number of
// people, or by a typed amount. Each part is then taken through the checkout with a cap and a
// split group, so the parts add up exactly to what the ticket owes.
#include "core/money/Money.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/TicketPricing.h"
#include "pos/TicketSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>

enum class SplitMode
{
    items,
    equal,
    amount,
};

// The most people one bill is split between.
inline constexpr int maxSplitPeople = 50;

// `people` shares of `amount`, the last ones a minor unit larger where it does not divide evenly
// (100.00 for 3: 33.33, 33.33, 33.34). Fewer than one person throws InvalidArgument.
[[nodiscard]] QList<Money> splitEqually(Money amount, int people);
// "EQUAL:3".
[[nodiscard]] QString equalSplitGroup(int people);

// A normal line and how many whole units of it are still unpaid.
struct UnpaidLine
{
    TicketItem item;
    int units = 0;
};
[[nodiscard]] QList<UnpaidLine> unpaidLines(const TicketSnapshot& snapshot);
[[nodiscard]] bool allItemsPaid(const QList<UnpaidLine>& lines);

// The chosen units (line id -> units) as the quantities a payment covers, in line order, each at
// most the line's unpaid units.
[[nodiscard]] ItemQuantities chosenQuantities(const QList<UnpaidLine>& lines,
                                              const QHash<QString, int>& chosen);
// What the chosen quantities cost, their share of the ticket discount taken off, at most what
// remains.
[[nodiscard]] Money itemsPart(const TicketSnapshot& snapshot, const ItemQuantities& quantities);
// The typed amount, at most what remains; 0 when it cannot be read or is not above 0.
[[nodiscard]] Money amountPart(const TicketSnapshot& snapshot, const QString& typed);
