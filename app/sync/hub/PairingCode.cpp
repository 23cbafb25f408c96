/*
 * Holds one short-lived pairing code and checks texts against it. Showing the code creates or
 * renews it when needed, while checking never does: before the first `current` or `replace`, and
 * from the expiry moment on, every text is refused.
 */
#include "sync/hub/PairingCode.h"

#include <QRandomGenerator>

namespace {

// Equal texts in a time that does not depend on where they differ.
bool equalsInConstantTime(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over all bytes instead of returning at the first one.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

PairingCode::PairingCode(std::shared_ptr<const Clock> clock, QRandomGenerator* random)
    : m_clock(std::move(clock))
    , m_random(random ? random : QRandomGenerator::system())
{
}

QString PairingCode::current()
{
    if (!m_code || m_clock->nowMs() >= m_expiresAt)
        return replace();
    return *m_code;
}

QString PairingCode::replace()
{
    // `bounded` gives 0 to 899999, so the sum has six digits and no leading zero.
    m_code = QString::number(100'000 + m_random->bounded(900'000));
    m_expiresAt = m_clock->nowMs() + lifetimeMs;
    return *m_code;
}

bool PairingCode::accepts(QStringView presented) const
{
    if (!m_code || m_clock->nowMs() >= m_expiresAt)
        return false;
    return equalsInConstantTime(presented.trimmed().toUtf8(), m_code->toUtf8());
}
