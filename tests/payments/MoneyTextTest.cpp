/*
 * Runs typed amounts through the parser, which gives minor units or nothing, and through the field
 * check, which gives an error code or no error. Both tests are tables, with each input beside its
 * result.
 */
#include "payments/MoneyText.h"

#include <gtest/gtest.h>

TEST(MoneyTextTest, OnlyDigitsAndMarksReadAsAnAmount)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> minor;
    };
    // Comma and point both work as the decimal mark, and a single decimal counts as tens: "12,5"
    // is 1250. The 23-digit number exceeds qint64 and must be refused, not wrapped.
    for (const Case& c : {Case{"12,5", 1250}, Case{" 12.5 ", 1250}, Case{"0", 0}, Case{"", std::nullopt},
                          Case{"   ", std::nullopt}, Case{"-5", std::nullopt}, Case{"12a", std::nullopt},
                          Case{".", std::nullopt}, Case{",,", std::nullopt}, Case{"₺ 7,99", std::nullopt},
                          Case{"99999999999999999999999", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const std::optional<Money> amount = tryParseMoneyField(QString::fromUtf8(c.text));
        ASSERT_EQ(amount.has_value(), c.minor.has_value());
        if (amount) {
            EXPECT_EQ(amount->amountMinor(), *c.minor);
        }
    }
}

TEST(MoneyTextTest, TheFieldsRefuseWhatTheTillCannotTake)
{
    struct Case
    {
        const char* text;
        bool required;
        const char* code; // empty: taken
    };
    // Zero passes in an optional field only. One billion is the highest amount taken; 0,01 more is
    // too large.
    for (const Case& c :
         {Case{"", false, ""}, Case{"", true, "REQUIRED"}, Case{"0", false, ""},
          Case{"0,00", true, "INVALID_AMOUNT"}, Case{"0", true, "INVALID_AMOUNT"},
          Case{"1.000.000.000,00", true, ""}, Case{"1000000000,01", false, "AMOUNT_TOO_LARGE"},
          Case{"12x", false, "INVALID_AMOUNT"}, Case{"-1", true, "INVALID_AMOUNT"}, Case{"25", true, ""}}) {
        SCOPED_TRACE(testing::Message() << c.text << " required " << c.required);
        const std::optional<UserError> error = moneyFieldError(QString::fromUtf8(c.text), c.required);
        EXPECT_EQ(error ? error->code : QString(), QString::fromLatin1(c.code));
        if (error) {
            EXPECT_FALSE(error->turkish.isEmpty());
            EXPECT_FALSE(error->english.isEmpty());
        }
    }
}
