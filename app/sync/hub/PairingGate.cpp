/*
 * Joins the pairing code, the throttle and the refusal log into one decision. A try passes the
 * throttle first and is compared with the code only when admitted; each refusal is logged with its
 * reason. The caller is to call `grant` only after `accept` returned true, since `grant` checks
 * nothing itself.
 */
#include "sync/hub/PairingGate.h"

#include "sync/hub/DeviceToken.h"

PairingGate::PairingGate(std::shared_ptr<const Clock> clock,
                         const HubLimits& limits,
                         std::function<void(const QString&)> codeChanged)
    : m_code(clock)
    , m_throttle(clock,
                 {limits.pairingFirstDelayMs, limits.pairingMaxDelayMs, limits.pairingCheckIntervalMs,
                  limits.pairingCheckBurst})
    , m_refusals(clock, limits.pairingLogIntervalMs)
    , m_codeChanged(std::move(codeChanged))
{
}

QString PairingGate::currentCode()
{
    const std::optional<QString> before = m_code.code();
    const QString code = m_code.current();
    // Compared with the code held before, so the listener hears of a renewal but not of each
    // display.
    if (before != code)
        m_codeChanged(code);
    return code;
}

QString PairingGate::newCode()
{
    const QString code = m_code.replace();
    m_codeChanged(code);
    return code;
}

// A wrong code slows its peer down, and all peers together get only a few checks a second.
bool PairingGate::accept(const QString& presented, const QString& peer)
{
    switch (m_throttle.admit(peer)) {
    case PairingThrottle::Admission::check:
        break;
    case PairingThrottle::Admission::peerWaiting:
        m_refusals.refused(peer, PairingRefusalLog::Reason::peerWaiting);
        return false;
    case PairingThrottle::Admission::allBusy:
        m_refusals.refused(peer, PairingRefusalLog::Reason::allBusy);
        return false;
    }
    if (m_code.accepts(presented))
        return true;
    m_refusals.refused(peer, PairingRefusalLog::Reason::wrongCode);
    // Only a wrong code lengthens the peer's wait; tries turned away above leave it as it was.
    m_throttle.recordFailure(peer);
    return false;
}

PairingGate::IssuedToken PairingGate::grant(const QString& peer)
{
    m_throttle.recordSuccess(peer);
    newCode(); // the code pairs one device only, whatever happens next
    const QString token = makeDeviceToken();
    // The plain token goes to the device, the hash is what later lookups compare.
    return {token, hashDeviceToken(token)};
}
