/*
 * Turns stored setting texts and typed rate fields into checked values, and decides when a refresh
 * is due. parseCurrencySettings starts from the struct's defaults and overwrites only what it can
 * read. checkRateInput and manualRates both rely on parseRateInput, so the check and the save
 * agree on what counts as a rate.
 */
#include "backoffice/CurrencySettings.h"

#include "backoffice/BackofficeRefusal.h"
#include "core/money/Currency.h"

CurrencySettings parseCurrencySettings(const QHash<QString, QString>& values)
{
    CurrencySettings settings;
    const QString rates = values.value(currencySettingKey::rates);
    if (!rates.isEmpty())
        settings.rates = ExchangeRates::fromJson(rates);
    if (values.value(currencySettingKey::rateSource) == rateSourceCode::manual)
        settings.rateSource = rateSourceCode::manual;
    // Missing or empty text does not convert and leaves ratesAt unset, which isRateRefreshDue
    // treats as never fetched.
    bool ok = false;
    const qint64 ratesAt = values.value(currencySettingKey::ratesAt).toLongLong(&ok);
    if (ok)
        settings.ratesAt = ratesAt;
    // Splitting an empty text still gives one empty piece, as do stray commas; these are dropped
    // below, so "USD, ,EUR" gives USD and EUR.
    const QStringList pieces = values.value(currencySettingKey::accepted).split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        const QString code = piece.trimmed();
        if (!code.isEmpty())
            settings.accepted.append(code);
    }
    return settings;
}

bool isRateRefreshDue(const CurrencySettings& settings, qint64 nowMs)
{
    if (settings.rateSource != rateSourceCode::centralBank || settings.accepted.isEmpty())
        return false;
    // Compared this way round, a damaged stamp far in the past cannot overflow.
    return !settings.ratesAt || *settings.ratesAt <= nowMs - rateRefreshAgeMs;
}

std::optional<double> parseRateInput(const QString& text)
{
    QString compact;
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    if (compact.isEmpty())
        return std::nullopt;
    if (compact.contains(QLatin1Char(','))) {
        compact.remove(QLatin1Char('.'));
        compact.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double rate = compact.toDouble(&ok);
    if (!ok || !ExchangeRates::isUsable(rate))
        return std::nullopt;
    return rate;
}

std::optional<UserError> checkRateInput(const QString& text)
{
    if (text.trimmed().isEmpty() || parseRateInput(text))
        return std::nullopt;
    return refusal(BackofficeRefusal::rateInvalid,
                   QStringLiteral("Geçerli bir kur girin (0'dan büyük, en çok 1.000.000)"),
                   QStringLiteral("Enter a valid rate (above 0, at most 1,000,000)"));
}

QStringList acceptedAfterToggle(const QStringList& accepted,
                                const QString& storeCurrency,
                                const QString& code,
                                bool selected)
{
    QStringList out;
    for (const Currency& currency : builtInCurrencies()) {
        const QString& each = currency.code();
        if (each == storeCurrency)
            continue;
        // The toggled code follows the selected flag and the others keep their state. Walking the
        // built-in table also drops accepted codes that are not in it.
        if (each == code ? selected : accepted.contains(each))
            out.append(each);
    }
    return out;
}

ExchangeRates manualRates(const ExchangeRates& current,
                          const QStringList& accepted,
                          const QHash<QString, QString>& typed)
{
    ExchangeRates rates = current;
    for (const QString& code : accepted) {
        // A code missing from the typed texts gives empty text, so its rate is removed just like
        // that of a cleared field.
        const std::optional<double> rate = parseRateInput(typed.value(code));
        if (rate)
            rates.insert(code, *rate);
        else
            rates.remove(code);
    }
    return rates;
}
