/*
 * Reads and writes a branch's currency settings in the database and fills them with rates
 * downloaded from the central bank. The live watches and the one-off loads share readSettings and
 * readStoreCurrency, so both give the same answer for the same rows. Writes that touch settings
 * alone become key and value pairs for writeSettings, which stores them in one transaction. A
 * scheduled refresh runs down the whole chain: load the settings, check the age of the rates,
 * download, parse, convert to the store currency, save, then read back.
 */
#include "backoffice/CurrencyService.h"

#include "backoffice/CentralBankFeed.h"
#include "core/errors/FormatError.h"
#include "core/errors/InvalidArgument.h"
#include "core/errors/StateError.h"
#include "core/logging/FileLogger.h"
#include "core/money/Currency.h"
#include "data/AppDatabase.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/SettingsTable.h"
#include "sync/SettingsStore.h"
#include "sync/SyncWriteContext.h"

#include <utility>

namespace {

const QString liraCode = QStringLiteral("TRY");

CurrencySettings readSettings(Connection& connection, const AppDatabase& database)
{
    QHash<QString, QString> values;
    // Rows marked deleted are left out, so a deleted setting reads like one never written and gets
    // its default from parseCurrencySettings.
    const auto rows =
        connection.select(database.settings(), u"WHERE key LIKE 'currency.%' AND deleted_at IS NULL");
    for (const Setting& row : rows)
        values.insert(row.key, row.value);
    return parseCurrencySettings(values);
}

QString readStoreCurrency(Connection& connection, const AppDatabase& database, const QString& branchId)
{
    const std::optional<Branch> branch =
        connection.selectOne(database.branches(), u"WHERE id = ?", {branchId});
    return branch ? branch->currency : liraCode;
}

QStringList builtInCodes()
{
    QStringList codes;
    for (const Currency& currency : builtInCurrencies())
        codes.append(currency.code());
    return codes;
}

} // namespace

CurrencyService::CurrencyService(AppDatabase& database,
                                 SyncWriteContext& writer,
                                 QUrl feedUrl,
                                 std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_writer(writer)
    , m_feedUrl(std::move(feedUrl))
    , m_clock(std::move(clock))
{
}

LiveQuery* CurrencyService::watchSettings(QObject* receiver,
                                          std::function<void(const CurrencySettings&)> onResult)
{
    const AppDatabase& db = m_database;
    // The query holds a reference to the database, not to this service, so the database must
    // outlive the watch.
    return m_database.watch(
        {db.settings()}, [&db](Connection& connection) { return readSettings(connection, db); }, receiver,
        std::move(onResult));
}

LiveQuery* CurrencyService::watchStoreCurrency(QObject* receiver,
                                               std::function<void(const QString&)> onResult)
{
    const AppDatabase& db = m_database;
    // The branch id is copied when the watch is set up, so the query keeps following that same
    // branch for as long as it runs.
    return m_database.watch(
        {db.branches()},
        [&db, branchId = m_writer.branchId()](Connection& connection) {
            return readStoreCurrency(connection, db, branchId);
        },
        receiver, std::move(onResult));
}

QCoro::Task<CurrencySettings> CurrencyService::loadCurrencySettings()
{
    const AppDatabase& db = m_database;
    return m_database.run([&db](Connection& connection) { return readSettings(connection, db); });
}

QCoro::Task<QString> CurrencyService::storeCurrency()
{
    const AppDatabase& db = m_database;
    return m_database.run([&db, branchId = m_writer.branchId()](Connection& connection) {
        return readStoreCurrency(connection, db, branchId);
    });
}

QCoro::Task<void> CurrencyService::writeSettings(QList<std::pair<QString, QString>> values)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The pairs are captured by value because the task may run after this function has returned
    // and its parameter is gone.
    return m_database.transaction([&db, &writer, values](Connection& connection) {
        for (const auto& [key, value] : values)
            SettingsStore::writeSetting(connection, db, writer, key, value);
    });
}

QCoro::Task<void> CurrencyService::saveRates(ExchangeRates rates)
{
    // Rates and their time go in together: if the rates were stored alone, isRateRefreshDue would
    // judge them by the old stamp.
    QList<std::pair<QString, QString>> values;
    values.append({currencySettingKey::rates, QString::fromUtf8(rates.toJson())});
    values.append({currencySettingKey::ratesAt, QString::number(m_clock->nowMs())});
    return writeSettings(std::move(values));
}

