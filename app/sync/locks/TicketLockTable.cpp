#include "sync/locks/TicketLockTable.h"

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
    if (existing != m_locks.cend() && existing->expiresAt > now && existing->holderDeviceId != deviceId)
        return {false, existing->holderName, existing->expiresAt};
    const qint64 expiresAt = now + leaseMs;
    m_locks.insert(ticketId, Lock{deviceId, holderName, expiresAt});
    return {true, holderName, expiresAt};
}

void TicketLockTable::release(const QString& ticketId, const QString& deviceId)
{
    const auto existing = m_locks.constFind(ticketId);
    if (existing != m_locks.cend() && existing->holderDeviceId == deviceId)
        m_locks.erase(existing);
}

const TicketLockTable::Lock* TicketLockTable::lockOf(const QString& ticketId) const
{
    const auto existing = m_locks.constFind(ticketId);
    return existing == m_locks.cend() ? nullptr : &*existing;
}
