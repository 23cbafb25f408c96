#pragma once

// The amount a cashier types or taps in the checkout, and what it comes to: the keypad's text
// (at most two decimals, after the decimal mark of the language the till shows its money in:
// "12,50" in Turkish, "12.50" in English), banknote taps that add up, and cash in an accepted
// foreign currency converted at the branch's rate. Plain values; the checkout's widget maps key
// presses to these calls.
#include "backoffice/CurrencySettings.h"
#include "core/money/Money.h"

#include <QString>
#include <QStringList>

#include <optional>

struct TenderEntry
{
    // None: the exact amount due. Empty text: 0.
    std::optional<QString> typed;
    // The last input was a banknote: the next one adds to it, the next digit starts over.
    bool banknoteMode = false;
    // None: the store currency.
    std::optional<QString> foreignCode;
    // The decimal mark the keypad types and banknotes are written with: the money format's.
    QChar decimalMark = u',';
};

// What one payment would take, in the payment's currency and in the store currency.
struct PaymentPlan
{
    std::optional<QString> currency; // none: the store currency
    Money dueInCurrency;
    std::optional<double> rate;
    Money tendered; // in the payment currency
    Money amount;   // in the store currency
};

// The longest whole part the keypad takes: one digit more than the largest tender, so an amount
// too large is refused with its own message instead of being cut short.
inline constexpr int maxTypedWholeDigits = 10;

void pressDigit(TenderEntry& entry, QChar digit);
void pressDecimalMark(TenderEntry& entry);
void pressBackspace(TenderEntry& entry);
// A banknote of `value` whole units of the payment currency; in banknote mode it adds to what
// the plan tenders now.
void pressBanknote(TenderEntry& entry, int value, Money plannedTender);
void pressExactAmount(TenderEntry& entry);
void chooseCurrency(TenderEntry& entry, std::optional<QString> code);

// The accepted foreign currencies that have a usable rate, in the accepted list's order.
[[nodiscard]] QStringList ratedForeignCurrencies(const CurrencySettings& settings);
// The foreign units that cover `amount`: rounded up, so the till never takes too little.
[[nodiscard]] Money foreignUnitsFor(Money amount, double rate);

// Foreign cash counts only for a cash method and a currency accepted with a rate; otherwise the
// typed amount (the amount due when nothing is typed) in the store currency.
[[nodiscard]] PaymentPlan planPayment(const TenderEntry& entry,
                                      Money due,
                                      const std::optional<CurrencySettings>& settings,
                                      bool isCash);
// Change in the store currency: cash above what is due.
[[nodiscard]] Money changeFor(const PaymentPlan& plan, Money due, bool isCash);
// Due when nothing is typed, else what the typed amount leaves due (never below 0).
[[nodiscard]] Money remainingFor(const TenderEntry& entry, const PaymentPlan& plan, Money due);
// "200,00" / "200.00": the plain two-decimal form with the given decimal mark.
[[nodiscard]] QString plainMoneyText(Money money, QChar decimalMark);
