#pragma once

#include "core/time/Clock.h"

#include <QHash>
#include <QString>

#include <memory>

// Slows down wrong pairing codes per peer address: after n wrong tries in a row a peer must wait
// firstDelay * 2^(n-1) (at most maxDelay) after its last one before its next code is looked at.
// Entries are forgotten after 15 quiet minutes, and there are never more than a few thousand.
class PairingThrottle
{
public:
    static constexpr qint64 forgetAfterMs = 15 * 60'000;
    static constexpr qsizetype maxPeers = 4096;

    explicit PairingThrottle(std::shared_ptr<const Clock> clock,
                             qint64 firstDelayMs = 1000,
                             qint64 maxDelayMs = 60'000);

    // Whether a try of `peer` may be checked now.
    [[nodiscard]] bool mayTry(const QString& peer) const;
    // Milliseconds until `peer` may try again; 0 when it may now.
    [[nodiscard]] qint64 waitFor(const QString& peer) const;
    void recordFailure(const QString& peer);
    void recordSuccess(const QString& peer);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastFailureAt = 0;
    };

    [[nodiscard]] qint64 delayAfter(int failures) const;
    void forgetOld(qint64 now);

    std::shared_ptr<const Clock> m_clock;
    qint64 m_firstDelayMs;
    qint64 m_maxDelayMs;
    QHash<QString, Entry> m_entries;
};
