#pragma once

#include "core/time/Clock.h"
#include "core/time/SystemClock.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Counts wrong PINs per key (a user's id, or the approval gate's by-PIN entry) and locks the key
// for 30 s at the fifth wrong PIN in a row. During a lock nothing is compared or counted, so
// attempts neither extend nor shorten it; once it has run out, counting starts again from zero.
// Memory only: a restart begins without locks.
class PinAttemptLimiter
{
public:
    static constexpr int wrongPinsBeforeLock = 5;
    static constexpr qint64 lockMs = 30'000;

    explicit PinAttemptLimiter(std::shared_ptr<const Clock> clock = SystemClock::shared());

    // The time left on the key's lock, or none while it is free.
    [[nodiscard]] std::optional<qint64> remainingLockMs(const QString& key) const;
    // Counts one wrong PIN; returns the lock's length when this one locked the key.
    std::optional<qint64> recordWrongPin(const QString& key);
    // A right PIN: the count and any stale lock go.
    void recordSuccess(const QString& key);

private:
    std::shared_ptr<const Clock> m_clock;
    QHash<QString, int> m_failedAttempts;
    QHash<QString, qint64> m_lockedUntilMs;
};
