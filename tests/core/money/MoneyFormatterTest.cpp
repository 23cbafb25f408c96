/*
 * Checks the currency table and the text of money amounts in Turkish and English. Amounts are
 * given in minor units and formatted in three ways: with symbol, without symbol, and compact. A
 * formatter keeps the symbol it was created with, while the store currency is process-wide state,
 * so the test that changes it holds a guard that puts the old code back.
 */
#include "core/money/MoneyFormatter.h"

#include "core/money/Currency.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Restores the process-wide store currency a test changes.
class BaseCurrencyGuard
{
public:
    // Saves the code at construction, so the guard must be created before the first
    // setBaseCurrencyCode() call. The destructor puts it back on every way out of the test.
    BaseCurrencyGuard()
        : m_saved(baseCurrencyCode())
    {
    }
    ~BaseCurrencyGuard() { setBaseCurrencyCode(m_saved); }

private:
    QString m_saved;
};

} // namespace

TEST(MoneyFormatterTest, CurrencyTableMatchesCodesExactly)
{
    ASSERT_EQ(builtInCurrencies().size(), 12);
    EXPECT_EQ(builtInCurrencies().front().code(), QStringLiteral("TRY"));
    EXPECT_EQ(builtInCurrencies().back().code(), QStringLiteral("JPY"));
    EXPECT_EQ(currencyFor(QStringLiteral("TRY")),
              Currency(QStringLiteral("TRY"), QStringLiteral("₺"), {5, 10, 20, 50, 100, 200}));
    EXPECT_EQ(currencyFor(QStringLiteral("RUB")).banknotes(), (QList<int>{50, 100, 500, 1000, 2000, 5000}));
    // The lookup is case-sensitive: "try" doesn't find "TRY". An unknown code still gives a usable
    // currency, with the code itself as symbol and a default list of banknotes without the 200.
    EXPECT_EQ(currencyFor(QStringLiteral("try")),
              Currency(QStringLiteral("try"), QStringLiteral("try"), {5, 10, 20, 50, 100}));
    for (const char* code : {"CHF", "SAR", "AED"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(currencyFor(QString::fromLatin1(code)).symbol(), QString::fromLatin1(code));
    }
}

TEST(MoneyFormatterTest, FormatsInTurkishAndEnglish)
{
    struct Case
    {
        const char* tag;
        qint64 minor;
        const char* money;
        const char* amount;
        const char* compact;
    };
    // Compact text rounds to one decimal and drops a zero decimal: 123450 is 1234.50 and becomes
    // 1.2K, while 100000000 becomes 1M. The suffixes depend on the language: "B" stands for
    // thousands in Turkish but for billions in English, where Turkish has "Mr". An amount of -5
    // rounds to 0 in compact form but keeps its minus sign.
    const Case cases[] = {
        {"tr-TR", 123450, "₺1.234,50", "1.234,50", "₺1,2 B"},
        {"en-US", 123450, "₺1,234.50", "1,234.50", "₺1.2K"},
        {"tr-TR", -5, "-₺0,05", "-0,05", "-₺0"},
        {"en-US", -250075, "-₺2,500.75", "-2,500.75", "-₺2.5K"},
        {"tr-TR", 0, "₺0,00", "0,00", "₺0"},
        {"en-US", 99900, "₺999.00", "999.00", "₺999"},
        {"tr-TR", 250000000, "₺2.500.000,00", "2.500.000,00", "₺2,5 Mn"},
        {"en-US", 100000000, "₺1,000,000.00", "1,000,000.00", "₺1M"},
        {"en-US", 420000000000, "₺4,200,000,000.00", "4,200,000,000.00", "₺4.2B"},
        {"tr-TR", 420000000000, "₺4.200.000.000,00", "4.200.000.000,00", "₺4,2 Mr"},
    };
    // The symbol is passed in here, unlike forLocale() below, which takes it from the store
    // currency.
    const MoneyFormatter turkish = initMoneyFormatter(QStringLiteral("tr-TR"), QStringLiteral("₺"));
    const MoneyFormatter english = initMoneyFormatter(QStringLiteral("en-US"), QStringLiteral("₺"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.minor);
        const MoneyFormatter& formatter =
            QString::fromLatin1(c.tag) == QStringLiteral("tr-TR") ? turkish : english;
        // The expected texts hold "₺", which Latin-1 lacks, so they are read as UTF-8.
        EXPECT_EQ(formatMoney(formatter, Money(c.minor)), QString::fromUtf8(c.money));
        EXPECT_EQ(formatAmount(formatter, Money(c.minor)), QString::fromUtf8(c.amount));
        EXPECT_EQ(formatMoneyCompact(formatter, Money(c.minor)), QString::fromUtf8(c.compact));
    }
}

TEST(MoneyFormatterTest, SymbolComesFromTheStoreCurrencyAtCreation)
{
    const BaseCurrencyGuard guard;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    EXPECT_EQ(localeTag(turkish), QStringLiteral("tr-TR"));
    setBaseCurrencyCode(QStringLiteral("EUR"));
    const MoneyFormatter euro = MoneyFormatter::forLocale(turkish);
    setBaseCurrencyCode(QStringLiteral("USD"));
    // The store currency is already USD here, but this formatter was created under EUR and keeps
    // its symbol. Only the new one in the next check shows the dollar.
    EXPECT_EQ(euro.formatMoney(Money(1000)), QStringLiteral("€10,00"));
    EXPECT_EQ(MoneyFormatter::forLocale(turkish).formatMoney(Money(1000)), QStringLiteral("$10,00"));
    EXPECT_EQ(
        MoneyFormatter::forCurrency(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("GBP"))
            .formatMoney(Money(1000)),
        QStringLiteral("£10.00"));
    // Quick cash buttons: a banknote b shows as b x 100 minor units.
    EXPECT_EQ(euro.formatMoney(Money(qint64(currencyFor(QStringLiteral("EUR")).banknotes().last()) * 100)),
              QStringLiteral("€200,00"));
}
