/*
 * Keeps a failure count and a lock end time per key, both read against the injected clock.
 * recordWrongPin() does not look at a running lock, so callers ask remainingLockMs() first.
 */
#include "backoffice/PinAttemptLimiter.h"

PinAttemptLimiter::PinAttemptLimiter(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{
}

std::optional<qint64> PinAttemptLimiter::remainingLockMs(const QString& key) const
{
    const auto until = m_lockedUntilMs.constFind(key);
    if (until == m_lockedUntilMs.constEnd())
        return std::nullopt;
    const qint64 remaining = *until - m_clock->nowMs();
    if (remaining <= 0)
        return std::nullopt;
    return remaining;
}

std::optional<qint64> PinAttemptLimiter::recordWrongPin(const QString& key)
{
    // An unknown key counts as 0: four wrong PINs store 1 to 4, the fifth locks.
    const int failed = m_failedAttempts.value(key) + 1;
    if (failed < wrongPinsBeforeLock) {
        m_failedAttempts.insert(key, failed);
        return std::nullopt;
    }
    m_failedAttempts.remove(key);
    m_lockedUntilMs.insert(key, m_clock->nowMs() + lockMs);
    return lockMs;
}

void PinAttemptLimiter::recordSuccess(const QString& key)
{
    m_failedAttempts.remove(key);
    m_lockedUntilMs.remove(key);
}
