#pragma once

// The saved pairing of an extra register or waiter device: which main register it belongs to
// and with which token. Host, port and name live in the preferences ("hub.host", "hub.port",
// "hub.name"), the branch in "device.branchId", the token only in the token store ("hub.token").
#include "core/enums/DeviceMode.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class Preferences;
class TokenStore;

struct HubConnection
{
    QString host;
    int port = 8787;
    QString token;
    QString name; // the main register's display name
    QString branchId;

    // host + ":" + port
    [[nodiscard]] QString address() const { return host + QLatin1Char(':') + QString::number(port); }

    bool operator==(const HubConnection&) const = default;
};

// None on the main register (device mode hub or not set) and on a device that lacks any of
// "hub.host", "hub.token" and "device.branchId". The port defaults to 8787 (also for a stored
// number no port can be), the name to the host.
[[nodiscard]] std::optional<HubConnection> loadHubConnection(const Preferences& prefs,
                                                             const TokenStore& tokens,
                                                             std::optional<DeviceMode> mode);

// Writes host, port, token, name and branch, in this order; a failure to persist reaches the
// caller.
QCoro::Task<void> saveHubConnection(Preferences& prefs, TokenStore& tokens, HubConnection connection);
