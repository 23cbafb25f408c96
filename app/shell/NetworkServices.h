#pragma once

// The device's network side, started when the login page or the signed-in shell is first shown:
// on the main register the hub runtime, on a paired extra register or waiter device the sync
// engine, nothing on an unpaired device. Both follow the device mode without a reload: a device
// that becomes the main register drops its engine (it pushes to no hub any more) and starts the
// hub; one that stops being the main register frees the hub's ports at once and, when paired,
// starts its engine. A change of the connection mode starts a pass at once.
#include "core/DeviceIdentity.h"
#include "core/enums/DeviceMode.h"
#include "core/errors/Result.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"
#include "shell/BackgroundService.h"
#include "sync/client/HubConnection.h"
#include "sync/device/HubPairing.h"
#include "sync/device/SyncStatusFeed.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CloudRoute;
class ConnectionModeNotifier;
class DeviceSettingsNotifier;
class HubRuntime;
struct HubEndpoints;
class Preferences;
class SyncEngine;
class SyncWriteContext;
class TokenStore;

// Where the hub listens: every IPv4 interface on its standard ports. The environment variable
// BREVANO_HUB_LISTEN = "host:port" binds the server there instead, and discovery to that host
// on a free port, so that a test runs a hub on the loopback without taking the branch's ports;
// the server's bound address then goes to the log. None: the standard endpoints.
[[nodiscard]] std::shared_ptr<HubEndpoints> hubEndpointsFromEnvironment();

class NetworkServices final : public QObject, public BackgroundService
{
    Q_OBJECT

public:
    struct Parts
    {
        std::shared_ptr<HubRuntime> hub;
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<SyncWriteContext> writeContext;
        std::shared_ptr<Preferences> prefs;
        std::shared_ptr<TokenStore> tokens;
        DeviceIdentity identity;
        std::shared_ptr<CloudRoute> cloudRoute; // none: the relay route over the stored credentials
        // How the engine reaches the main register; none: the stored preference, read per pass.
        std::shared_ptr<ConnectionModeNotifier> connectionMode;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        // Where the hub listens, when its bound address goes to the log once it runs.
        std::optional<QHostAddress> logHubAddress;
    };

    NetworkServices(Parts parts, DeviceSettingsNotifier& device, QObject* parent = nullptr);
    ~NetworkServices() override;

    // Starts the hub or the sync engine; nothing when started.
    void start() override;
    [[nodiscard]] bool isStarted() const { return m_started; }

    // The saved pairing; none on the main register and on an unpaired device.
    [[nodiscard]] const std::optional<HubConnection>& hubConnection() const { return m_connection; }
    [[nodiscard]] SyncEngine* syncEngine() const { return m_engine.get(); }

    // "Pair Again" and the setup wizard's pairing: the form's address and code. Once the main
    // register accepts, the running sync engine stops before the local data is erased; when a
    // later step fails it starts again. `onPaired` then gets the new connection (the caller
    // reloads the application).
    QCoro::Task<Result<HubConnection>> pair(QString addressText,
                                            QString codeText,
                                            DeviceMode mode,
                                            std::function<QCoro::Task<void>(HubConnection)> onPaired);
    // The same for a host and port already parsed; refusals throw HubException.
    QCoro::Task<HubConnection> pairAt(QString code, QString host, quint16 port, DeviceMode mode);

signals:
    // The sync engine was built or dropped.
    void syncEngineChanged();

private:
    void followDeviceMode();
    void startSyncEngine();
    void dropSyncEngine();

    Parts m_parts;
    DeviceSettingsNotifier& m_device;
    std::optional<HubConnection> m_connection;
    std::shared_ptr<SyncEngine> m_engine;
    bool m_started = false;
};

// The pairing form's pairing through the network services: the running engine stops before
// the wipe and starts again when a later step fails.
class NetworkHubPairing final : public HubPairing
{
public:
    explicit NetworkHubPairing(std::shared_ptr<NetworkServices> services);
    QCoro::Task<void> pair(QString code, QString host, quint16 port, DeviceMode mode) override;

private:
    std::shared_ptr<NetworkServices> m_services;
};

// The device sync engine's status for the screens; none while the services run no engine. When
// the engine is built or dropped, `statusChanged` carries its status (or the initial one) and
// `status()` tells which.
class EngineStatusFeed final : public SyncStatusFeed
{
    Q_OBJECT

public:
    explicit EngineStatusFeed(std::shared_ptr<NetworkServices> services);

    [[nodiscard]] std::optional<SyncStatus> status() const override;
    void syncNow() override;

private:
    void follow();

    std::shared_ptr<NetworkServices> m_services;
    QMetaObject::Connection m_engineConnection;
};
