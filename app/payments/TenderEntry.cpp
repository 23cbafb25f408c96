/*
 * Turns keypad, banknote and currency taps into a TenderEntry, then works out from it what a
 * payment would take. The press functions change only the entry; planPayment reads it together
 * with the amount due, and changeFor and remainingFor read that plan. The entry's `typed` field
 * steers it all: none means the exact amount due, while empty text is a typed 0.
 */
#include "payments/TenderEntry.h"

#include "core/money/MoneyInput.h"

#include <cmath>

namespace {

// Going through here ends the exact-amount state, since a missing text becomes an empty one.
QString& typedText(TenderEntry& entry)
{
    if (!entry.typed)
        entry.typed = QString();
    return *entry.typed;
}

Money parsedOrZero(const QString& text) { return parseMoneyInput(text).value_or(Money::zero); }

} // namespace

void pressDigit(TenderEntry& entry, QChar digit)
{
    if (!digit.isDigit())
        return;
    if (entry.banknoteMode)
        entry.typed = QString();
    entry.banknoteMode = false;
    QString& text = typedText(entry);
    const qsizetype mark = text.lastIndexOf(entry.decimalMark);
    // With "12,50" the mark is at 2 and 5 - 2 - 1 = 2 decimals stand after it, so a third is
    // ignored.
    if (mark >= 0 && text.size() - mark - 1 >= 2)
        return;
    if (mark < 0 && text.size() >= maxTypedWholeDigits && text != QStringLiteral("0"))
        return;
    // A lone 0 is replaced, so 0 then 5 gives "5" and not "05".
    if (text == QStringLiteral("0"))
        text = digit;
    else
        text.append(digit);
}

void pressDecimalMark(TenderEntry& entry)
{
    entry.banknoteMode = false;
    QString& text = typedText(entry);
    if (text.contains(entry.decimalMark))
        return;
    if (text.isEmpty())
        text = QStringLiteral("0");
    text.append(entry.decimalMark);
}

void pressBackspace(TenderEntry& entry)
{
    entry.banknoteMode = false;
    QString& text = typedText(entry);
    // Deleting the last character leaves empty text, which is 0, and not the exact amount due;
    // pressExactAmount brings that back.
    if (text.size() <= 1)
        text.clear();
    else
        text.chop(1);
}

void pressBanknote(TenderEntry& entry, int value, Money plannedTender)
{
    Money amount(qint64(value) * 100);
    // `plannedTender` has to be the plan's `tendered` for this same entry: after a 200 note, a 50
    // note makes 5000 + 20000, written "250,00".
    if (entry.banknoteMode)
        amount = amount.plus(plannedTender);
    entry.typed = plainMoneyText(amount, entry.decimalMark);
    entry.banknoteMode = true;
}

void pressExactAmount(TenderEntry& entry)
{
    entry.typed.reset();
    entry.banknoteMode = false;
}

void chooseCurrency(TenderEntry& entry, std::optional<QString> code)
{
    entry.foreignCode = std::move(code);
    // The typed figure was in the previous currency, so it would mean a different value in the new
    // one.
    entry.typed.reset();
    entry.banknoteMode = false;
}

QStringList ratedForeignCurrencies(const CurrencySettings& settings)
{
    QStringList codes;
    for (const QString& code : settings.accepted) {
        const std::optional<double> rate = settings.rates.value(code);
        if (rate && *rate > 0 && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

Money foreignUnitsFor(Money amount, double rate)
{
    // `rate` must not be 0. The tiny subtraction keeps floating-point noise just above a whole
    // number from costing one more unit. At rate 40, 10000 gives 250, while 10001 gives 250.025
    // and so 251.
    return Money(qint64(std::ceil(double(amount.amountMinor()) / rate - 0.000000001)));
}

PaymentPlan planPayment(const TenderEntry& entry,
                        Money due,
                        const std::optional<CurrencySettings>& settings,
                        bool isCash)
{
    PaymentPlan plan;
    std::optional<double> rate;
    // If any condition fails, the plan falls through to the store currency, even with a foreign
    // code still chosen.
    if (isCash && entry.foreignCode && settings &&
        ratedForeignCurrencies(*settings).contains(*entry.foreignCode))
        rate = settings->rates.value(*entry.foreignCode);
    if (rate) {
        plan.currency = entry.foreignCode;
        plan.rate = rate;
        plan.dueInCurrency = foreignUnitsFor(due, *rate);
        if (!entry.typed) {
            plan.tendered = plan.dueInCurrency;
            // The due itself, not the rounded-up units converted back: 251 units at rate 40 would
            // make 10040 for a due of 10001, and changeFor would show change of 39.
            plan.amount = due;
        } else {
            plan.tendered = parsedOrZero(*entry.typed);
            plan.amount = Money(qint64(std::round(double(plan.tendered.amountMinor()) * *rate)));
        }
        return plan;
    }
    plan.dueInCurrency = due;
    plan.tendered = entry.typed ? parsedOrZero(*entry.typed) : due;
    plan.amount = plan.tendered;
    return plan;
}

Money changeFor(const PaymentPlan& plan, Money due, bool isCash)
{
    return isCash && plan.amount > due ? plan.amount.minus(due) : Money::zero;
}

Money remainingFor(const TenderEntry& entry, const PaymentPlan& plan, Money due)
{
    // The plan already covers the due here, but until something is typed the whole due is still
    // shown as open.
    if (!entry.typed)
        return due;
    return plan.amount >= due ? Money::zero : due.minus(plan.amount);
}

QString plainMoneyText(Money money, QChar decimalMark) { return money.toString().replace(u'.', decimalMark); }
