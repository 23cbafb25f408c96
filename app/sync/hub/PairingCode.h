#pragma once

#include "core/time/Clock.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class QRandomGenerator;

// The hub's one pairing code: six digits from the secure source, valid 10 minutes, replaced after
// each pairing and when staff ask for a new one. A wrong try leaves it standing: the hub's pairing
// throttle, over all peers together, is what keeps guessers from walking it.
class PairingCode
{
public:
    static constexpr qint64 lifetimeMs = 600'000;
    explicit PairingCode(std::shared_ptr<const Clock> clock, QRandomGenerator* random = nullptr);

    // The code to show: a new one when there is none or it has expired.
    QString current();
    // Replaces the code at once ("100000" to "999999") with a fresh 10 minutes.
    QString replace();
    // Whether a code stands, has not expired, and the trimmed text equals it; compared in
    // constant time.
    [[nodiscard]] bool accepts(QStringView presented) const;

    [[nodiscard]] std::optional<QString> code() const { return m_code; }
    [[nodiscard]] qint64 expiresAt() const { return m_expiresAt; }

private:
    std::shared_ptr<const Clock> m_clock;
    QRandomGenerator* m_random;
    std::optional<QString> m_code;
    qint64 m_expiresAt = 0;
};
