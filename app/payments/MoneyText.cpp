/*
 * Turns the text of a money field into an amount, or into the message that refuses it.
 * moneyFieldError parses through tryParseMoneyField, so both take the same spellings, and adds the
 * range checks that the parser does not make itself.
 */
#include "payments/MoneyText.h"

#include "core/money/MoneyInput.h"
#include "payments/PaymentLimits.h"
#include "payments/PaymentRefusal.h"

#include <QRegularExpression>

namespace {

UserError invalidAmountText()
{
    return refusal(PaymentRefusal::invalidAmount, QStringLiteral("Geçerli bir tutar girin"),
                   QStringLiteral("Enter a valid amount"));
}

} // namespace

std::optional<Money> tryParseMoneyField(const QString& text)
{
    // The lone [0-9] in the middle demands one digit: "1.250,50" matches, ".," does not.
    static const QRegularExpression amountText(QStringLiteral("^[0-9.,]*[0-9][0-9.,]*$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !amountText.match(trimmed).hasMatch())
        return std::nullopt;
    return parseMoneyInput(trimmed);
}

std::optional<UserError> moneyFieldError(const QString& text, bool required)
{
    if (text.trimmed().isEmpty()) {
        if (!required)
            return std::nullopt;
        return refusal(PaymentRefusal::required, QStringLiteral("Bu alan zorunlu"),
                       QStringLiteral("This field is required"));
    }
    const std::optional<Money> amount = tryParseMoneyField(text);
    // "0" is refused in a required field but passes in an optional one.
    if (!amount || amount->amountMinor() < 0 || (required && amount->amountMinor() == 0))
        return invalidAmountText();
    // An amount equal to the limit still passes.
    if (*amount > maxTenderAmount) {
        const QString most = maxTenderAmount.toString();
        return refusal(PaymentRefusal::amountTooLarge, QStringLiteral("Tutar en fazla %1 olabilir").arg(most),
                       QStringLiteral("The amount can be at most %1").arg(most));
    }
    return std::nullopt;
}
