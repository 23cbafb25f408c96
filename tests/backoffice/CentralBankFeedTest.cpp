#include "backoffice/CentralBankFeed.h"

#include "FeedServer.h"
#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/errors/TimeoutError.h"
#include "support/AwaitTask.h"
#include "support/TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString fixture()
{
    QFile file(sourcePath(QStringLiteral("tests/backoffice/fixtures/today.xml")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

const QStringList builtIn{QStringLiteral("TRY"), QStringLiteral("EUR"), QStringLiteral("USD"),
                          QStringLiteral("GBP"), QStringLiteral("CHF"), QStringLiteral("RUB"),
                          QStringLiteral("SAR"), QStringLiteral("AED"), QStringLiteral("AZN"),
                          QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("JPY")};

} // namespace

TEST(CentralBankFeedTest, ReadsBanknoteElseForexValuesPerUnit)
{
    const QHash<QString, double> feed = parseCentralBankXml(fixture());
    EXPECT_DOUBLE_EQ(feed.value(QStringLiteral("USD")), 32.0);
    EXPECT_DOUBLE_EQ(feed.value(QStringLiteral("GBP")), 40.0);  // "40,0000"
    EXPECT_DOUBLE_EQ(feed.value(QStringLiteral("SAR")), 8.5);   // forex only
    EXPECT_DOUBLE_EQ(feed.value(QStringLiteral("JPY")), 0.215); // 21,5 for 100 units
    EXPECT_DOUBLE_EQ(feed.value(QStringLiteral("RUB")), 0.35);  // a banknote value of 0 is none
    EXPECT_FALSE(feed.contains(QStringLiteral("XDR")));         // neither value
    EXPECT_EQ(feed.size(), 7);
}

TEST(CentralBankFeedTest, OddDocumentsGiveWhatTheyHoldAndNothingMore)
{
    struct Case
    {
        const char* what;
        const char* xml;
        QHash<QString, double> expected;
    };
    const Case cases[] = {
        {"a later element of a code replaces an earlier one",
         "<Currency CurrencyCode=\"USD\"><BanknoteBuying>30</BanknoteBuying></Currency>"
         "<Currency CurrencyCode=\"USD\"><BanknoteBuying>31</BanknoteBuying></Currency>",
         {{QStringLiteral("USD"), 31.0}}},
        {"an unusable unit counts as 1",
         "<Currency CurrencyCode=\"EUR\"><Unit>abc</Unit><ForexBuying>35</ForexBuying></Currency>",
         {{QStringLiteral("EUR"), 35.0}}},
        {"negative, infinite and empty numbers are no value",
         "<Currency "
         "CurrencyCode=\"EUR\"><BanknoteBuying>-3</BanknoteBuying><ForexBuying>inf</ForexBuying></Currency>"
         "<Currency CurrencyCode=\"USD\"><BanknoteBuying> </BanknoteBuying></Currency>",
         {}},
        {"an element that never closes ends the reading",
         "<Currency CurrencyCode=\"GBP\"><BanknoteBuying>40</BanknoteBuying></Currency>"
         "<Currency CurrencyCode=\"USD\"><BanknoteBuying>30</BanknoteBuying>",
         {{QStringLiteral("GBP"), 40.0}}},
        {"lower-case codes and other elements are not currencies",
         "<Currency CurrencyCode=\"usd\"><BanknoteBuying>30</BanknoteBuying></Currency>"
         "<CurrencyX CurrencyCode=\"EUR\"><BanknoteBuying>30</BanknoteBuying></CurrencyX>",
         {}},
        {"not XML at all", "{\"USD\": 32}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseCentralBankXml(QString::fromUtf8(c.xml)), c.expected);
    }

    // A hostile document of unclosed tags is read in one pass, not in quadratic time.
    const QString hostile = QStringLiteral("<Currency CurrencyCode=\"USD\" x").repeated(40'000) +
                            QLatin1Char('>') +
                            QStringLiteral("<Currency CurrencyCode=\"EUR\">").repeated(40'000);
    EXPECT_TRUE(parseCentralBankXml(hostile).isEmpty());
}

TEST(CentralBankFeedTest, ConvertsLiraValuesToTheStoreCurrency)
{
    const QHash<QString, double> feed = parseCentralBankXml(fixture());

    const ExchangeRates inLira = convertToStoreCurrency(feed, QStringLiteral("TRY"), builtIn);
    EXPECT_FALSE(inLira.value(QStringLiteral("TRY")).has_value());
    EXPECT_FALSE(inLira.value(QStringLiteral("DKK")).has_value()); // not in the built-in table
    EXPECT_EQ(inLira.value(QStringLiteral("EUR")), 34.5);
    EXPECT_EQ(inLira.value(QStringLiteral("JPY")), 0.215);
    EXPECT_EQ(inLira.entries().first().first, QStringLiteral("EUR")); // table order
    EXPECT_EQ(inLira.size(), 6);

    const ExchangeRates inEuro = convertToStoreCurrency(feed, QStringLiteral("EUR"), builtIn);
    EXPECT_FALSE(inEuro.value(QStringLiteral("EUR")).has_value());
    EXPECT_EQ(inEuro.value(QStringLiteral("TRY")), QString::number(1 / 34.5, 'f', 12).toDouble());
    EXPECT_EQ(inEuro.value(QStringLiteral("USD")), QString::number(32 / 34.5, 'f', 12).toDouble());
    EXPECT_EQ(inEuro.entries().first().first, QStringLiteral("TRY"));

    EXPECT_TRUE(convertToStoreCurrency(feed, QStringLiteral("CHF"), builtIn).isEmpty());
    EXPECT_TRUE(
        convertToStoreCurrency({{QStringLiteral("EUR"), 0.0}}, QStringLiteral("EUR"), builtIn).isEmpty());
}

TEST(CentralBankFeedTest, TheFeedHostMustBeAPlainWebOrigin)
{
    EXPECT_EQ(centralBankFeedUri(defaultCentralBankHost).toString(),
              QStringLiteral("https://www.tcmb.gov.tr/kurlar/today.xml"));
    EXPECT_EQ(centralBankFeedUri(QStringLiteral("http://127.0.0.1:8080/")).toString(),
              QStringLiteral("http://127.0.0.1:8080/kurlar/today.xml"));
    for (const char* host :
         {"ftp://www.tcmb.gov.tr", "file:///etc/passwd", "https://www.tcmb.gov.tr/other",
          "https://user:secret@www.tcmb.gov.tr", "https://www.tcmb.gov.tr?x=1", "", "tcmb"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(centralBankFeedUri(QString::fromLatin1(host)).isEmpty());
    }
}

TEST(CentralBankFeedTest, DownloadsAreBoundedInStatusTimeAndSize)
{
    FeedServer server;
    ASSERT_TRUE(server.isListening());
    const QUrl url = centralBankFeedUri(server.host());

    server.answer(200, fixture().toUtf8());
    EXPECT_EQ(awaitTask(downloadCentralBankFeed(url)), fixture().toUtf8());
    EXPECT_EQ(server.paths(), QStringList{QStringLiteral("/kurlar/today.xml")});

    server.answer(503, "busy");
    try {
        awaitTask(downloadCentralBankFeed(url));
        ADD_FAILURE() << "a 503 was taken";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("TCMB HTTP 503"));
    }

    server.answer(200, QByteArray(5000, 'x'));
    EXPECT_THROW(awaitTask(downloadCentralBankFeed(url, centralBankFeedTimeout, 1000)), FormatError);

    server.stayQuiet();
    EXPECT_THROW(awaitTask(downloadCentralBankFeed(url, std::chrono::milliseconds(200))), TimeoutError);
}
