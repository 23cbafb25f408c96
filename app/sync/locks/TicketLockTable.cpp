/*
 * Keeps one lease per ticket and judges expiry against the clock when acquire is called; no timer
 * removes old entries, which stay until overwritten or released.
 */
#include "sync/locks/TicketLockTable.h"

#include "core/time/Clock.h"

TicketLockTable::TicketLockTable(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{
}

LockResult TicketLockTable::acquire(const QString& ticketId,
                                    const QString& deviceId,
                                    const QString& holderName)
{
    const qint64 now = m_clock->nowMs();
    const auto existing = m_locks.constFind(ticketId);
    // With now = 100'000 a new lock runs to 160'000; from that millisecond on another device may
    // overwrite it.
    if (existing != m_locks.constEnd() && existing->expiresAt > now && existing->holderDeviceId != deviceId)
        return LockResult{false, existing->holderName, existing->expiresAt};
    m_locks.insert(ticketId, Lock{deviceId, holderName, now + leaseMs});
    return LockResult{true, holderName, now + leaseMs};
}

void TicketLockTable::release(const QString& ticketId, const QString& deviceId)
{
    // After a takeover the holder differs, so a late release by the former one changes nothing.
    const auto existing = m_locks.constFind(ticketId);
    if (existing != m_locks.constEnd() && existing->holderDeviceId == deviceId)
        m_locks.erase(existing);
}
