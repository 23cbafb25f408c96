/*
 * Keeps a paired device's link to its main register across restarts: the token goes to the token
 * store, the rest to the preferences. Loading yields a connection only when host, token and branch
 * id are all present.
 */
#include "sync/client/HubConnection.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"

namespace {

const QString hostKey = QStringLiteral("hub.host");
const QString portKey = QStringLiteral("hub.port");
const QString nameKey = QStringLiteral("hub.name");
const QString branchKey = QStringLiteral("device.branchId");

} // namespace

std::optional<HubConnection> loadHubConnection(const Preferences& prefs,
                                               const TokenStore& tokens,
                                               std::optional<DeviceMode> mode)
{
    // A main register, or a device with no mode yet, has no link even if old values are still
    // stored.
    if (!mode || *mode == DeviceMode::hub)
        return std::nullopt;
    const std::optional<QString> host = prefs.stringValue(hostKey);
    const std::optional<QString> token = tokens.readToken(QString::fromLatin1(TokenStore::hubToken));
    const std::optional<QString> branchId = prefs.stringValue(branchKey);
    if (!host || !token || !branchId)
        return std::nullopt;
    HubConnection connection;
    connection.host = *host;
    const qint64 port = prefs.intValue(portKey).value_or(8787);
    // The range is checked before narrowing to int, so 0, 70000 or 4294967297 all give 8787
    // instead of a wrapped port.
    connection.port = port > 0 && port <= 65535 ? int(port) : 8787;
    connection.token = *token;
    connection.name = prefs.stringValue(nameKey).value_or(*host);
    connection.branchId = *branchId;
    return connection;
}

QCoro::Task<void> saveHubConnection(Preferences& prefs, TokenStore& tokens, HubConnection connection)
{
    prefs.setString(hostKey, connection.host);
    prefs.setInt(portKey, connection.port);
    auto writing = tokens.writeToken(QString::fromLatin1(TokenStore::hubToken), connection.token);
    co_await std::move(writing);
    // Reached only once the token write has finished without throwing; on a first save, stopping
    // earlier leaves no branch id, so loading returns none.
    prefs.setString(nameKey, connection.name);
    prefs.setString(branchKey, connection.branchId);
}
