/*
 * Turns the typed text of a collection line into an amount and makes the text a collection opens
 * with.
 */
#include "payments/CollectionEntry.h"

#include "core/money/MoneyInput.h"
#include "payments/TenderEntry.h"

std::optional<Money> collectLineAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Money::zero;
    // Only digits and the two marks: a pasted "-5" or "12a" is no amount.
    for (const QChar c : trimmed) {
        if (!c.isDigit() && c != u'.' && c != u',')
            return std::nullopt;
    }
    const std::optional<Money> amount = parseMoneyInput(trimmed);
    if (!amount || *amount < Money::zero)
        return std::nullopt;
    return amount;
}

QString initialCollectText(Money balance, QChar decimalMark)
{
    // A zero or negative balance gives an empty line, which collectLineAmount reads back as 0.
    return balance > Money::zero ? plainMoneyText(balance, decimalMark) : QString();
}
