/*
 * Works out what one part of a split bill comes to, from a ticket snapshot and the choice made at
 * the till. For a split by items, unpaidLines feeds chosenQuantities, whose result itemsPart
 * prices; equal shares and typed amounts each have a function of their own. The item and typed
 * parts are capped at the snapshot's remaining due, so neither can ask for more than is owed.
 * Nothing is stored here, so the snapshot has to be read again after a payment.
 */
#include "payments/SplitBill.h"

#include "core/errors/InvalidArgument.h"
#include "core/money/MoneyInput.h"

QList<Money> splitEqually(Money amount, int people)
{
    if (people < 1)
        throw InvalidArgument(QStringLiteral("people"), QStringLiteral("en az 1 olmalı"),
                              QString::number(people));
    QList<Money> shares;
    shares.reserve(people);
    if (amount.amountMinor() <= 0) {
        for (int i = 0; i < people; ++i)
            shares.append(Money::zero);
        return shares;
    }
    // The remainder is below `people`, so one extra minor unit on each of the last `rest` shares
    // uses it up. 5.00 for 3: each 166, rest 2, giving 166, 167, 167, which add up to 500.
    const qint64 each = amount.amountMinor() / people;
    const qint64 rest = amount.amountMinor() - each * people;
    for (int i = 0; i < people; ++i)
        shares.append(Money(i < people - rest ? each : each + 1));
    return shares;
}

QString equalSplitGroup(int people) { return QStringLiteral("EQUAL:") + QString::number(people); }

QList<UnpaidLine> unpaidLines(const TicketSnapshot& snapshot)
{
    QList<UnpaidLine> lines;
    for (const TicketItem& item : snapshot.normalItems()) {
        const qint64 paid = snapshot.paidQuantityByItem.value(item.id).milli();
        // Quantities are in thousandths and only whole units are offered: 2500 less 1000 paid
        // leaves 1500, so 1 unit. The floor at 0 covers a line reduced after it was paid for.
        const qint64 unpaid = std::max<qint64>(0, snapshot.effectiveQuantity(item).milli() - paid);
        lines.append({item, int(unpaid / 1000)});
    }
    return lines;
}

bool allItemsPaid(const QList<UnpaidLine>& lines)
{
    // A line with less than one whole unit left counts as paid here, and an empty list gives true.
    return std::all_of(lines.begin(), lines.end(), [](const UnpaidLine& line) { return line.units == 0; });
}

ItemQuantities chosenQuantities(const QList<UnpaidLine>& lines, const QHash<QString, int>& chosen)
{
    ItemQuantities quantities;
    for (const UnpaidLine& line : lines) {
        // A line missing from `chosen` reads as 0 and is left out, as is a negative count.
        const int units = std::min(chosen.value(line.item.id), line.units);
        if (units > 0)
            quantities.append({line.item.id, Quantity(qint64(units) * 1000)});
    }
    return quantities;
}

Money itemsPart(const TicketSnapshot& snapshot, const ItemQuantities& quantities)
{
    const Money selected = selectionAmount(snapshot.totals, quantities);
    return std::min(selected, snapshot.remainingDue());
}

Money amountPart(const TicketSnapshot& snapshot, const QString& typed)
{
    const std::optional<Money> amount = parseMoneyInput(typed.trimmed());
    if (!amount || amount->amountMinor() <= 0)
        return Money::zero;
    return std::min(*amount, snapshot.remainingDue());
}
