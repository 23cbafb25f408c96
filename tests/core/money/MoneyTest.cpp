/*
 * Checks the two fixed-point types, Money in minor units and Quantity in thousandths, and the
 * rounding division. Results round half away from zero, and a result that leaves 64 bits throws
 * instead of wrapping. Equal amounts hash alike, so they can serve as keys. The text forms differ:
 * Money shows two decimals, while Quantity drops trailing zeros.
 */
#include "core/money/Money.h"

#include "core/money/MoneyMath.h"
#include "core/money/Quantity.h"
#include "core/money/Rounding.h"

#include <QHash>

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <unordered_set>

TEST(MoneyTest, DivisionRoundsHalfAwayFromZero)
{
    struct Case
    {
        qint64 a, d, expected;
    };
    // The sign of the result follows both operands, and a half moves away from zero: 5 / -2 is
    // -2.5 and gives -3, while -1 / 3 gives 0. The largest value is odd, so halving it ends in .5
    // and rounds up to max / 2 + 1. Any way of rounding that adds to the dividend first would
    // overflow there.
    const Case cases[] = {
        {5, 2, 3},
        {-5, 2, -3},
        {5, -2, -3},
        {-5, -2, 3},
        {7, 2, 4},
        {-7, 2, -4},
        {7, -2, -4},
        {1, 3, 0},
        {2, 3, 1},
        {-1, 3, 0},
        {-2, 3, -1},
        {3, 2, 2},
        {0, 7, 0},
        {0, -7, 0},
        {9, 3, 3},
        {-9, 3, -3},
        {4, 8, 1},
        {3, 8, 0},
        {-4, 8, -1},
        {std::numeric_limits<qint64>::max(), 2, std::numeric_limits<qint64>::max() / 2 + 1},
        {std::numeric_limits<qint64>::min(), 2, std::numeric_limits<qint64>::min() / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.d);
        EXPECT_EQ(divRoundHalfAwayFromZero(c.a, c.d), c.expected);
    }
}

TEST(MoneyTest, DivisionByZeroAndUnrepresentableQuotientThrow)
{
    EXPECT_THROW((void)divRoundHalfAwayFromZero(5, 0), std::domain_error);
    // The smallest value has no positive counterpart in 64 bits, so dividing it by -1 can't be
    // represented.
    EXPECT_THROW((void)divRoundHalfAwayFromZero(std::numeric_limits<qint64>::min(), -1), std::overflow_error);
}

TEST(MoneyTest, TimesQuantityRoundsHalfAwayFromZero)
{
    struct Case
    {
        qint64 minor, milli, expected;
    };
    // A quantity of 1500 is 1.5, so 1250 x 1500 / 1000 gives 1875. 5 x 500 / 1000 is 2.5 and
    // rounds to 3, while -1 x 499 / 1000 stays below a half and gives 0.
    const Case cases[] = {
        {1250, 1500, 1875},
        {5, 500, 3},
        {-5, 500, -3},
        {5, -500, -3},
        {999, 1000, 999},
        {1, 1, 0},
        {1, 500, 1},
        {-1, 499, 0},
        {1250, 0, 0},
        // The product leaves 64 bits, the result does not: still exact.
        {std::numeric_limits<qint64>::max() / 10, 10000, std::numeric_limits<qint64>::max() / 10 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minor << " x " << c.milli);
        EXPECT_EQ(Money(c.minor).timesQuantity(Quantity(c.milli)), Money(c.expected));
    }
}

