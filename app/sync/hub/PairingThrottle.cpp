/*
 * Decides whether a pairing try may be looked at, from a growing wait per peer and a shared budget
 * of checks. `admit` asks the peer's wait first, so a waiting peer uses up none of the shared
 * budget. The caller reports the outcome with `recordFailure` or `recordSuccess`, which drive the
 * wait.
 */
#include "sync/hub/PairingThrottle.h"

#include <algorithm>

PairingThrottle::PairingThrottle(std::shared_ptr<const Clock> clock, Limits limits)
    : m_clock(std::move(clock))
    , m_limits(limits)
{
}

PairingThrottle::Admission PairingThrottle::admit(const QString& peer)
{
    if (waitFor(peer) > 0)
        return Admission::peerWaiting;
    const qint64 now = m_clock->nowMs();
    const qint64 interval = std::max<qint64>(1, m_limits.checkIntervalMs);
    const qint64 paidUntil = std::max(m_checksPaidUntil, now);
    // With a burst of 10 and 500 ms per check, up to 4500 ms may be owed already. After a quiet
    // time ten checks pass at once, leaving 5000 ms owed; the eleventh is refused until 500 ms
    // have gone by.
    if (paidUntil - now > qint64(std::max(m_limits.burst, 1) - 1) * interval)
        return Admission::allBusy;
    m_checksPaidUntil = paidUntil + interval;
    return Admission::check;
}

qint64 PairingThrottle::waitFor(const QString& peer) const
{
    const auto it = m_entries.constFind(peer);
    if (it == m_entries.cend())
        return 0;
    const qint64 allowedAt = it->lastFailureAt + delayAfter(it->failures);
    return std::max<qint64>(0, allowedAt - m_clock->nowMs());
}

void PairingThrottle::recordFailure(const QString& peer)
{
    const qint64 now = m_clock->nowMs();
    // Done before the lookup, as erasing entries could invalidate the reference taken next.
    forgetOld(now);
    Entry& entry = m_entries[peer];
    entry.failures = std::min(entry.failures + 1, 62);
    entry.lastFailureAt = now;
}

void PairingThrottle::recordSuccess(const QString& peer) { m_entries.remove(peer); }

qint64 PairingThrottle::delayAfter(int failures) const
{
    if (failures <= 0)
        return 0;
    // From 1000 ms, three failures give 4000 ms; the seventh gives 64000, cut to a maximum of
    // 60000. Doubling stops at the maximum, so the count cannot overflow it.
    qint64 delay = m_limits.firstDelayMs;
    for (int i = 1; i < failures && delay < m_limits.maxDelayMs; ++i)
        delay *= 2;
    return std::min(delay, m_limits.maxDelayMs);
}

void PairingThrottle::forgetOld(qint64 now)
{
    m_entries.removeIf(
        [now](const auto& entry) { return now - entry.value().lastFailureAt >= forgetAfterMs; });
    // Makes room for the entry the caller is about to add, dropping the peer whose last failure is
    // oldest.
    while (m_entries.size() >= maxPeers) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.lastFailureAt < b.lastFailureAt;
            });
        m_entries.erase(oldest);
    }
}
