/*
 * Drives the payment keypad without a UI: key helpers change a TenderEntry, and planPayment turns
 * that entry and the amount due into what is tendered, in which currency, and what it is worth in
 * store currency. Change and the remaining amount are then derived from the plan, so a plan must
 * be taken again after each key press.
 */
#include "payments/TenderEntry.h"

#include <gtest/gtest.h>

namespace {

// Presses a row of keys: digits, "," (the decimal key), "<" (backspace), "=" (exact amount).
void press(TenderEntry& entry, const QString& keys)
{
    for (const QChar key : keys) {
        if (key == u',')
            pressDecimalMark(entry);
        else if (key == u'<')
            pressBackspace(entry);
        else if (key == u'=')
            pressExactAmount(entry);
        else
            pressDigit(entry, key);
    }
}

// USD is accepted but gets no rate, so it can stand for a currency that can't be used.
CurrencySettings euroAt(double rate)
{
    CurrencySettings settings;
    settings.rates.insert(QStringLiteral("EUR"), rate);
    settings.accepted = {QStringLiteral("EUR"), QStringLiteral("USD")};
    return settings;
}

} // namespace

TEST(TenderEntryTest, TheKeypadTypesAtMostTwoDecimalsAfterTheLanguagesMark)
{
    struct Case
    {
        const char* keys;
        std::optional<const char*> typed; // none: the exact amount due; "," stands for the mark
    };
    for (const QChar mark : {QChar(u','), QChar(u'.')}) {
        // A third decimal, a second mark and an eleventh digit are ignored, and a leading zero is
        // replaced. Deleting the last character leaves an empty text, which differs from no text:
        // only the latter means the exact amount.
        for (const Case& c :
             {Case{"1,509", "1,50"}, Case{"1,509<<", "1,"}, Case{"1<", ""}, Case{"", std::nullopt},
              Case{",5", "0,5"}, Case{"0", "0"}, Case{"07", "7"}, Case{"1,,2", "1,2"},
              Case{"12=", std::nullopt}, Case{"12345678901", "1234567890"}}) {
            SCOPED_TRACE(QStringLiteral("%1 with %2").arg(QString::fromLatin1(c.keys), mark).toStdString());
            TenderEntry entry;
            entry.decimalMark = mark;
            press(entry, QString::fromLatin1(c.keys));
            ASSERT_EQ(entry.typed.has_value(), c.typed.has_value());
            if (c.typed) {
                EXPECT_EQ(*entry.typed, QString::fromLatin1(*c.typed).replace(u',', mark));
            }
        }
    }
    // What is typed with either mark is the amount it reads as.
    TenderEntry english;
    english.decimalMark = u'.';
    press(english, QStringLiteral("12,5"));
    EXPECT_EQ(planPayment(english, Money(5000), std::nullopt, true).amount, Money(1250));
}

TEST(TenderEntryTest, BanknotesAddUpUntilADigitStartsOver)
{
    const Money due(3240);
    TenderEntry entry;
    // With nothing typed the plan tenders the full 32.40, yet the first note starts from zero: two
    // twenties give 40,00, not 72,40.
    pressBanknote(entry, 20, planPayment(entry, due, std::nullopt, true).tendered);
    pressBanknote(entry, 20, planPayment(entry, due, std::nullopt, true).tendered);
    EXPECT_EQ(entry.typed, QStringLiteral("40,00"));
    TenderEntry english;
    english.decimalMark = u'.';
    pressBanknote(english, 50, Money::zero);
    EXPECT_EQ(english.typed, QStringLiteral("50.00"));
    const PaymentPlan plan = planPayment(entry, due, std::nullopt, true);
    // The plan keeps the full 40.00 rather than capping it at the due; changeFor takes out the
    // 7.60, and only for cash.
    EXPECT_EQ(plan.amount, Money(4000));
    EXPECT_EQ(changeFor(plan, due, true), Money(760));
    EXPECT_EQ(changeFor(plan, due, false), Money::zero);
    pressDigit(entry, u'5');
    EXPECT_EQ(entry.typed, QStringLiteral("5"));
    // The digit replaced the 40,00, so 5.00 of 32.40 leaves 27.40.
    EXPECT_EQ(remainingFor(entry, planPayment(entry, due, std::nullopt, true), due), Money(2740));
}

TEST(TenderEntryTest, ForeignCashIsConvertedAtTheRateAndRoundedForTheTill)
{
    const Money due(10000);
    TenderEntry entry;
    chooseCurrency(entry, QStringLiteral("EUR"));
    PaymentPlan plan = planPayment(entry, due, euroAt(35.5), true);
    EXPECT_EQ(plan.currency, QStringLiteral("EUR"));
    // 100.00 / 35.5 is 2.8169, rounded to 2.82. Converted back that would be 100.11, so an untyped
    // amount is worth exactly the due instead.
    EXPECT_EQ(plan.dueInCurrency, Money(282));
    EXPECT_EQ(plan.tendered, Money(282));
    EXPECT_EQ(plan.amount, due);
    pressDigit(entry, u'3');
    plan = planPayment(entry, due, euroAt(35.5), true);
    EXPECT_EQ(plan.tendered, Money(300));
    // 3.00 x 35.5 is 106.50; the 6.50 of change is in store currency.
    EXPECT_EQ(plan.amount, Money(10650));
    EXPECT_EQ(changeFor(plan, due, true), Money(650));

    // Not cash, or a currency without a rate: the store currency.
    EXPECT_FALSE(planPayment(entry, due, euroAt(35.5), false).currency);
    chooseCurrency(entry, QStringLiteral("USD"));
    EXPECT_FALSE(planPayment(entry, due, euroAt(35.5), true).currency);
    EXPECT_EQ(ratedForeignCurrencies(euroAt(35.5)), QStringList{QStringLiteral("EUR")});
}
