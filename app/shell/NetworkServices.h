#pragma once

// The network work of one application scope: on the main register the hub server and the LAN
// discovery responder, on a paired extra register or waiter device the sync engine; nothing on
// an unpaired device. Started when the screens that need it first show, stopped with the scope.
#include "core/DeviceIdentity.h"
#include "core/enums/DeviceMode.h"
#include "core/errors/Result.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"
#include "shell/BackgroundService.h"
#include "sync/client/HubConnection.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CloudRoute;
class DiscoveryResponder;
class HubServer;
class Preferences;
class SyncEngine;
class SyncWriteContext;
class TokenStore;

// Where the hub listens: all IPv4 interfaces on 8787 (discovery on 8788). The environment
// variable BREVANO_HUB_LISTEN = "host:port" binds the server there instead, and discovery to
// that host on a free port, so that a test runs a hub on the loopback without taking the
// branch's ports; the server's bound address then goes to the log.
struct HubListenAddress
{
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = 8787;
    std::optional<quint16> discoveryPort; // none: 8788
};
[[nodiscard]] HubListenAddress hubListenAddressFromEnvironment();

class NetworkServices final : public BackgroundService
{
public:
    struct Parts
    {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<SyncWriteContext> writeContext;
        std::shared_ptr<Preferences> prefs;
        std::shared_ptr<TokenStore> tokens;
        DeviceIdentity identity;
        std::optional<DeviceMode> mode;         // none counts as the main register
        std::shared_ptr<CloudRoute> cloudRoute; // none: the relay route over the stored credentials
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        HubListenAddress listen;
    };

    explicit NetworkServices(Parts parts);
    ~NetworkServices() override;
    NetworkServices(const NetworkServices&) = delete;
    NetworkServices& operator=(const NetworkServices&) = delete;

    // Starts the hub or the sync engine; nothing when started.
    void start() override;
    [[nodiscard]] bool isStarted() const { return m_started; }

    // The saved pairing; none on the main register and on an unpaired device.
    [[nodiscard]] const std::optional<HubConnection>& hubConnection() const { return m_connection; }
    [[nodiscard]] SyncEngine* syncEngine() const { return m_engine.get(); }
    [[nodiscard]] HubServer* hubServer() const { return m_hubServer.get(); }
    // The hub's bound port once it runs.
    [[nodiscard]] std::optional<quint16> hubPort() const;

    // "Pair Again" and the setup wizard's pairing: the form's address and code. Once the main
    // register accepts, the running sync engine stops before the local data is erased; when a
    // later step fails it starts again. `onPaired` then gets the new connection (the caller
    // reloads the application).
    QCoro::Task<Result<HubConnection>> pair(QString addressText,
                                            QString codeText,
                                            DeviceMode mode,
                                            std::function<QCoro::Task<void>(HubConnection)> onPaired);

private:
    QCoro::Task<void> startHub();

    Parts m_parts;
    std::optional<HubConnection> m_connection;
    std::unique_ptr<HubServer> m_hubServer;
    std::unique_ptr<DiscoveryResponder> m_discovery;
    std::shared_ptr<SyncEngine> m_engine;
    bool m_started = false;
};
