#pragma once

#include "core/time/QtScheduler.h"
#include "sync/CloudRelayLink.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class Preferences;
class Scheduler;
class TokenStore;

// The main register's side of linking paired devices to the cloud relay: what the hub server's
// "/cloud/link" route calls, and what unpairing calls. Each call builds its own client from
// the cloud settings and closes it when done.
class CloudLink final : public CloudRelayLink
{
public:
    CloudLink(const Preferences& prefs,
              const TokenStore& tokens,
              std::shared_ptr<Scheduler> scheduler = QtScheduler::shared());

    // Registers the device at the relay under its id, name and mode, and returns what the
    // device needs: the cloud's address, its relay token, the branch and where its cloud pull
    // starts. None when the main register has no cloud (the route answers "CLOUD_UNAVAILABLE");
    // a failed registration throws (the route answers "CLOUD_ERROR").
    QCoro::Task<std::optional<RelayCredentials>> linkDevice(PairedDevice device) override;
    // Removes the device from the relay; nothing without a cloud. Failures reach the caller.
    QCoro::Task<void> unlinkDevice(QString deviceId) override;

private:
    const Preferences& m_prefs;
    const TokenStore& m_tokens;
    std::shared_ptr<Scheduler> m_scheduler;
};
