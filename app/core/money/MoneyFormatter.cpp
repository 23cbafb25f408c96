#include "core/money/MoneyFormatter.h"

#include "core/money/Currency.h"

#include <array>
#include <cmath>

namespace {

double toUnits(Money money) { return static_cast<double>(money.amountMinor()) / 100.0; }

struct CompactScale
{
    double factor;
    const char* turkish;
    const char* english;
};

// Short forms of the locale data: Turkish "B" (bin), "Mn", "Mr", "Tn"; English K, M, B, T.
constexpr std::array<CompactScale, 4> compactScales{{
    {1e12, " Tn", "T"},
    {1e9, " Mr", "B"},
    {1e6, " Mn", "M"},
    {1e3, " B", "K"},
}};

} // namespace

MoneyFormatter MoneyFormatter::forLocale(const QLocale& locale)
{
    return initMoneyFormatter(localeTag(locale));
}

MoneyFormatter MoneyFormatter::forCurrency(const QLocale& locale, const QString& currencyCode)
{
    return initMoneyFormatter(localeTag(locale), currencyFor(currencyCode).symbol());
}

QString MoneyFormatter::formatMoney(Money money) const
{
    // Qt's currency form writes negatives in accounting parentheses; a till shows a refund with
    // the minus sign, as the locale's standard currency pattern does.
    const QString text = m_locale.toCurrencyString(std::abs(toUnits(money)), m_symbol, 2);
    return money.amountMinor() < 0 ? m_locale.negativeSign() + text : text;
}

QString MoneyFormatter::formatAmount(Money money) const { return m_locale.toString(toUnits(money), 'f', 2); }

QString MoneyFormatter::formatMoneyCompact(Money money) const
{
    const double units = toUnits(money);
    const double magnitude = std::abs(units);
    const bool turkish = m_locale.language() == QLocale::Turkish;
    QString number;
    QString suffix;
    for (const CompactScale& scale : compactScales) {
        if (magnitude >= scale.factor) {
            number = m_locale.toString(magnitude / scale.factor, 'f', 1);
            suffix = QString::fromUtf8(turkish ? scale.turkish : scale.english);
            break;
        }
    }
    if (suffix.isEmpty())
        number = m_locale.toString(magnitude, 'f', 0);
    // One fraction digit at most, and none when it is zero ("1K", not "1.0K").
    const QString zeroFraction = m_locale.decimalPoint() + m_locale.zeroDigit();
    if (number.endsWith(zeroFraction))
        number.chop(zeroFraction.size());
    const QString sign = units < 0 ? m_locale.negativeSign() : QString();
    return sign + m_symbol + number + suffix;
}

QString localeTag(const QLocale& locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

MoneyFormatter initMoneyFormatter(const QString& tag, const std::optional<QString>& symbol)
{
    QLocale locale(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')));
    return MoneyFormatter(locale, symbol.value_or(currencyFor(baseCurrencyCode()).symbol()));
}
