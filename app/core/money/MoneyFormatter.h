#pragma once

#include "core/money/Money.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

// Shows Money in one UI locale: as a currency amount, as a plain two-decimal number, or compact
// for chart axes. Grouping and decimal marks come from the locale, the symbol from the currency.
class MoneyFormatter
{
public:
    // The symbol of baseCurrencyCode() at this moment.
    [[nodiscard]] static MoneyFormatter forLocale(const QLocale& locale);
    // For amounts in a foreign currency.
    [[nodiscard]] static MoneyFormatter forCurrency(const QLocale& locale, const QString& currencyCode);

    [[nodiscard]] const QLocale& locale() const { return m_locale; }
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    // The locale's decimal mark, which amounts are shown and typed with: "," / ".".
    [[nodiscard]] QChar decimalMark() const { return m_locale.decimalPoint().at(0); }

    // "₺1.234,50" (Turkish), "₺1,234.50" (English); negative amounts lead with the minus sign.
    [[nodiscard]] QString formatMoney(Money money) const;
    // "1.234,50" / "1,234.50".
    [[nodiscard]] QString formatAmount(Money money) const;
    // "₺1,2 B" / "₺1.2K": thousands, millions, billions and trillions in the locale's short words.
    [[nodiscard]] QString formatMoneyCompact(Money money) const;

private:
    friend MoneyFormatter initMoneyFormatter(const QString& tag, const std::optional<QString>& symbol);

    MoneyFormatter(QLocale locale, QString symbol)
        : m_locale(std::move(locale))
        , m_symbol(std::move(symbol))
    {
    }

    QLocale m_locale;
    QString m_symbol;
};

// "tr-TR", "en-US": language and country of the locale joined with "-".
[[nodiscard]] QString localeTag(const QLocale& locale);

// The formatter of a locale tag; without a symbol, that of currencyFor(baseCurrencyCode()).
[[nodiscard]] MoneyFormatter initMoneyFormatter(const QString& tag,
                                                const std::optional<QString>& symbol = {});

[[nodiscard]] inline QString formatMoney(const MoneyFormatter& formatter, Money money)
{
    return formatter.formatMoney(money);
}
[[nodiscard]] inline QString formatAmount(const MoneyFormatter& formatter, Money money)
{
    return formatter.formatAmount(money);
}
[[nodiscard]] inline QString formatMoneyCompact(const MoneyFormatter& formatter, Money money)
{
    return formatter.formatMoneyCompact(money);
}
