/*
 * Tests the currency screen with a real CurrencyService whose rate feed is a local server
 * answering with a fixture file. Clicks and typed rates go through the widgets, the service stores
 * the outcome in the scope's database, and the tests compare both the visible text and the stored
 * settings. The server's answer is set before each fetch that needs a new one, so success and
 * failure can be played in turn. Changing the store currency affects the accepted list and the
 * rates together.
 */
#include "backoffice/ui/CurrencyScreen.h"

#include "../FeedServer.h"
#include "backoffice/CentralBankFeed.h"
#include "backoffice/CurrencyService.h"
#include "core/time/SystemClock.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/TestPaths.h"
#include "support/UiTestWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class CurrencyScreenTest : public ::testing::Test
{
protected:
    CurrencyScreenTest()
    {
        QFile feed(sourcePath(QStringLiteral("tests/backoffice/fixtures/today.xml")));
        EXPECT_TRUE(feed.open(QIODevice::ReadOnly));
        // Later fetches get this answer until a test sets another one.
        m_server.answer(200, feed.readAll());
        // Uses the scope's own database and write context, so the service and the rest of the
        // scope work on the same data; only the feed address is redirected.
        m_service = std::make_shared<CurrencyService>(
            m_scope.database(), m_scope.container().read(writeContextProvider),
            centralBankFeedUri(m_server.host()), SystemClock::shared());
        // Must come before the screen is built below, because the screen receives whatever service
        // the container returns at that moment.
        m_scope.container().overrideWith(currencyServiceProvider, m_service);
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(new CurrencyScreen(m_scope.container().read(currencyServiceProvider), &m_window));
        EXPECT_TRUE(
            waitUntil([&] { return findVisible(&m_window, QStringLiteral("store-currency")) != nullptr; }));
    }

    // Loads the settings through the service, so tests see what was stored and not what the screen
    // displays.
    CurrencySettings settings() { return awaitTask(m_service->loadCurrencySettings()); }
    QString notice()
    {
        return SnackBar::current(&m_window) ? SnackBar::current(&m_window)->message() : QString();
    }
    // The inputs may be prefilled, so the old text is selected and erased first. An empty text
    // therefore leaves the field blank, which one test uses to remove a rate.
    void typeRate(const QString& code, const QString& text)
    {
        auto* input = findVisible<QLineEdit>(&m_window, QStringLiteral("rate-input-") + code);
        ASSERT_TRUE(input) << code.toStdString();
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the signal is sent by hand. Items are matched by the currency code in their data, not by
    // their label.
    void pickStoreCurrency(const QString& code)
    {
        auto* box = findVisible<QComboBox>(&m_window, QStringLiteral("store-currency"));
        const int index = box->findData(code);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    SeededScope m_scope;
    FeedServer m_server;
    std::shared_ptr<CurrencyService> m_service;
    // Declared last so that the screen is destroyed before the service, the server and the scope.
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(CurrencyScreenTest, AcceptedCurrenciesAreStoredInTableOrderAndUpdateNowFetchesTheirRates)
{
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("rates-empty")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("accept-TRY"))); // the store currency is no choice
    // USD is accepted before EUR on purpose: the stored list must come out as EUR, USD, whatever
    // the order of the clicks.
    clickKey(&m_window, QStringLiteral("accept-USD"));
    // The rate row shows that the first choice has been taken in before the second one is clicked.
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("rate-USD")) != nullptr; }));
    clickKey(&m_window, QStringLiteral("accept-EUR"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("rate-EUR")) != nullptr; }));
    EXPECT_EQ(settings().accepted, (QStringList{QStringLiteral("EUR"), QStringLiteral("USD")}));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("rate-value-EUR")), QStringLiteral("No rate"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("rates-fetched")),
              QStringLiteral("Rates not fetched yet"));

    // Fails the first fetch, to check that the status reaches the notice and that the button can
    // be used again.
    m_server.answer(500, {});
    clickKey(&m_window, QStringLiteral("rates-refresh"));
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Could not fetch rates: TCMB HTTP 500"));
    EXPECT_TRUE(findVisible<QPushButton>(&m_window, QStringLiteral("rates-refresh"))->isEnabled());

    QFile feed(sourcePath(QStringLiteral("tests/backoffice/fixtures/today.xml")));
    ASSERT_TRUE(feed.open(QIODevice::ReadOnly));
    m_server.answer(200, feed.readAll());
    clickKey(&m_window, QStringLiteral("rates-refresh"));
    // Checked directly after the click, before the event loop can deliver the answer, so the fetch
    // is still running.
    EXPECT_FALSE(
        findVisible<QPushButton>(&m_window, QStringLiteral("rates-refresh"))->isEnabled()); // no second press
    // Waits for this exact text, since the failure notice may still be on display.
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Rates updated"); }));
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("rate-value-EUR")) == QStringLiteral("34.5000 ₺");
    }));
    EXPECT_TRUE(
        visibleText(&m_window, QStringLiteral("rates-fetched")).startsWith(QStringLiteral("Last updated: ")));
}

