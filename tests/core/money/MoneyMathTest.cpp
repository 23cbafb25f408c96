/*
 * Checks the integer arithmetic behind VAT, splitting and ledger credit. Two rules run through it:
 * parts add up to exactly the amount that was split, and products may exceed 64 bits as long as
 * the result fits. Unusable input, such as a zero denominator or ratios that sum to zero, raises
 * an exception. The ledger helpers are run on small local structs in place of the real entry
 * types.
 */
#include "core/money/MoneyMath.h"

#include "core/TwoPartLabel.h"
#include "core/errors/InvalidArgument.h"
#include "core/money/Ledger.h"

#include <gtest/gtest.h>
#include <limits>

TEST(MoneyMathTest, SplitVatOfInclusiveAmounts)
{
    struct Case
    {
        // The rate is in hundredths of a percent: 1000 is 10%, so a gross of 11000 splits into
        // 10000 and 1000.
        qint64 gross, rate, net, tax;
    };
    // Net is gross x 10000 / (10000 + rate), rounded half away from zero, and tax is the rest. For
    // 1000 at 1800 that is 847.46, so 847 and 153. For 1 at 10000 the net is 0.5, which rounds to
    // 1 and leaves no tax.
    const Case cases[] = {
        {11000, 1000, 10000, 1000},
        {1000, 1800, 847, 153},
        {-1000, 1800, -847, -153},
        {1, 1000, 1, 0},
        {1, 10000, 1, 0},
        {1234, 0, 1234, 0},
        {0, 1800, 0, 0},
        {100, 800, 93, 7},
        {10800, 800, 10000, 800},
        {std::numeric_limits<qint64>::max(), 1000, 8384883669867978006, 838488366986797801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gross << " at " << c.rate);
        const TaxBreakdown split = splitVat(Money(c.gross), c.rate);
        EXPECT_EQ(split, TaxBreakdown(Money(c.net), Money(c.tax)));
        // Rounding both parts on their own could lose or add a unit; this holds because tax is
        // what net leaves over.
        EXPECT_EQ(split.net().plus(split.tax()), Money(c.gross));
    }
    EXPECT_EQ(splitVat(Money(1000), 1800).toString(), QStringLiteral("TaxBreakdown(net: 8.47, tax: 1.53)"));
}

