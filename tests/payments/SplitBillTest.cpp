/*
 * Checks how a bill is divided: into equal shares by number of people, or by whole units picked
 * from the unpaid lines of a ticket. The second test follows one hand-built snapshot from unpaid
 * units to the quantities finally chosen.
 */
#include "payments/SplitBill.h"

#include "core/errors/InvalidArgument.h"

#include <gtest/gtest.h>

TEST(SplitBillTest, EqualSharesAddUpWithTheLargerOnesLast)
{
    struct Case
    {
        qint64 amount;
        int people;
        QList<qint64> shares;
    };
    // 10000 / 3 is 3333 with 1 left over, which the last share takes, so the shares sum to the
    // amount. An amount smaller than the head count gives zero shares first.
    for (const Case& c : {Case{10000, 3, {3333, 3333, 3334}}, Case{6667, 2, {3333, 3334}}, Case{1, 2, {0, 1}},
                          Case{0, 2, {0, 0}}, Case{500, 1, {500}}}) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.people);
        QList<qint64> shares;
        for (Money share : splitEqually(Money(c.amount), c.people))
            shares.append(share.amountMinor());
        EXPECT_EQ(shares, c.shares);
    }
    EXPECT_THROW((void)splitEqually(Money(100), 0), InvalidArgument);
    EXPECT_EQ(equalSplitGroup(4), QStringLiteral("EQUAL:4"));
}

TEST(SplitBillTest, UnpaidUnitsAreWholeAndChoicesStayWithinThem)
{
    TicketSnapshot snapshot;
    snapshot.ticket.status = QStringLiteral("OPEN");
    TicketItem half;
    half.id = QStringLiteral("a");
    half.kind = QStringLiteral("NORMAL");
    // Quantities are in thousandths: 2500 is two and a half units.
    half.quantity = 2500;
    TicketItem paid;
    paid.id = QStringLiteral("b");
    paid.kind = QStringLiteral("NORMAL");
    paid.quantity = 1000;
    snapshot.items = {half, paid};
    snapshot.paidQuantityByItem = {{QStringLiteral("a"), Quantity(1000)},
                                   {QStringLiteral("b"), Quantity(1000)}};
    const QList<UnpaidLine> lines = unpaidLines(snapshot);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].units, 1); // 1.5 unpaid, truncated
    EXPECT_EQ(lines[1].units, 0);
    EXPECT_FALSE(allItemsPaid(lines));
    // The 3 asked of "a" is cut to its 1 unpaid unit; "b" has none left and drops out.
    const ItemQuantities chosen =
        chosenQuantities(lines, {{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}});
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].second, Quantity(1000));
}
