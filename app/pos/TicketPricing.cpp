/*
 * Turns the stored rows of one ticket into money figures, then divides payments over its lines.
 * priceTicket converts rows to PricedLine and TicketDiscountSpec inputs and hands them to
 * computeTotals, which takes line amounts and discounts from computeLineFigures and adds VAT and
 * lookups by line id. The selection and allocation functions read only the resulting TicketTotals,
 * so pricing has to come first. Nothing here keeps state between calls, and quantities are handled
 * in thousandths and amounts in minor units.
 */
#include "pos/TicketPricing.h"

#include "core/money/MoneyMath.h"
#include "data/tables/TicketDiscountsTable.h"
#include "data/tables/TicketItemModifiersTable.h"
#include "data/tables/TicketItemsTable.h"

#include <algorithm>

namespace {

// Stored discount type whose value is a rate in basis points; a row with another type is priced as
// a fixed amount.
const QString percentType = QStringLiteral("PERCENT");

// Products of a quantity and an amount, which 64 bits do not always hold.
__extension__ typedef __int128 Wide;

// Corrections and ordinary lines are both valued through this sum, so a gift is worth the same per
// unit as the line it came from.
Money unitValue(const PricedLine& line) { return line.unitPrice.plus(line.modifierUnitTotal); }

Money modifierTotal(const QList<TicketItemModifier>& modifiers)
{
    Money total = Money::zero;
    for (const TicketItemModifier& modifier : modifiers)
        total = total.plus(Money(modifier.priceDelta));
    return total;
}

// The share of one line of the selection: min(chosen, effective) of its amount. None when the
// line has no figures or either quantity is below one thousandth.
std::optional<Money> chosenLineAmount(const TicketTotals& totals, const QString& itemId, Quantity chosen)
{
    // Corrections have no entry in either lookup, so choosing one by id gives none, just like an
    // unknown id.
    const auto effective = totals.effectiveQuantityByItem.constFind(itemId);
    const auto amount = totals.lineAmountByItem.constFind(itemId);
    if (effective == totals.effectiveQuantityByItem.constEnd() ||
        amount == totals.lineAmountByItem.constEnd())
        return std::nullopt;
    if (effective->milli() < 1 || chosen.milli() < 1)
        return std::nullopt;
    // Choosing more than is left of a line pays for the whole line, and then the division gives
    // back its amount exactly. With 3000 thousandths worth 1000 minor units, choosing 1000 gives
    // 1000 * 1000 / 3000 = 333.
    const qint64 taken = std::min(chosen.milli(), effective->milli());
    return mulDivMoney(*amount, taken, effective->milli());
}

} // namespace

TicketTotals priceTicket(const QList<TicketItem>& items,
                         const QHash<QString, QList<TicketItemModifier>>& modifiersByItem,
                         const QList<TicketDiscount>& discounts)
{
    QList<PricedLine> lines;
    lines.reserve(items.size());
    for (const TicketItem& item : items) {
        PricedLine line;
        line.itemId = item.id;
        line.kind = enumByCode<TicketItemKind>(item.kind);
        line.unitPrice = Money(item.unitPrice);
        // A correction is worth what one unit of its source line is worth, modifiers included.
        const QString& modifiersOf = item.sourceItemId ? *item.sourceItemId : item.id;
        // A line without modifiers may be missing from the hash; it then adds zero to the unit
        // price.
        const auto modifiers = modifiersByItem.constFind(modifiersOf);
        line.modifierUnitTotal =
            modifiers == modifiersByItem.constEnd() ? Money::zero : modifierTotal(*modifiers);
        line.quantity = Quantity(item.quantity);
        line.kdvRateBp = item.kdvRateBp;
        line.sourceItemId = item.sourceItemId;
        lines.append(std::move(line));
    }
    QList<TicketDiscountSpec> specs;
    for (const TicketDiscount& discount : discounts) {
        // Pricing such a row would take it off the whole ticket, since the specs carry no line id.
        if (discount.ticketItemId)
            continue; // line discounts are kept with the ticket but never priced
        TicketDiscountSpec spec;
        if (discount.type == percentType)
            spec.percentBp = discount.value;
        else
            spec.amount = Money(discount.value);
        specs.append(spec);
    }
    return computeTotals(lines, specs);
}

