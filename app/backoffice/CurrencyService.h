#pragma once

// The branch's store currency (a column of its branch row) and its foreign-currency settings
// (replicated "currency." settings): read live, written through the write path, and the
// central bank's rates fetched into them.
#include "backoffice/CurrencySettings.h"
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

class CurrencyService
{
public:
    // `feedUrl`: the central bank's document (centralBankFeedUri); an empty URL makes every
    // fetch fail with a clear error.
    CurrencyService(AppDatabase& database,
                    SyncWriteContext& writer,
                    QUrl feedUrl,
                    std::shared_ptr<const Clock> clock);

    // Calls `onResult` at once and after every change of the settings, from any device.
    LiveQuery* watchSettings(QObject* receiver, std::function<void(const CurrencySettings&)> onResult);
    // The store currency of this device's branch row (deleted or not), "TRY" without one.
    LiveQuery* watchStoreCurrency(QObject* receiver, std::function<void(const QString&)> onResult);
    [[nodiscard]] QCoro::Task<CurrencySettings> loadCurrencySettings();
    [[nodiscard]] QCoro::Task<QString> storeCurrency();

    // The rates, stamped with now, in one transaction.
    QCoro::Task<void> saveRates(ExchangeRates rates);
    QCoro::Task<void> setRateSource(QString source);
    QCoro::Task<void> setAcceptedCurrencies(QStringList codes);
    // The branch row's currency, the accepted list without the new code, and rates and their
    // time cleared, in one transaction: stored amounts are not converted, so old rates would
    // be wrong.
    QCoro::Task<void> changeStoreCurrency(QString code);

    // Downloads the central bank's document, converts its values for every built-in currency
    // to the store currency and stores them with now. Nothing is written when it fails:
    // StateError "TCMB HTTP <status>", TimeoutError after 20 s, FormatError "TCMB yanıtında kur
    // yok" when no rate was read, StateError "TCMB <code> kuru yayınlamıyor" when the store
    // currency is not published, and the download's own errors.
    QCoro::Task<CurrencySettings> fetchCentralBankRates();
    // The scheduler's job: fetches when isRateRefreshDue; a failure is logged and gives false.
    QCoro::Task<bool> refreshRatesIfDue();

    [[nodiscard]] const QUrl& feedUrl() const { return m_feedUrl; }

private:
    QCoro::Task<void> writeSettings(QList<std::pair<QString, QString>> values);

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    QUrl m_feedUrl;
    std::shared_ptr<const Clock> m_clock;
};