TEST(MoneyMathTest, AllocateByLargestRemainder)
{
    struct Case
    {
        qint64 amount;
        QList<qint64> ratios;
        QList<qint64> shares;
    };
    // Each share is first cut to a whole unit, then the units left over go to the largest
    // remainders. Splitting 10 by 1:2 gives 3.33 and 6.67, so the spare unit goes to the second
    // share. On a tie the earlier share wins: 7 over two equal ratios is 4 and 3. A ratio of zero
    // gets nothing, and negative amounts mirror positive ones.
    const Case cases[] = {
        {1000, {1, 1, 1}, {334, 333, 333}},
        {10, {1, 2}, {3, 7}},
        {-10, {1, 1, 1}, {-4, -3, -3}},
        {100, {0, 1}, {0, 100}},
        {5, {1, 1, 1, 1}, {2, 1, 1, 1}},
        {0, {1, 1}, {0, 0}},
        {2, {1, 1, 1}, {1, 1, 0}},
        {100, {3}, {100}},
        {-2, {1, 1, 1}, {-1, -1, 0}},
        {7, {0, 5, 0, 5}, {0, 4, 0, 3}},
        {101, {1, 3}, {25, 76}},
        // Products beyond 64 bits still split exactly.
        {std::numeric_limits<qint64>::max(),
         {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
         {4611686018427387904, 4611686018427387903}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount);
        const QList<Money> shares = allocateMoney(Money(c.amount), c.ratios);
        QList<qint64> minors;
        for (Money share : shares)
            minors << share.amountMinor();
        EXPECT_EQ(minors, c.shares);
        EXPECT_EQ(sumMoney(shares), Money(c.amount));
    }
}

TEST(MoneyMathTest, MulDivRoundsHalfAwayFromZeroOn128Bits)
{
    struct Case
    {
        qint64 amount, numerator, denominator, result;
    };
    // 1999 x 1500 / 1000 is 2998.5 and rounds to 2999; -5 / 2 is -2.5 and rounds to -3.
    const Case cases[] = {
        {1000, 1, 3, 333},
        {1000, 2, 3, 667},
        {1000, 1000, 10000, 100},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {1999, 1500, 1000, 2999},
        // The product leaves 64 bits; the quotient does not.
        {std::numeric_limits<qint64>::max(), 3, 3, std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " x " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(mulDivMoney(Money(c.amount), c.numerator, c.denominator), Money(c.result));
    }
    EXPECT_THROW((void)mulDivMoney(Money(1), 1, 0), std::domain_error);
    // Here the quotient itself, twice the largest value, no longer fits, so the wide product
    // doesn't help.
    EXPECT_THROW((void)mulDivMoney(Money(std::numeric_limits<qint64>::max()), 2, 1), std::overflow_error);
}

TEST(MoneyMathTest, AllocateRefusesUnusableRatios)
{
    struct Case
    {
        QList<qint64> ratios;
        const char* message;
        const char* value;
    };
    // Empty and negative ratios share one message, while a zero sum has its own. The value text
    // shows the whole list as it was passed.
    const Case cases[] = {
        {{}, "boş olmayan, negatif olmayan oranlar", "[]"},
        {{1, -1}, "boş olmayan, negatif olmayan oranlar", "[1, -1]"},
        {{0, 0}, "oran toplamı sıfır", "[0, 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        try {
            (void)allocateMoney(Money(100), c.ratios);
            // Reached only if nothing was thrown; without it the test would pass when the check is
            // gone.
            ADD_FAILURE() << "no error";
        } catch (const InvalidArgument& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("ratios"));
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(error.value(), QString::fromUtf8(c.value));
        }
    }
}

namespace {

// ledgerOrder() accepts this local type, so it relies on the member names and not on a fixed entry
// class. The same goes for Allocation and allocatedByCredit().
struct Entry
{
    qint64 createdAt;
    QString id;
    qint64 amount;
};

struct Allocation
{
    QString creditTxnId;
    qint64 amount;
};

} // namespace

TEST(MoneyMathTest, LedgerOrderAndUnallocatedCredit)
{
    // Sorted by createdAt, then by id: "z" comes first because 10 is before 20, and "a" goes
    // before "b" at the same time.
    const QList<Entry> entries{
        {20, QStringLiteral("b"), 1}, {10, QStringLiteral("z"), 2}, {20, QStringLiteral("a"), 3}};
    const QList<Entry> ordered = ledgerOrder(entries);
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0].id, QStringLiteral("z"));
    EXPECT_EQ(ordered[1].id, QStringLiteral("a"));
    EXPECT_EQ(ordered[2].id, QStringLiteral("b"));

    // Allocations of the same credit are added up: 300 + 200 gives 500 for c1.
    const QHash<QString, Money> allocated = allocatedByCredit(QList<Allocation>{
        {QStringLiteral("c1"), 300}, {QStringLiteral("c2"), 50}, {QStringLiteral("c1"), 200}});
    EXPECT_EQ(allocated.value(QStringLiteral("c1")), Money(500));
    EXPECT_EQ(unallocatedCredit(Money(1000), allocated.value(QStringLiteral("c1"))), Money(500));
    // A credit without allocations isn't in the hash; value() then gives a default Money, which
    // counts as zero.
    EXPECT_EQ(unallocatedCredit(Money(1000), allocated.value(QStringLiteral("none"))), Money(1000));
    // 50 allocated from a credit of 40 gives zero, not -10.
    EXPECT_EQ(unallocatedCredit(Money(40), allocated.value(QStringLiteral("c2"))), Money::zero);
}

TEST(MoneyMathTest, TwoPartLabelPutsTheSecondaryPartFirst)
{
    EXPECT_EQ(twoPartLabel(QStringLiteral("Masa 4"), QStringLiteral("Ali")), QStringLiteral("Masa 4 · Ali"));
    // Without the first part the separator goes too.
    EXPECT_EQ(twoPartLabel(std::nullopt, QStringLiteral("Ali")), QStringLiteral("Ali"));
}