TEST_F(CurrencyScreenTest, ManualRatesArePrefilledAndAMistypedRateIsRefusedRatherThanDropped)
{
    awaitTask(m_service->setAcceptedCurrencies({QStringLiteral("EUR"), QStringLiteral("USD")}));
    ExchangeRates rates;
    rates.insert(QStringLiteral("EUR"), 36.5);
    // A value above 1,000 shows that the prefilled text has no thousands separator, which could be
    // misread when the field is saved again.
    rates.insert(QStringLiteral("USD"), 1234.5);
    awaitTask(m_service->saveRates(rates));
    // The input fields appear only after the source is switched to manual.
    clickKey(&m_window, QStringLiteral("rate-source-MANUAL"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("rate-input-EUR")) != nullptr; }));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("rate-input-EUR"))->text(),
              QStringLiteral("36.5000"));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("rate-input-USD"))->text(),
              QStringLiteral("1234.5000"));

    // Zero is not a usable rate. The error belongs to the EUR field, and the stored 36.5 must
    // survive the refused save.
    typeRate(QStringLiteral("EUR"), QStringLiteral("0"));
    clickKey(&m_window, QStringLiteral("rates-save"));
    ASSERT_TRUE(
        waitUntil([&] { return !visibleText(&m_window, QStringLiteral("rate-input-EUR-error")).isEmpty(); }));
    EXPECT_EQ(settings().rates.value(QStringLiteral("EUR")), 36.5);

    // A comma is accepted as the decimal separator, so 40,25 is stored as 40.25.
    typeRate(QStringLiteral("EUR"), QStringLiteral("40,25"));
    // Blank differs from mistyped: it is accepted and leaves USD without a rate.
    typeRate(QStringLiteral("USD"), QString());
    clickKey(&m_window, QStringLiteral("rates-save"));
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Rates saved"); }));
    const CurrencySettings saved = settings();
    EXPECT_EQ(saved.rates.value(QStringLiteral("EUR")), 40.25);
    EXPECT_FALSE(saved.rates.value(QStringLiteral("USD")));
    EXPECT_EQ(saved.rateSource, QStringLiteral("MANUAL"));
}

TEST_F(CurrencyScreenTest, ChangingTheStoreCurrencyAsksFirstAndThenResetsRatesAndAcceptedList)
{
    awaitTask(m_service->setAcceptedCurrencies({QStringLiteral("EUR"), QStringLiteral("USD")}));
    // Fetches through the service and not the button; the screen must still show the new rates, as
    // the wait below checks.
    awaitTask(m_service->fetchCentralBankRates());
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(&m_window, QStringLiteral("rate-value-USD")) == QStringLiteral("32.0000 ₺");
    }));

    pickStoreCurrency(QStringLiteral("USD"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("storeCurrencyDialog")) != nullptr; }));
    // Closing the dialog counts as a refusal.
    clickKey(&m_window, QStringLiteral("appDialogClose"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("storeCurrencyDialog")) == nullptr; }));
    // The box had already moved to USD when the dialog opened, so the screen has to set it back to
    // the stored currency.
    EXPECT_EQ(findVisible<QComboBox>(&m_window, QStringLiteral("store-currency"))->currentData().toString(),
              QStringLiteral("TRY"));
    EXPECT_EQ(awaitTask(m_service->storeCurrency()), QStringLiteral("TRY"));

    pickStoreCurrency(QStringLiteral("EUR"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("storeCurrencyDialog")) != nullptr; }));
    // Only the first ten characters are compared, exactly the length of "TRY → EUR.", so the
    // explanation after them may vary.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("storeCurrencyChange")).left(10),
              QStringLiteral("TRY → EUR."));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Saved"); }));
    // The roles swap: TRY can now be accepted, while EUR, as the store currency, leaves both the
    // choices and the rate list.
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("accept-TRY")) != nullptr; }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("accept-EUR")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("rate-EUR")));
    // The old rate gave the price of a dollar in TRY and means nothing against EUR, so it is
    // dropped along with the fetch time.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("rate-value-USD")), QStringLiteral("No rate"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("rates-fetched")),
              QStringLiteral("Rates not fetched yet"));
    // USD stays accepted; only the new store currency is taken off the list.
    EXPECT_EQ(settings().accepted, QStringList{QStringLiteral("USD")});
}
