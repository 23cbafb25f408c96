#pragma once

// Ticket pricing: pure functions from the stored rows of one ticket to its figures. Every
// multiplication and division rounds half away from zero; nothing is computed in floating
// point. Corrections (gift, void, waste) lower the effective quantity of the line they point at;
// only ticket-level discounts are priced, in order, each capped to what is left.
#include "core/enums/TicketItemKind.h"
#include "core/money/Money.h"
#include "core/money/Quantity.h"
#include "core/money/TaxBreakdown.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"
#include "pos/TenderSplit.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

// Line ids with a quantity each, in the order the caller chose them (a selection of lines to pay,
// to move or to split). Ids are expected to be unique.
using ItemQuantities = QList<std::pair<QString, Quantity>>;
// Line ids with an amount each, in the order of the selection they came from.
using ItemAmounts = QList<std::pair<QString, Money>>;

// The pricing input of one ticket line.
struct PricedLine
{
    QString itemId;
    TicketItemKind kind = TicketItemKind::normal;
    Money unitPrice;
    // The modifiers' price deltas of one unit; a correction carries those of its source line.
    Money modifierUnitTotal;
    Quantity quantity;
    qint64 kdvRateBp = 0;
    std::optional<QString> sourceItemId; // set on corrections
};

// One ticket-level discount: exactly one of the two is set.
struct TicketDiscountSpec
{
    std::optional<Money> amount;
    std::optional<qint64> percentBp;
};

struct TicketTotals
{
    Money subtotal;      // the ordinary lines after their corrections
    Money discountTotal; // never more than the subtotal, never below zero
    Money giftTotal;     // what was given away; already left out of the subtotal
    // Net and VAT of each rate's discounted gross, by ascending rate.
    std::map<qint64, TaxBreakdown> taxByRate;
    // Ordinary lines only.
    QHash<QString, Quantity> effectiveQuantityByItem;
    QHash<QString, Money> lineAmountByItem;

    // subtotal − discountTotal.
    [[nodiscard]] Money total() const { return subtotal.minus(discountTotal); }

    friend bool operator==(const TicketTotals&, const TicketTotals&) = default;
};

// Builds the inputs from the ticket's live rows (lines in snapshot order, every kind; modifiers
// by line id; discount rows, of which only ticket-level ones count) and prices them. A line kind
// that is not a known code throws InvalidArgument("code", "Bilinmeyen kod").
[[nodiscard]] TicketTotals priceTicket(const QList<TicketItem>& items,
                                       const QHash<QString, QList<TicketItemModifier>>& modifiersByItem,
                                       const QList<TicketDiscount>& discounts);

[[nodiscard]] TicketTotals computeTotals(const QList<PricedLine>& lines,
                                         const QList<TicketDiscountSpec>& discounts);

// The figures of computeTotals without the taxes and the lookups by id, for readers that price
// many tickets at once (the reports): per line in the order given, the effective quantity and the
// amount (both zero for a correction).
struct LineFigures
{
    Money subtotal;
    Money discountTotal;
    Money giftTotal;
    QList<std::pair<Quantity, Money>> lines;

    [[nodiscard]] Money total() const { return subtotal.minus(discountTotal); }
};
[[nodiscard]] LineFigures computeLineFigures(const QList<PricedLine>& lines,
                                             const QList<TicketDiscountSpec>& discounts);

// What the chosen quantities of lines are worth, their share of the ticket discount taken off.
[[nodiscard]] Money selectionAmount(const TicketTotals& totals, const ItemQuantities& chosen);

// Spreads the value of a selection over its lines so that the shares add up to
// selectionAmount(totals, chosen) exactly; lines without an effective or chosen quantity are left
// out.
[[nodiscard]] ItemAmounts allocatePaymentToItems(const TicketTotals& totals, const ItemQuantities& chosen);

// One line's part of a payment that pays for chosen lines.
struct ItemAllocation
{
    QString itemId;
    Quantity quantity; // the units the amount pays for
    Money amount;

    friend bool operator==(const ItemAllocation&, const ItemAllocation&) = default;
};

// The part of a payment of `paid` that each chosen line receives: the selection's own shares
// (allocatePaymentToItems) when the payment covers the selection, else `paid` spread over the
// same lines in proportion to those shares. Each line is marked paid for the part of its chosen
// quantity (never more than its effective quantity) that its amount covers, rounded down; a line
// worth nothing is covered whole.
[[nodiscard]] QList<ItemAllocation> allocatePayment(const TicketTotals& totals,
                                                    const ItemQuantities& chosen,
                                                    Money paid);

// The applied amount and the change of one tender against the amount due: none when either is
// not positive, or when a non-cash tender is more than what is due.
[[nodiscard]] std::optional<TenderSplit> splitTender(bool isCash, Money amountDue, Money tendered);
