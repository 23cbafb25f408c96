/*
 * Checks how typed text becomes an amount in minor units. The parser accepts comma and point as
 * separators and skips characters it can't use, so text without digits gives zero. It returns no
 * value only when the number doesn't fit in 64 bits.
 */
#include "core/money/MoneyInput.h"

#include <gtest/gtest.h>

TEST(MoneyInputTest, ReadsWhatPeopleType)
{
    struct Case
    {
        const char* typed;
        std::optional<qint64> minor;
    };
    // The last separator is the decimal one unless three digits follow it: "2.750" is 2750.00, but
    // "1,2,3" is 12.30. A minus counts only in front, so "5-" is positive.
    const Case cases[] = {
        {"12,5", 1250},
        {"12.50", 1250},
        {"2.750", 275000},
        {"2.750,25", 275025},
        {"2,750.5", 275050},
        {"1,2,3", 1230},
        {",5", 50},
        {"12,", 1200},
        {"₺ 7,99", 799},
        {"-3", -300},
        {"5-", 500},
        {"12a,5", 1250},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"  ", 0},
        {"1..2", 120},
        {"92233720368547758,07", 9223372036854775807},
        {"92233720368547758,08", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"-92233720368547758,07", -9223372036854775807},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<Money> parsed = parseMoneyInput(QString::fromUtf8(c.typed));
        // An ASSERT, because parsed is dereferenced below whenever a value is expected.
        ASSERT_EQ(parsed.has_value(), c.minor.has_value());
        if (c.minor) {
            EXPECT_EQ(parsed->amountMinor(), *c.minor);
        }
    }
    // A long paste is read without trusting its length.
    EXPECT_FALSE(parseMoneyInput(QString(100000, QLatin1Char('9'))).has_value());
    // Skipped letters leave zero, not a missing value, however long the text is.
    EXPECT_EQ(parseMoneyInput(QString(100000, QLatin1Char('x')))->amountMinor(), 0);
}
