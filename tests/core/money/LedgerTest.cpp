/*
 * Checks how credits are set against charges to find what is still open. Each case passes debits,
 * credits and explicit allocations to computeOpenCharges() and compares the charges that remain,
 * with their open amounts. Explicit allocations are applied first; what is left of the credits
 * then settles charges from the oldest on.
 */
#include "core/money/Ledger.h"

#include <gtest/gtest.h>

namespace {

// The second field tells a debit (true) from a credit (false).
LedgerEntry debit(const char* id, qint64 amount, qint64 at) { return {id, true, Money(amount), at}; }
LedgerEntry credit(const char* id, qint64 amount, qint64 at) { return {id, false, Money(amount), at}; }

} // namespace

TEST(LedgerTest, OpenChargesTakeExplicitAllocationsThenTheOldestFirst)
{
    struct Case
    {
        const char* name;
        QList<LedgerEntry> entries;
        QList<LedgerAllocation> allocations;
        OpenCharges open;
    };
    // With charges of 100 and 50, a credit of 120 closes d1 and pays 20 of d2, leaving 30. If 50
    // of it is allocated to d2, the other 70 goes to d1 and leaves 30 there. Allocating 80 from a
    // credit of 50 still takes 80 off d1, but leaves no free credit for d2. Allocating 150 to a
    // charge of 100 doesn't pass the extra 50 on.
    const QList<Case> cases{
        {"no transactions", {}, {}, {}},
        {"an unallocated credit settles the oldest charge first",
         {debit("d1", 100, 1), debit("d2", 50, 2), credit("c1", 120, 3)},
         {},
         {{"d2", Money(30)}}},
        {"an explicit allocation comes first",
         {debit("d1", 100, 1), debit("d2", 50, 2), credit("c1", 120, 3)},
         {{"c1", "d2", Money(50)}},
         {{"d1", Money(30)}}},
        {"an allocation to a charge of another account changes nothing",
         {debit("d1", 100, 1), credit("c1", 40, 3)},
         {{"c1", "elsewhere", Money(40)}},
         {{"d1", Money(60)}}},
        {"a credit allocated beyond its amount adds no free credit",
         {debit("d1", 100, 1), debit("d2", 100, 2), credit("c1", 50, 3)},
         {{"c1", "d1", Money(80)}},
         {{"d1", Money(20)}, {"d2", Money(100)}}},
        {"an over-allocated charge stays closed",
         {debit("d1", 100, 1), debit("d2", 100, 2), credit("c1", 150, 3)},
         {{"c1", "d1", Money(150)}},
         {{"d2", Money(100)}}},
        {"equal times are ordered by id",
         {debit("b", 100, 5), debit("a", 100, 5), credit("c", 150, 6)},
         {},
         {{"b", Money(50)}}},
        {"more credit than charges leaves none open", {debit("d1", 100, 1), credit("c1", 300, 2)}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computeOpenCharges(c.entries, c.allocations), c.open);
    }
}
