/*
 * Pins down the lease rules of the lock table: a ticket belongs to one device for 60 s, and that
 * device can renew or release it early. Table and fixture share a manual clock, so advancing it
 * moves the lease without waiting.
 */
#include "sync/locks/TicketLockTable.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

class TicketLockTableTest : public testing::Test
{
protected:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    TicketLockTable m_table{m_clock};
    // Declared after m_clock, which it reads; expected expiries are offsets from this start.
    const qint64 t = m_clock->nowMs();
};

TEST_F(TicketLockTableTest, AnotherDeviceWaitsForTheHolder)
{
    EXPECT_EQ(m_table.acquire("T", "A", "Ali"), (LockResult{true, QStringLiteral("Ali"), t + 60'000}));
    m_clock->advance(59'999);
    EXPECT_EQ(m_table.acquire("T", "B", "Banu"), (LockResult{false, QStringLiteral("Ali"), t + 60'000}));
    EXPECT_TRUE(m_table.acquire("U", "B", "Banu").granted); // another ticket
    m_table.release("T", "A");
    EXPECT_EQ(m_table.acquire("T", "B", "Banu"),
              (LockResult{true, QStringLiteral("Banu"), t + 59'999 + 60'000}));
}

TEST_F(TicketLockTableTest, TheLeaseEndsExactlyAfterSixtySeconds)
{
    m_table.acquire("T", "A", "Ali");
    m_clock->advance(60'000);
    // The end is exclusive: at t + 60'000 the ticket is free, and the new lease runs to t +
    // 120'000.
    EXPECT_EQ(m_table.acquire("T", "B", "Banu"), (LockResult{true, QStringLiteral("Banu"), t + 120'000}));
}

TEST_F(TicketLockTableTest, TheHolderRenewsByAcquiringAgain)
{
    m_table.acquire("T", "A", "Ali");
    m_clock->advance(30'000);
    // A renewal counts from now, 30'000 + 60'000, and takes over the new name.
    EXPECT_EQ(m_table.acquire("T", "A", "Ali Kasa"),
              (LockResult{true, QStringLiteral("Ali Kasa"), t + 90'000}));
    m_clock->advance(59'999);
    EXPECT_EQ(m_table.acquire("T", "B", "Banu").holderName, "Ali Kasa");
}

TEST_F(TicketLockTableTest, OnlyTheHolderReleases)
{
    m_table.acquire("T", "A", "Ali");
    // Neither a stranger's release nor one of an unknown ticket changes Ali's lock.
    m_table.release("T", "B");
    m_table.release("missing", "A");
    EXPECT_FALSE(m_table.acquire("T", "B", "Banu").granted);
}

} // namespace