TEST(MoneyTest, ArithmeticThatLeaves64BitsThrowsInsteadOfWrapping)
{
    const Money max(std::numeric_limits<qint64>::max());
    const Money min(std::numeric_limits<qint64>::min());
    EXPECT_THROW((void)max.plus(Money(1)), std::overflow_error);
    EXPECT_THROW((void)min.minus(Money(1)), std::overflow_error);
    // The range has one more negative value than positive ones, so the absolute value of the
    // smallest doesn't fit.
    EXPECT_THROW((void)min.abs(), std::overflow_error);
    EXPECT_THROW((void)max.timesQuantity(Quantity(2000)), std::overflow_error);
    EXPECT_THROW((void)sumMoney({max, Money(1)}), std::overflow_error);
    EXPECT_THROW((void)Quantity(std::numeric_limits<qint64>::max()).plus(Quantity(1)), std::overflow_error);
    // fromUnits() multiplies by 1000, so a hundredth of the largest value already ends up ten
    // times too big.
    EXPECT_THROW((void)Quantity::fromUnits(std::numeric_limits<qint64>::max() / 100), std::overflow_error);
    // Working at the limit is fine as long as the result fits.
    EXPECT_EQ(max.minus(max), Money::zero);
}

TEST(MoneyTest, ArithmeticAndComparison)
{
    EXPECT_EQ(Money(1250).plus(Money(-300)), Money(950));
    EXPECT_EQ(Money(100) - Money(250), Money(-150));
    EXPECT_EQ(Money(-150).abs(), Money(150));
    EXPECT_LT(Money(-1).compareTo(Money(0)), 0);
    EXPECT_EQ(Money(7).compareTo(Money(7)), 0);
    EXPECT_GT(Money(8).compareTo(Money(7)), 0);
    EXPECT_EQ(sumMoney({}), Money::zero);
    EXPECT_EQ(sumMoney({Money(1), Money(2), Money(-4)}), Money(-1));
    // One unit is 1000 thousandths.
    EXPECT_EQ(Quantity::fromUnits(3), Quantity(3000));
    EXPECT_EQ(Quantity(1500).plus(Quantity(250)).minus(Quantity(750)), Quantity(1000));
    EXPECT_LT(Quantity(1).compareTo(Quantity(2)), 0);
}

TEST(MoneyTest, EqualAmountsAreInterchangeableKeys)
{
    QHash<Money, int> byAmount;
    byAmount.insert(Money(1250), 1);
    // An equal key replaces the earlier value, so one entry with value 2 remains. This needs
    // equality and hash to agree.
    byAmount.insert(Money(1250), 2);
    EXPECT_EQ(byAmount.size(), 1);
    EXPECT_EQ(byAmount.value(Money(1250)), 2);
    std::unordered_set<Money> set{Money(5), Money(5), Money(6)};
    EXPECT_EQ(set.size(), 2u);
    // Money and Quantity are different types: comparing them does not even compile.
    static_assert(!std::equality_comparable_with<Money, Quantity>);
}

TEST(MoneyTest, TextForms)
{
    struct MoneyCase
    {
        qint64 minor;
        const char* text;
    };
    // Amounts below one unit keep the leading zero and the sign: -5 is "-0.05". The smallest value
    // is included because its sign can't simply be flipped in 64 bits before the digits are
    // written.
    const MoneyCase money[] = {
        {1250, "12.50"},
        {-5, "-0.05"},
        {0, "0.00"},
        {2500000, "25000.00"},
        {-100, "-1.00"},
        {7, "0.07"},
        {std::numeric_limits<qint64>::min(), "-92233720368547758.08"},
    };
    for (const MoneyCase& c : money) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Money(c.minor).toString(), QString::fromUtf8(c.text));
    }
    struct QuantityCase
    {
        qint64 milli;
        const char* text;
    };
    // Only zeros at the end are dropped: 1010 gives "1.01" and 1005 keeps its inner zeros as
    // "1.005".
    const QuantityCase quantities[] = {
        {2000, "2"},   {1500, "1.5"},  {1005, "1.005"}, {250, "0.25"}, {-250, "-0.25"}, {1000, "1"},
        {1100, "1.1"}, {1010, "1.01"}, {-1000, "-1"},   {0, "0"},      {1, "0.001"},
    };
    for (const QuantityCase& c : quantities) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Quantity(c.milli).toString(), QString::fromUtf8(c.text));
    }
}
