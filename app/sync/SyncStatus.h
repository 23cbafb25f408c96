#pragma once

#include "core/enums/ConnectionMode.h"
#include "core/enums/ConnectionRoute.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The state a sync service publishes for the screens: the device sync engine on paired
// devices, the cloud sync service on the main register.
struct SyncStatus
{
    bool connected = false;           // the last pass reached the other side
    bool syncing = false;             // a pass is running
    qint64 pendingCount = 0;          // changes not yet sent
    std::optional<qint64> lastSyncAt; // end of the last successful pass, epoch ms
    std::optional<QString> lastError; // code of the last failure, cleared by a success
    qint64 clockOffsetMs = 0;         // the other side's clock minus this device's
    std::optional<ConnectionRoute> lastRoute;
    ConnectionMode connectionMode = ConnectionMode::auto_;
    bool relayLinked = false;

    bool operator==(const SyncStatus&) const = default;
};

Q_DECLARE_METATYPE(SyncStatus)
