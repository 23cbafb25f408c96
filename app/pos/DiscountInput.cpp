/*
 * Converts between the text of a discount form and the stored discount. Parsing fills exactly one
 * side of DiscountValue, basis points or money, or returns the error to show; the other two
 * functions choose the mode and text from a stored discount.
 */
#include "pos/DiscountInput.h"

#include "core/money/MoneyInput.h"

#include <cmath>

namespace {

UserError invalidValue()
{
    return UserError{QStringLiteral("INVALID_DISCOUNT"), QStringLiteral("Geçerli bir değer girin"),
                     QStringLiteral("Enter a valid value")};
}

} // namespace

std::variant<DiscountValue, UserError> parseDiscountInput(DiscountMode mode,
                                                          const QString& text,
                                                          Money subtotal)
{
    const QString trimmed = text.trimmed();
    if (mode == DiscountMode::percent) {
        bool ok = false;
        // Every comma becomes a point, so "12,5" is read as 12.5, while "1.234,5" becomes
        // "1.234.5" and is refused.
        const double percent = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // The finite check is needed for NaN, which neither range comparison would catch.
        if (!ok || !std::isfinite(percent) || percent <= 0 || percent > 100)
            return invalidValue();
        return DiscountValue{static_cast<qint64>(std::llround(percent * 100)), std::nullopt};
    }
    const std::optional<Money> amount = parseMoneyInput(trimmed);
    if (!amount || amount->amountMinor() <= 0)
        return invalidValue();
    // A discount equal to the subtotal is still accepted.
    if (amount->compareTo(subtotal) > 0)
        return UserError{QStringLiteral("DISCOUNT_ABOVE_TOTAL"), QStringLiteral("İndirim ara toplamı aşamaz"),
                         QStringLiteral("The discount cannot be more than the subtotal")};
    return DiscountValue{std::nullopt, *amount};
}

DiscountMode discountModeOf(const std::optional<TicketDiscount>& existing)
{
    // Without a discount, or with a type other than "AMOUNT", the mode is percent.
    return existing && existing->type == QLatin1String("AMOUNT") ? DiscountMode::amount
                                                                 : DiscountMode::percent;
}

QString discountValueText(const std::optional<TicketDiscount>& existing)
{
    if (!existing)
        return {};
    if (discountModeOf(existing) == DiscountMode::percent)
        return QString::number(existing->value / 100);
    return Money(existing->value).toString().replace(QLatin1Char('.'), QLatin1Char(','));
}
