#pragma once

#include "core/time/QtScheduler.h"
#include "data/tables/PairedDevicesTable.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class Preferences;
class Scheduler;
class TokenStore;

// The main register's side of linking paired devices to the cloud relay: what the hub's
// "/cloud/link" route calls, and what unpairing calls. Each call builds its own client from
// the cloud settings and closes it when done.
class CloudLink
{
public:
    CloudLink(const Preferences& prefs,
              const TokenStore& tokens,
              std::shared_ptr<Scheduler> scheduler = QtScheduler::shared());

    // Registers the device at the relay under its id, name and mode, and returns what the
    // device needs: {"baseUrl", "token", "branchId", "cursor"}. None when the main register has
    // no cloud (the route answers "CLOUD_UNAVAILABLE"); a failed registration throws (the route
    // answers "CLOUD_ERROR").
    QCoro::Task<std::optional<QJsonObject>> linkDevice(PairedDevice device);
    // Removes the device from the relay; nothing without a cloud. Failures reach the caller.
    QCoro::Task<void> unlinkDevice(QString deviceId);

private:
    const Preferences& m_prefs;
    const TokenStore& m_tokens;
    std::shared_ptr<Scheduler> m_scheduler;
};
