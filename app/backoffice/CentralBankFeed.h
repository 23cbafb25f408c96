#pragma once

// The central bank's daily exchange-rate document: where it is, how it is read, and how its
// Turkish-lira values become rates of the store currency. The document comes from outside, so
// its download is bounded in time and size and its numbers are checked before use.
#include "backoffice/ExchangeRates.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

inline constexpr QLatin1String defaultCentralBankHost("https://www.tcmb.gov.tr");
inline constexpr QLatin1String centralBankFeedPath("/kurlar/today.xml");
inline constexpr std::chrono::milliseconds centralBankFeedTimeout{20'000};
// The real document is some 20 KB; anything far bigger is not the feed.
inline constexpr qint64 centralBankFeedMaxBytes = 1024 * 1024;

// The document's address on `host` ("https://www.tcmb.gov.tr"); an empty URL unless the host
// is a plain http or https origin (no path, query, user or fragment).
[[nodiscard]] QUrl centralBankFeedUri(const QString& host);

// Code → Turkish lira per one unit, from each <Currency CurrencyCode="XXX"> element: its
// BanknoteBuying value, else its ForexBuying value, divided by its Unit (1 when missing or
// unusable). Elements with neither value, or a value that is not a usable number, are skipped;
// a later element of a code replaces an earlier one.
[[nodiscard]] QHash<QString, double> parseCentralBankXml(const QString& xml);

// The feed's values as rates of `storeCurrency`, for `codes` in order (the store currency
// skipped, "TRY" always 1 lira), each rounded to 12 decimals. Empty when the feed has no usable
// value for the store currency.
[[nodiscard]] ExchangeRates convertToStoreCurrency(const QHash<QString, double>& feed,
                                                   const QString& storeCurrency,
                                                   const QStringList& codes);

// GET of `url`: the body of a 200 answer. Throws StateError("TCMB HTTP " + status) for another
// status, TimeoutError when the whole answer has not arrived within `timeout`, FormatError
// for a body above `maxBytes`, StateError with the network's text for a failed connection.
[[nodiscard]] QCoro::Task<QByteArray> downloadCentralBankFeed(
    QUrl url,
    std::chrono::milliseconds timeout = centralBankFeedTimeout,
    qint64 maxBytes = centralBankFeedMaxBytes);
