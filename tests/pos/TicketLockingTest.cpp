/*
 * Tests ticket locks at two levels: the lock table itself, and the wrappers that run an action
 * while holding one or more locks. Two lock services share one table under different device ids,
 * so a lock taken through one blocks the other. Expiry follows the manual clock, which the test
 * advances instead of waiting.
 */
#include "pos/TicketLocking.h"

#include "PosFixture.h"
#include "sync/locks/LocalTicketLockService.h"
#include "sync/locks/TicketLockTable.h"

namespace {

class TicketLockingTest : public PosFixture
{
protected:
    // Must be declared before the two services, whose initialisers take it. The clock it uses
    // belongs to the base class and so already exists.
    std::shared_ptr<TicketLockTable> m_table = std::make_shared<TicketLockTable>(m_clock);
    LocalTicketLockService m_here{m_table, deviceId};
    LocalTicketLockService m_waiter{m_table, QStringLiteral("waiter-device")};
};

} // namespace

TEST_F(TicketLockingTest, LocksLastSixtySecondsAndOnlyTheirHolderReleasesThem)
{
    const LockResult first =
        m_table->acquire(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("Ali"));
    EXPECT_EQ(first, (LockResult{true, QStringLiteral("Ali"), m_clock->nowMs() + 60'000}));
    // The refusal reports the current holder's name and expiry, not those of the caller.
    EXPECT_EQ(m_table->acquire(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("Ayşe")),
              (LockResult{false, QStringLiteral("Ali"), m_clock->nowMs() + 60'000}));
    m_table->release(QStringLiteral("t"), QStringLiteral("b"));
    m_clock->advance(30'000);
    // The holder renews and may rename itself.
    EXPECT_EQ(m_table->acquire(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("Ali Bey")).expiresAt,
              m_clock->nowMs() + 60'000);
    // This lands exactly on the renewed expiry, and the next acquire by another holder succeeds: a
    // lock is already free at expiresAt, not only after it.
    m_clock->advance(60'000);
    EXPECT_TRUE(m_table->acquire(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("Ayşe")).granted);
    m_table->release(QStringLiteral("t"), QStringLiteral("b"));
    EXPECT_TRUE(m_table->acquire(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("Ali")).granted);
}

TEST_F(TicketLockingTest, AMergeWaitsForTheLocksOfBothTickets)
{
    const QString source = openTable(table1);
    const QString target = openTable(table2);
    add(source, kebab);
    // Each call creates a new task, which lets the same merge be tried once while blocked and once
    // when free. The inner action copies both ids, so it does not depend on these locals.
    const auto merge = [&] {
        return withTicketLocks<bool>(m_here, {source, target}, QStringLiteral("Ali"), [this, source, target] {
            return m_service->mergeTickets(source, target, userId);
        });
    };

    // A waiter is taking a payment on the target: the merge does not start and holds nothing.
    ASSERT_TRUE(awaitTask(m_waiter.acquire(target, QStringLiteral("Ayşe"))).granted);
    const Result<bool> refused = awaitTask(merge());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, QStringLiteral("TICKET_LOCKED"));
    EXPECT_EQ(refused.error().english,
              QStringLiteral("Ayşe is working on this ticket right now. Try again shortly."));
    // The source is still open, which shows that the merge action did not run.
    EXPECT_EQ(snapshot(source).ticket.status, QStringLiteral("OPEN"));
    // The waiter held only the target during the attempt. Had the refused merge kept a lock on the
    // source, this acquire would fail.
    EXPECT_TRUE(awaitTask(m_waiter.acquire(source, QStringLiteral("Ayşe"))).granted); // nothing kept
    // The check above left the waiter holding the source as well, so both locks must go before the
    // merge can succeed.
    awaitTask(m_waiter.release(source));
    awaitTask(m_waiter.release(target));

    const Result<bool> merged = awaitTask(merge());
    ASSERT_TRUE(merged.ok());
    EXPECT_TRUE(merged.value());
    EXPECT_EQ(snapshot(source).ticket.status, QStringLiteral("MERGED"));
    // Both locks were given back.
    EXPECT_TRUE(awaitTask(m_waiter.acquire(source, QStringLiteral("Ayşe"))).granted);
    EXPECT_TRUE(awaitTask(m_waiter.acquire(target, QStringLiteral("Ayşe"))).granted);
}

TEST_F(TicketLockingTest, ALockIsReleasedWhenTheActionFails)
{
    const QString ticket = openTable(table1);
    const auto failing = [this, ticket] {
        return withTicketLock<QString>(m_here, ticket, QStringLiteral("Ali"),
                                       []() -> QCoro::Task<Result<QString>> {
                                           throw std::runtime_error("yazıcı yok");
                                           // Not reached, but co_return is what makes this lambda
                                           // a coroutine, so the exception is raised inside the
                                           // task instead of straight from the call.
                                           co_return QString();
                                       });
    };
    // The action's exception reaches the caller with its type intact, and the acquire below shows
    // that the lock was still given back.
    EXPECT_THROW((void)awaitTask(failing()), std::runtime_error);
    EXPECT_TRUE(awaitTask(m_waiter.acquire(ticket, QStringLiteral("Ayşe"))).granted);
}