// Two passes are needed because an ordinary line can be valued only once the corrections pointing
// at it are summed. The result holds one entry per input line at the same index, which
// computeTotals relies on.
LineFigures computeLineFigures(const QList<PricedLine>& lines, const QList<TicketDiscountSpec>& discounts)
{
    LineFigures figures;
    figures.lines.reserve(lines.size());

    // First pass: the corrections. Their quantities are gathered by source id whatever the line
    // order, since a correction made on another device may carry an earlier creation time than
    // its source; a source that is no ordinary line is simply never looked up.
    QHash<QString, Quantity> corrected;
    for (const PricedLine& line : lines) {
        if (line.kind == TicketItemKind::normal)
            continue;
        // Gifts alone are totalled; other corrections lower their source line without appearing in
        // a total of their own.
        if (line.kind == TicketItemKind::gift)
            figures.giftTotal = figures.giftTotal.plus(unitValue(line).timesQuantity(line.quantity));
        // A correction without a source lowers no line, though a gift still counts in giftTotal.
        if (line.sourceItemId) {
            Quantity& sum = corrected[*line.sourceItemId];
            sum = sum.plus(line.quantity);
        }
    }

    // Second pass: the ordinary lines.
    for (const PricedLine& line : lines) {
        if (line.kind != TicketItemKind::normal) {
            // The zero entry keeps figures.lines aligned with the input; skipping it would shift
            // the amounts of the lines after it.
            figures.lines.append({Quantity::zero, Money::zero});
            continue;
        }
        Quantity effective =
            corrected.isEmpty() ? line.quantity : line.quantity.minus(corrected.value(line.itemId));
        // Corrections above the line's quantity leave it at zero instead of turning it into a
        // credit: 2000 less 2500 gives -500, which becomes 0.
        if (effective.milli() < 0)
            effective = Quantity::zero;
        const Money amount = unitValue(line).timesQuantity(effective);
        figures.lines.append({effective, amount});
        figures.subtotal = figures.subtotal.plus(amount);
    }

    // Ticket-level discounts in order, each on what the earlier ones left, never below zero and
    // never more than what is left.
    Money applied = Money::zero;
    for (const TicketDiscountSpec& discount : discounts) {
        // Order matters: on a subtotal of 10000, 1000 basis points take 1000 and a fixed 500 then
        // brings applied to 1500. With the fixed 500 first, the percentage would work on 9500 and
        // take 950, for 1450 in all.
        const Money remaining = figures.subtotal.minus(applied);
        if (remaining.amountMinor() <= 0)
            break;
        Money value = Money::zero;
        if (discount.percentBp)
            value = mulDivMoney(remaining, *discount.percentBp, 10000);
        else if (discount.amount)
            value = *discount.amount;
        // Caps the discount at what is left and turns a negative value into zero, so a discount
        // can't raise the price.
        const Money taken = value > remaining ? remaining : std::max(value, Money::zero);
        applied = applied.plus(taken);
    }
    figures.discountTotal = applied;
    return figures;
}

// Line ids must be unique: the lookups keep one entry per id, while the subtotal and the gross of
// each rate add up every ordinary line.
TicketTotals computeTotals(const QList<PricedLine>& lines, const QList<TicketDiscountSpec>& discounts)
{
    const LineFigures figures = computeLineFigures(lines, discounts);
    TicketTotals totals;
    totals.subtotal = figures.subtotal;
    totals.discountTotal = figures.discountTotal;
    totals.giftTotal = figures.giftTotal;

    // The gross of each rate.
    std::map<qint64, Money> grossByRate;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PricedLine& line = lines[i];
        if (line.kind != TicketItemKind::normal)
            continue;
        const auto& [effective, amount] = figures.lines[i];
        totals.effectiveQuantityByItem.insert(line.itemId, effective);
        totals.lineAmountByItem.insert(line.itemId, amount);
        Money& gross = grossByRate[line.kdvRateBp];
        gross = gross.plus(amount);
    }

    // VAT of each rate's gross after its share of the discount. The discount is shared by the
    // rates' gross amounts; a rate whose gross is negative (lines below zero) takes no share, so
    // no rate is discounted below what it holds.
    if (grossByRate.empty() || totals.subtotal.amountMinor() <= 0 || totals.discountTotal.isZero()) {
        // With no discount to share, each rate's gross is split as it stands; this also keeps a
        // subtotal of zero or less away from the sharing below.
        for (const auto& [rate, gross] : grossByRate)
            totals.taxByRate.emplace(rate, splitVat(gross, rate));
        return totals;
    }
    QList<qint64> ratios;
    ratios.reserve(qsizetype(grossByRate.size()));
    // The rates' gross amounts add up to the subtotal, which is positive here, so at least one
    // ratio is above zero.
    for (const auto& [rate, gross] : grossByRate)
        ratios.append(std::max<qint64>(gross.amountMinor(), 0));
    const QList<Money> shares = allocateMoney(totals.discountTotal, ratios);
    qsizetype index = 0;
    // Both loops walk the same map in ascending rate, so shares[index] belongs to the current
    // rate. Gross amounts of 6000 and 4000 with a discount of 1000 give shares of 600 and 400, and
    // VAT is split from 5400 and 3600.
    for (const auto& [rate, gross] : grossByRate)
        totals.taxByRate.emplace(rate, splitVat(gross.minus(shares[index++]), rate));
    return totals;
}

