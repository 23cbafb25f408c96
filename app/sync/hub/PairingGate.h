#pragma once

// The hub's pairing code and who may try it: the code shown on the panel, the throttle per peer and over all
// peers, and the log of refused tries. A wrong try leaves the code valid; a pairing uses it up. Neither the
// code nor the text tried is ever logged.
#include "core/time/Clock.h"
#include "sync/hub/HubLimits.h"
#include "sync/hub/PairingCode.h"
#include "sync/hub/PairingRefusalLog.h"
#include "sync/hub/PairingThrottle.h"

#include <QString>

#include <functional>
#include <memory>

class PairingGate
{
public:
    // `codeChanged` hears of every new code that stands (renewed, replaced or used up).
    PairingGate(std::shared_ptr<const Clock> clock,
                const HubLimits& limits,
                std::function<void(const QString&)> codeChanged);

    // The code to show; creates or renews it.
    QString currentCode();
    // Replaces the code now (the panel's "New Code").
    QString newCode();

    // Whether `presented`, from `peer`, is the code and may be looked at now.
    bool accept(const QString& presented, const QString& peer);

    struct IssuedToken
    {
        QString token;
        QString hash;
    };
    // After a right code: a new code stands, and the new device's token is made.
    IssuedToken grant(const QString& peer);

private:
    PairingCode m_code;
    PairingThrottle m_throttle;
    PairingRefusalLog m_refusals;
    std::function<void(const QString&)> m_codeChanged;
};
