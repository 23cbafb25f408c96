#pragma once

#include "core/time/Clock.h"

#include <QHash>
#include <QString>

#include <memory>

// Slows down pairing codes, per peer address and over all peers together.
// Per peer: after n wrong tries in a row a peer must wait firstDelay * 2^(n-1) (at most maxDelay)
// after its last one before its next code is looked at. Entries are forgotten after 15 quiet
// minutes, and there are never more than a few thousand, so a peer that rotates its address
// escapes this part; hence the second.
// All peers: codes are checked at most once per `checkInterval` on average, with a burst of
// `burst` checks, whatever their addresses. The six-digit code then takes days to walk while it
// stands ten minutes at most.
class PairingThrottle
{
public:
    static constexpr qint64 forgetAfterMs = 15 * 60'000;
    static constexpr qsizetype maxPeers = 4096;

    struct Limits
    {
        qint64 firstDelayMs = 1000;
        qint64 maxDelayMs = 60'000;
        qint64 checkIntervalMs = 500;
        int burst = 10;
    };

    enum class Admission
    {
        check,       // the code may be looked at; one of all peers' checks is taken
        peerWaiting, // this peer's wait after its wrong tries has not passed
        allBusy,     // all peers together have used their checks for now
    };

    PairingThrottle(std::shared_ptr<const Clock> clock, Limits limits);

    Admission admit(const QString& peer);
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
    Limits m_limits;
    QHash<QString, Entry> m_entries;
    // When the checks taken so far would all have been paid for at the steady rate.
    qint64 m_checksPaidUntil = 0;
};
