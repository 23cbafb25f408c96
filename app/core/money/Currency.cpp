/*
 * Supplies the fixed currency table, looks currencies up by code and holds the code of the store
 * currency. The table and the store currency are independent: setting a code does not check it
 * against the table, and currencyFor() gives a usable result for an unknown one.
 */
#include "core/money/Currency.h"

#include <utility>

namespace {

QString s_baseCurrencyCode = QStringLiteral("TRY");

} // namespace

const QList<Currency>& builtInCurrencies()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const QList<Currency> table{
        {QStringLiteral("TRY"), QStringLiteral("₺"), {5, 10, 20, 50, 100, 200}},
        {QStringLiteral("EUR"), QStringLiteral("€"), {5, 10, 20, 50, 100, 200}},
        {QStringLiteral("USD"), QStringLiteral("$"), {1, 5, 10, 20, 50, 100}},
        {QStringLiteral("GBP"), QStringLiteral("£"), {5, 10, 20, 50}},
        {QStringLiteral("CHF"), QStringLiteral("CHF"), {10, 20, 50, 100, 200}},
        {QStringLiteral("RUB"), QStringLiteral("₽"), {50, 100, 500, 1000, 2000, 5000}},
        {QStringLiteral("SAR"), QStringLiteral("SAR"), {5, 10, 50, 100, 500}},
        {QStringLiteral("AED"), QStringLiteral("AED"), {5, 10, 20, 50, 100, 200}},
        {QStringLiteral("AZN"), QStringLiteral("₼"), {1, 5, 10, 20, 50, 100}},
        {QStringLiteral("CAD"), QStringLiteral("C$"), {5, 10, 20, 50, 100}},
        {QStringLiteral("AUD"), QStringLiteral("A$"), {5, 10, 20, 50, 100}},
        {QStringLiteral("JPY"), QStringLiteral("¥"), {1000, 2000, 5000, 10000}},
    };
    return table;
}

Currency currencyFor(const QString& code)
{
    for (const Currency& currency : builtInCurrencies()) {
        if (currency.code() == code)
            return currency;
    }
    // An unlisted code such as "SEK" is shown as its own symbol.
    return Currency(code, code, {5, 10, 20, 50, 100});
}

QString baseCurrencyCode() { return s_baseCurrencyCode; }

void setBaseCurrencyCode(const QString& code) { s_baseCurrencyCode = code; }
