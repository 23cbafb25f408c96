#pragma once

#include "core/time/Clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// Logs the refused pairing tries of the hub without letting a flood of them flood the log: the
// first refusal of a peer in an interval at once, and once the interval is over one line per peer
// that was refused again, with its counts. At most `maxNamedPeers` peers are named per interval;
// the others are summed up in one line. Neither the code nor the text tried is ever logged.
class PairingRefusalLog
{
public:
    static constexpr int maxNamedPeers = 16;

    enum class Reason
    {
        wrongCode,
        peerWaiting, // came before the peer's wait was over; not looked at
        allBusy,     // came while all peers' checks were used; not looked at
    };

    PairingRefusalLog(std::shared_ptr<const Clock> clock, qint64 intervalMs);
    // Writes what the current interval still holds.
    ~PairingRefusalLog();
    PairingRefusalLog(const PairingRefusalLog&) = delete;
    PairingRefusalLog& operator=(const PairingRefusalLog&) = delete;

    void refused(const QString& peer, Reason reason);
    // Writes the counts of the current interval and starts a new one.
    void flush();

private:
    struct Counts
    {
        int wrongCode = 0;
        int peerWaiting = 0;
        int allBusy = 0;

        void add(Reason reason);
        [[nodiscard]] int total() const { return wrongCode + peerWaiting + allBusy; }
        [[nodiscard]] QString describe() const;
    };

    std::shared_ptr<const Clock> m_clock;
    qint64 m_intervalMs;
    std::optional<qint64> m_intervalStart; // none while nothing was refused
    QHash<QString, Counts> m_named;
    Counts m_others;
    QSet<QString> m_otherPeers; // bounded: only counted up to a limit
    QTimer m_timer;
};