QCoro::Task<void> CurrencyService::setRateSource(QString source)
{
    // Anything other than exactly "MANUAL" is stored as "TCMB", so an unknown source becomes the
    // central bank instead of being kept or refused.
    const QString stored = source == rateSourceCode::manual ? QString(rateSourceCode::manual)
                                                            : QString(rateSourceCode::centralBank);
    QList<std::pair<QString, QString>> values;
    values.append({currencySettingKey::rateSource, stored});
    return writeSettings(std::move(values));
}

QCoro::Task<void> CurrencyService::setAcceptedCurrencies(QStringList codes)
{
    QList<std::pair<QString, QString>> values;
    // The codes are stored as given in one text, such as "USD,EUR", which parseCurrencySettings
    // splits again; an empty list becomes empty text.
    values.append({currencySettingKey::accepted, codes.join(QLatin1Char(','))});
    return writeSettings(std::move(values));
}

QCoro::Task<void> CurrencyService::changeStoreCurrency(QString code)
{
    // This function is not a coroutine, so an unknown code throws at the call itself, before there
    // is a task to await.
    if (!builtInCodes().contains(code))
        throw InvalidArgument(QStringLiteral("code"), QStringLiteral("Bilinmeyen para birimi"), code);
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.transaction([&db, &writer, code](Connection& connection) {
        BranchesCompanion branch;
        branch.currency = code;
        writer.recordUpsert(connection, db.branches(), branch, writer.branchId());
        // The list is read inside the transaction, so the edit starts from what is stored at that
        // moment. With "USD,EUR" accepted and EUR becoming the store currency, "USD" is written
        // back.
        QStringList accepted = readSettings(connection, db).accepted;
        accepted.removeAll(code);
        SettingsStore::writeSetting(connection, db, writer, currencySettingKey::accepted,
                                    accepted.join(QLatin1Char(',')));
        // "{}" reads back as no rates, and the empty time does not parse and reads as no time. The
        // next scheduled check therefore finds a refresh due, provided the source is the central
        // bank and some currency is still accepted.
        SettingsStore::writeSetting(connection, db, writer, currencySettingKey::rates, QStringLiteral("{}"));
        SettingsStore::writeSetting(connection, db, writer, currencySettingKey::ratesAt, QString());
    });
}

QCoro::Task<CurrencySettings> CurrencyService::fetchCentralBankRates()
{
    if (m_feedUrl.isEmpty() || !m_feedUrl.isValid())
        throw StateError(QStringLiteral("TCMB adresi geçersiz"));
    const QByteArray body = co_await downloadCentralBankFeed(m_feedUrl);
    const QHash<QString, double> feed = parseCentralBankXml(QString::fromUtf8(body));
    if (feed.isEmpty())
        throw FormatError(QStringLiteral("TCMB yanıtında kur yok"));
    // Read after the download, so if the store currency changed while the document was on its way,
    // the new one is used.
    const QString store = co_await storeCurrency();
    // Rates are kept for the built-in currencies the feed covers, not just the accepted ones, so
    // accepting another of them later does not have to wait for a download.
    const ExchangeRates rates = convertToStoreCurrency(feed, store, builtInCodes());
    if (rates.isEmpty())
        throw StateError(QStringLiteral("TCMB ") + store + QStringLiteral(" kuru yayınlamıyor"));
    co_await saveRates(rates);
    // Reading back returns the settings as stored, with the time saveRates stamped and any other
    // setting changed during the download.
    co_return co_await loadCurrencySettings();
}

QCoro::Task<bool> CurrencyService::refreshRatesIfDue()
{
    // The try spans the loading as well as the fetch, so a database error is logged just like a
    // network one. A caller can't tell "not due" from "failed" by the result: both give false.
    try {
        const CurrencySettings settings = co_await loadCurrencySettings();
        if (!isRateRefreshDue(settings, m_clock->nowMs()))
            co_return false;
        co_await fetchCentralBankRates();
        co_return true;
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("Döviz kurları TCMB'den alınamadı"), QString::fromUtf8(error.what()));
    }
    co_return false;
}
