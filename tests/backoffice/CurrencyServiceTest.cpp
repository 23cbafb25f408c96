#include "backoffice/CurrencyService.h"

#include "BackofficeDbFixture.h"
#include "FeedServer.h"
#include "backoffice/CentralBankFeed.h"
#include "backoffice/ExchangeRateScheduler.h"
#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "data/LiveQuery.h"
#include "data/tables/BranchesTable.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QObject>

#include <cmath>
#include <limits>

namespace {

QByteArray currencyFixture()
{
    QFile file(sourcePath(QStringLiteral("tests/backoffice/fixtures/today.xml")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

constexpr qint64 hour = 60 * 60 * 1000;

class CurrencyServiceTest : public BackofficeDbFixture
{
protected:
    void SetUp() override
    {
        BackofficeDbFixture::SetUp();
        ASSERT_TRUE(m_server.isListening());
        m_service = std::make_unique<CurrencyService>(*m_database, *m_writer,
                                                      centralBankFeedUri(m_server.host()), m_clock);
        BranchesCompanion branch;
        branch.name = QStringLiteral("Merkez");
        awaitTask(m_writer->recordUpsert(m_database->branches(), branch, branchId));
    }

    void setStoreCurrency(const QString& code)
    {
        BranchesCompanion branch;
        branch.currency = code;
        awaitTask(m_writer->recordUpsert(m_database->branches(), branch, branchId));
    }

    CurrencySettings settings() { return awaitTask(m_service->loadCurrencySettings()); }

    // Runs the fetch and returns the text of the error it failed with (empty when it did not).
    QString fetchError()
    {
        try {
            awaitTask(m_service->fetchCentralBankRates());
        } catch (const StateError& error) {
            return error.message();
        } catch (const FormatError& error) {
            return error.message();
        }
        return {};
    }

    FeedServer m_server;
    std::unique_ptr<CurrencyService> m_service;
};

} // namespace

TEST(CurrencySettingsTest, StoredTextsReadLenientlyIntoUsableValues)
{
    struct Case
    {
        const char* what;
        QHash<QString, QString> values;
        CurrencySettings expected;
    };
    ExchangeRates euro;
    euro.insert(QStringLiteral("EUR"), 34.5);
    const Case cases[] = {
        {"nothing stored", {}, CurrencySettings{}},
        {"empty object and a non-numeric time",
         {{QStringLiteral("currency.rates"), QStringLiteral("{}")},
          {QStringLiteral("currency.rates_at"), QStringLiteral("abc")}},
         CurrencySettings{}},
        {"text that is not JSON",
         {{QStringLiteral("currency.rates"), QStringLiteral("{EUR: 3")}},
         CurrencySettings{}},
        {"zero, negative, absurd and non-numeric rates are no rates",
         {{QStringLiteral("currency.rates"),
           QStringLiteral(R"({"USD":0,"GBP":-2,"JPY":1e300,"CHF":"1.2","EUR":34.5})")}},
         CurrencySettings{euro, QStringLiteral("TCMB"), std::nullopt, {}}},
        {"blanks and empty pieces in the accepted list; any source but MANUAL is TCMB",
         {{QStringLiteral("currency.accepted"), QStringLiteral(" EUR,,USD ")},
          {QStringLiteral("currency.rate_source"), QStringLiteral("manual")},
          {QStringLiteral("currency.rates_at"), QStringLiteral("1700000000000")}},
         CurrencySettings{
             {}, QStringLiteral("TCMB"), 1'700'000'000'000, {QStringLiteral("EUR"), QStringLiteral("USD")}}},
        {"manual source",
         {{QStringLiteral("currency.rate_source"), QStringLiteral("MANUAL")}},
         CurrencySettings{{}, QStringLiteral("MANUAL"), std::nullopt, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseCurrencySettings(c.values), c.expected);
    }
}

TEST(CurrencySettingsTest, RefreshIsDueAfterFiveHoursForTheCentralBankWithAcceptedCurrencies)
{
    const qint64 now = 1'700'000'000'000;
    const QStringList accepted{QStringLiteral("EUR")};
    struct Case
    {
        const char* what;
        CurrencySettings settings;
        bool due;
    };
    const Case cases[] = {
        {"never fetched", {{}, QStringLiteral("TCMB"), std::nullopt, accepted}, true},
        {"4 h 59 min ago", {{}, QStringLiteral("TCMB"), now - 5 * hour + 60'000, accepted}, false},
        {"exactly 5 h ago", {{}, QStringLiteral("TCMB"), now - 5 * hour, accepted}, true},
        {"a damaged stamp far in the past",
         {{}, QStringLiteral("TCMB"), std::numeric_limits<qint64>::min(), accepted},
         true},
        {"manual rates", {{}, QStringLiteral("MANUAL"), std::nullopt, accepted}, false},
        {"nothing accepted", {{}, QStringLiteral("TCMB"), std::nullopt, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isRateRefreshDue(c.settings, now), c.due);
    }
}

TEST(CurrencySettingsTest, TypedRatesReadBothDecimalMarks)
{
    struct Case
    {
        const char* text;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"36,5", 36.5},          {"36.5", 36.5},        {"2.500,75", 2500.75}, {" 1 000,5 ", 1000.5},
        {"0", std::nullopt},     {"-2", std::nullopt},  {"", std::nullopt},    {"abc", std::nullopt},
        {"1e400", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"9999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRateInput(QString::fromUtf8(c.text)), c.rate);
    }
}

TEST_F(CurrencyServiceTest, FetchedRatesAreConvertedToAStoreCurrencyOtherThanLira)
{
    setStoreCurrency(QStringLiteral("EUR"));
    m_server.answer(200, currencyFixture());
    const CurrencySettings fetched = awaitTask(m_service->fetchCentralBankRates());

    EXPECT_EQ(fetched.ratesAt, m_clock->nowMs());
    EXPECT_EQ(fetched.rates.value(QStringLiteral("TRY")), QString::number(1 / 34.5, 'f', 12).toDouble());
    EXPECT_EQ(fetched.rates.value(QStringLiteral("JPY")), QString::number(0.215 / 34.5, 'f', 12).toDouble());
    EXPECT_FALSE(fetched.rates.value(QStringLiteral("EUR")).has_value());
    EXPECT_EQ(fetched, settings());
    EXPECT_EQ(m_server.paths(), QStringList{QStringLiteral("/kurlar/today.xml")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'settings'")), 2);
}

TEST_F(CurrencyServiceTest, AFailedFetchSaysWhyAndKeepsTheStoredRates)
{
    ExchangeRates old;
    old.insert(QStringLiteral("EUR"), 30.0);
    awaitTask(m_service->saveRates(old));
    const CurrencySettings before = settings();
    const qint64 outbox = outboxRows();

    m_server.answer(404, "not here");
    EXPECT_EQ(fetchError(), QStringLiteral("TCMB HTTP 404"));
    m_server.answer(200, "<Tarih_Date></Tarih_Date>");
    EXPECT_EQ(fetchError(), QStringLiteral("TCMB yanıtında kur yok"));
    setStoreCurrency(QStringLiteral("CHF"));
    m_server.answer(200, currencyFixture());
    EXPECT_EQ(fetchError(), QStringLiteral("TCMB CHF kuru yayınlamıyor"));

    EXPECT_EQ(settings(), before);
    EXPECT_EQ(outboxRows(), outbox + 1); // the store-currency change only

    CurrencyService nowhere(*m_database, *m_writer, centralBankFeedUri(QStringLiteral("ftp://x")), m_clock);
    EXPECT_THROW(awaitTask(nowhere.fetchCentralBankRates()), StateError);
}

TEST_F(CurrencyServiceTest, ChangingTheStoreCurrencyDropsItFromAcceptedAndClearsTheRates)
{
    awaitTask(m_service->setAcceptedCurrencies({QStringLiteral("EUR"), QStringLiteral("USD")}));
    awaitTask(m_service->setRateSource(QStringLiteral("MANUAL")));
    ExchangeRates rates;
    rates.insert(QStringLiteral("EUR"), 34.5);
    rates.insert(QStringLiteral("USD"), 32.0);
    awaitTask(m_service->saveRates(rates));

    QObject receiver;
    QString store;
    CurrencySettings live;
    m_service->watchStoreCurrency(&receiver, [&](const QString& code) { store = code; });
    m_service->watchSettings(&receiver, [&](const CurrencySettings& value) { live = value; });
    ASSERT_TRUE(waitUntil([&] { return store == QStringLiteral("TRY") && live.rates.size() == 2; }));

    awaitTask(m_service->changeStoreCurrency(QStringLiteral("EUR")));
    ASSERT_TRUE(waitUntil([&] { return store == QStringLiteral("EUR") && live.rates.isEmpty(); }));
    EXPECT_EQ(live.accepted, QStringList{QStringLiteral("USD")});
    EXPECT_FALSE(live.ratesAt.has_value());
    EXPECT_EQ(live.rateSource, QStringLiteral("MANUAL"));
    EXPECT_EQ(awaitTask(m_service->storeCurrency()), QStringLiteral("EUR"));
}

TEST_F(CurrencyServiceTest, TheScheduledJobFetchesOnlyWhenDue)
{
    m_server.answer(200, currencyFixture());
    EXPECT_FALSE(awaitTask(m_service->refreshRatesIfDue())); // nothing accepted
    awaitTask(m_service->setAcceptedCurrencies({QStringLiteral("EUR")}));
    EXPECT_TRUE(awaitTask(m_service->refreshRatesIfDue()));
    EXPECT_EQ(m_server.paths().size(), 1);

    m_clock->advance(5 * hour - 1);
    EXPECT_FALSE(awaitTask(m_service->refreshRatesIfDue()));
    EXPECT_EQ(m_server.paths().size(), 1);

    // Due, but the bank fails: logged, not raised, and the old rates stay.
    m_clock->advance(1);
    m_server.answer(500, "down");
    const CurrencySettings before = settings();
    EXPECT_FALSE(awaitTask(m_service->refreshRatesIfDue()));
    EXPECT_EQ(m_server.paths().size(), 2);
    EXPECT_EQ(settings(), before);
}

TEST_F(CurrencyServiceTest, TheSchedulerChecksFirstAfterItsDelayThenOnEveryTick)
{
    EXPECT_FALSE(ExchangeRateScheduler::runsOn(DeviceMode::waiter));
    EXPECT_TRUE(ExchangeRateScheduler::runsOn(DeviceMode::terminal));
    EXPECT_TRUE(ExchangeRateScheduler::runsOn(std::nullopt));

    m_server.answer(200, currencyFixture());
    awaitTask(m_service->setAcceptedCurrencies({QStringLiteral("USD")}));
    QList<bool> checks;
    {
        ExchangeRateScheduler scheduler(*m_service, std::chrono::milliseconds(0),
                                        std::chrono::milliseconds(20));
        QObject::connect(&scheduler, &ExchangeRateScheduler::checked,
                         [&checks](bool fetched) { checks.append(fetched); });
        ASSERT_TRUE(waitUntil([&] { return checks.size() >= 3; }));
    }
    EXPECT_TRUE(checks.first());
    EXPECT_FALSE(checks.last()); // fetched already, not due again
    EXPECT_EQ(m_server.paths().size(), 1);
    EXPECT_TRUE(settings().rates.value(QStringLiteral("USD")).has_value());
}
