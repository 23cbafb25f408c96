#pragma once

// The branch's foreign-currency settings, read from the replicated "currency." settings.
#include "backoffice/ExchangeRates.h"
#include "core/errors/Result.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace currencySettingKey {
inline constexpr QLatin1String rates("currency.rates");
inline constexpr QLatin1String rateSource("currency.rate_source");
inline constexpr QLatin1String ratesAt("currency.rates_at");
inline constexpr QLatin1String accepted("currency.accepted");
} // namespace currencySettingKey

namespace rateSourceCode {
inline constexpr QLatin1String centralBank("TCMB");
inline constexpr QLatin1String manual("MANUAL");
} // namespace rateSourceCode

struct CurrencySettings
{
    ExchangeRates rates;
    QString rateSource = QString(rateSourceCode::centralBank);
    // When the rates were last written, epoch milliseconds; none before the first fetch.
    std::optional<qint64> ratesAt;
    // Accepted foreign currencies, in stored order.
    QStringList accepted;

    friend bool operator==(const CurrencySettings&, const CurrencySettings&) = default;
};

// From the values of the "currency." keys. Nothing raises: an unreadable value reads as absent.
[[nodiscard]] CurrencySettings parseCurrencySettings(const QHash<QString, QString>& values);

// Whether the scheduled refresh should fetch: the source is the central bank, some currency is
// accepted, and the rates were never fetched or are at least 5 hours old.
[[nodiscard]] bool isRateRefreshDue(const CurrencySettings& settings, qint64 nowMs);
inline constexpr qint64 rateRefreshAgeMs = 5LL * 60 * 60 * 1000;

// The accepted list after a currency chip was toggled: built in the table's order, without the
// store currency, so the stored list is always in table order whatever the order of clicks.
[[nodiscard]] QStringList acceptedAfterToggle(const QStringList& accepted,
                                              const QString& storeCurrency,
                                              const QString& code,
                                              bool selected);
// The rates to store after "Save rates": the current ones, each accepted code replaced by its
// typed rate or removed when the text gives none (no text counts as empty); rates of codes
// not accepted stay.
[[nodiscard]] ExchangeRates manualRates(const ExchangeRates& current,
                                        const QStringList& accepted,
                                        const QHash<QString, QString>& typed);

// A rate field as typed: empty text (the rate is removed) or a usable rate pass; any other text
// is refused, so a typo never silently drops a currency's rate.
[[nodiscard]] std::optional<UserError> checkRateInput(const QString& text);

// A rate as typed: blanks removed; with a "," the comma is the decimal mark and points group
// ("2.500,75"), else the point is the decimal mark. Only a usable rate is returned.
[[nodiscard]] std::optional<double> parseRateInput(const QString& text);