// Adds up the chosen lines before taking off the discount once, so the discount is rounded for the
// selection and not line by line. Entries without a usable quantity add nothing.
Money selectionAmount(const TicketTotals& totals, const ItemQuantities& chosen)
{
    Money sum = Money::zero;
    for (const auto& [itemId, quantity] : chosen) {
        if (const std::optional<Money> amount = chosenLineAmount(totals, itemId, quantity))
            sum = sum.plus(*amount);
    }
    // The subtotal is the divisor below, so zero has to leave here.
    if (sum.isZero() || totals.discountTotal.isZero() || totals.subtotal.isZero())
        return sum;
    // A selection worth 3000 from a subtotal of 10000 with a discount of 1000 loses 300 and comes
    // to 2700.
    return sum.minus(mulDivMoney(sum, totals.discountTotal.amountMinor(), totals.subtotal.amountMinor()));
}

ItemAmounts allocatePaymentToItems(const TicketTotals& totals, const ItemQuantities& chosen)
{
    ItemQuantities taken;
    for (const auto& [itemId, quantity] : chosen) {
        // An id without figures yields a default quantity and is meant to drop out here, by the
        // same limits chosenLineAmount applies. The two must stay in step, or the total would
        // include lines that receive no share.
        const Quantity effective = totals.effectiveQuantityByItem.value(itemId);
        if (quantity.milli() >= 1 && effective.milli() >= 1)
            taken.append({itemId, quantity});
    }
    ItemAmounts result;
    if (taken.isEmpty())
        return result;
    const Money total = selectionAmount(totals, chosen);
    QList<qint64> weights;
    weights.reserve(taken.size());
    bool anyWeight = false;
    for (const auto& entry : taken) {
        // Weights are rounded one by one and need not add up to the total, so they serve only as
        // proportions. Two lines of 5 with a discount of 1 on 10 weigh 4 each, yet the selection
        // is worth 9, and it is the 9 that gets spread.
        const qint64 weight = std::max<qint64>(selectionAmount(totals, {entry}).amountMinor(), 0);
        anyWeight = anyWeight || weight > 0;
        weights.append(weight);
    }
    // Without a positive weight there is no proportion to share by, so each line gets zero.
    const QList<Money> shares =
        anyWeight ? allocateMoney(total, weights) : QList<Money>(taken.size(), Money::zero);
    for (qsizetype i = 0; i < taken.size(); ++i)
        result.append({taken[i].first, shares[i]});
    return result;
}

QList<ItemAllocation> allocatePayment(const TicketTotals& totals, const ItemQuantities& chosen, Money paid)
{
    const ItemAmounts whole = allocatePaymentToItems(totals, chosen);
    QList<Money> shares;
    QList<qint64> weights;
    bool anyWeight = false;
    Money selection = Money::zero;
    for (const auto& [itemId, amount] : whole) {
        shares.append(amount);
        weights.append(std::max<qint64>(amount.amountMinor(), 0));
        anyWeight = anyWeight || weights.last() > 0;
        selection = selection.plus(amount);
    }
    // A negative payment counts as zero.
    const Money spread = paid < Money::zero ? Money::zero : paid;
    // Only a payment below the selection is spread anew. One that covers it keeps the lines' own
    // shares, and any excess is assigned to no line.
    if (spread < selection)
        shares = anyWeight ? allocateMoney(spread, weights) : QList<Money>(whole.size(), Money::zero);

    QList<ItemAllocation> result;
    result.reserve(whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QString& itemId = whole[i].first;
        Quantity asked;
        // whole leaves out unusable entries, so its indexes may differ from those of chosen and
        // the quantity has to be found by id.
        for (const auto& [chosenId, quantity] : chosen) {
            if (chosenId == itemId) {
                asked = quantity;
                break;
            }
        }
        const Quantity taken = std::min(asked, totals.effectiveQuantityByItem.value(itemId));
        const Money worth = whole[i].second;
        Quantity covered = taken;
        if (worth.amountMinor() > 0 && shares[i] < worth) {
            const qint64 share = std::max<qint64>(shares[i].amountMinor(), 0);
            // The product is formed in 128 bits and the division drops the fraction, so a line is
            // not marked paid beyond its money: 2000 thousandths worth 3000 with a share of 1000
            // cover 666.
            covered = Quantity(qint64(Wide(taken.milli()) * share / worth.amountMinor()));
        }
        result.append({itemId, covered, shares[i]});
    }
    return result;
}

std::optional<TenderSplit> splitTender(bool isCash, Money amountDue, Money tendered)
{
    if (tendered.amountMinor() <= 0 || amountDue.amountMinor() <= 0)
        return std::nullopt;
    // A tender up to the amount due is applied in full without change, so part payments work for
    // cash and non-cash alike.
    if (tendered <= amountDue)
        return TenderSplit{tendered, Money::zero};
    if (!isCash)
        return std::nullopt;
    // Only cash gets this far: 6000 against 5000 due applies 5000 and returns 1000 as change.
    return TenderSplit{amountDue, tendered.minus(amountDue)};
}
