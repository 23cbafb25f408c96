/*
 * Runs the network side that fits the device mode: the hub server on a main register, a sync
 * engine towards the paired hub on other devices. start() and later mode changes both lead to
 * followDeviceMode(), which shuts one side down before it starts the other. Without a value in
 * m_connection no engine is made. Pairing is a task that stops the engine before the wipe and
 * restarts it if no new connection results. The engine object comes and goes, so EngineStatusFeed
 * looks it up again at each syncEngineChanged.
 */
#include "shell/NetworkServices.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "shell/DeviceSettingsNotifier.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubClient.h"
#include "sync/client/HubPairing.h"
#include "sync/cloud/RelayConfigStore.h"
#include "sync/cloud/RelayRoute.h"
#include "sync/device/ConnectionModeNotifier.h"
#include "sync/engine/CloudRoute.h"
#include "sync/engine/ConnectionModeSetting.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubRuntime.h"

namespace {

const char* const listenVariable = "BREVANO_HUB_LISTEN";

// The relay route with the stores it reads its credentials from, kept together for as long as
// the engine holds the route.
struct RelayRouteHolder
{
    RelayRouteHolder(std::shared_ptr<Preferences> prefsIn,
                     std::shared_ptr<TokenStore> tokensIn,
                     std::shared_ptr<Scheduler> scheduler)
        : prefs(std::move(prefsIn))
        , tokens(std::move(tokensIn))
        , store(*prefs, *tokens)
        , route(store, std::move(scheduler))
    {
    }

    // The order of these members matters: store is built from *prefs and *tokens, and route from
    // store. They are destroyed in reverse, so the route goes first.
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<TokenStore> tokens;
    RelayConfigStore store;
    RelayRoute route;
};

std::shared_ptr<CloudRoute> makeRelayRoute(std::shared_ptr<Preferences> prefs,
                                           std::shared_ptr<TokenStore> tokens,
                                           std::shared_ptr<Scheduler> scheduler)
{
    auto holder =
        std::make_shared<RelayRouteHolder>(std::move(prefs), std::move(tokens), std::move(scheduler));
    // An aliasing pointer: it points at the route but shares ownership of the whole holder, so the
    // stores last as long as the route.
    return std::shared_ptr<CloudRoute>(holder, &holder->route);
}

} // namespace

// Null stands for the default endpoints, both when the variable is unset or blank and when its
// text is refused.
std::shared_ptr<HubEndpoints> hubEndpointsFromEnvironment()
{
    const QString text = qEnvironmentVariable(listenVariable).trimmed();
    if (text.isEmpty())
        return nullptr;
    // Splitting at the last colon leaves the colons of an IPv6 address in the host part. With no
    // colon, or nothing before it, portOk stays false and the text is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&portOk) : 0;
    const QHostAddress address(colon > 0 ? text.left(colon) : QString());
    // The range is checked before the cast to quint16, which would turn 70000 into 4464.
    if (!portOk || port > 65535 || address.isNull()) {
        logWarning(QStringLiteral("Hub dinleme adresi geçersiz, varsayılan kullanılıyor"), text);
        return nullptr;
    }
    auto endpoints = std::make_shared<HubEndpoints>();
    endpoints->address = address;
    endpoints->httpPort = quint16(port);
    endpoints->discoveryPort = 0;
    return endpoints;
}

NetworkServices::NetworkServices(Parts parts, DeviceSettingsNotifier& device, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_device(device)
{
    // Reads the raw mode: a device without one counts as hub in deviceMode() and loads no
    // connection.
    const std::optional<DeviceMode> mode = m_device.settings().mode;
    if (mode && *mode != DeviceMode::hub)
        m_connection = loadHubConnection(*m_parts.prefs, *m_parts.tokens, mode);
    connect(&m_device, &DeviceSettingsNotifier::deviceModeChanged, this, [this] {
        // Earlier changes need no action, since start() reads the mode that holds at that moment.
        if (m_started)
            followDeviceMode();
    });
    if (m_parts.connectionMode) {
        connect(m_parts.connectionMode.get(), &ConnectionModeNotifier::modeChanged, this, [this] {
            // Looks the engine up when the signal arrives, as it may have been dropped or replaced
            // since the connect.
            if (m_engine)
                m_engine->connectionModeChanged();
        });
    }
    if (m_parts.logHubAddress) {
        connect(m_parts.hub.get(), &HubRuntime::stateChanged, this,
                [address = *m_parts.logHubAddress](const HubRuntimeState& state) {
                    if (state.running && state.port)
                        logInfo(QStringLiteral("Hub sunucusu çalışıyor: %1:%2")
                                    .arg(address.toString())
                                    .arg(*state.port));
                });
    }
}

NetworkServices::~NetworkServices()
{
    // Releasing the pointer might not end the engine, because a pairing or a manual sync can hold
    // it too.
    if (m_engine)
        m_engine->dispose();
    m_parts.hub->stop();
}

void NetworkServices::start()
{
    if (m_started)
        return;
    m_started = true;
    followDeviceMode();
}

void NetworkServices::followDeviceMode()
{
    const DeviceMode mode = m_device.deviceMode();
    if (mode == DeviceMode::hub) {
        // The main register pushes to no hub; its own changes now queue for the cloud.
        dropSyncEngine();
        // Forgotten, so a later switch away from hub loads the connection from the stores again.
        m_connection.reset();
        m_parts.hub->start();
        return;
    }
    m_parts.hub->stop();
    // A change between two modes that are not hub keeps the loaded connection, and
    // startSyncEngine() then leaves a present engine alone.
    if (!m_connection)
        m_connection = loadHubConnection(*m_parts.prefs, *m_parts.tokens, mode);
    startSyncEngine();
}

void NetworkServices::dropSyncEngine()
{
    if (!m_engine)
        return;
    // A pass in flight ends at its next call and marks nothing more.
    m_engine->dispose();
    // Cleared before the signal, so that a listener asking for the engine finds none instead of
    // the disposed one.
    m_engine.reset();
    emit syncEngineChanged();
}

void NetworkServices::startSyncEngine()
{
    if (!m_connection || m_engine)
        return; // not paired: nothing to reach
    auto client = std::make_shared<HubClient>(m_connection->host, m_connection->port, m_connection->token,
                                              HubClient::defaultTimeoutMs, m_parts.scheduler);
    SyncEngine::Parts parts;
    parts.database = m_parts.database;
    parts.writeContext = m_parts.writeContext;
    parts.hubClient = std::move(client);
    parts.cloudRoute = m_parts.cloudRoute ? m_parts.cloudRoute
                                          : makeRelayRoute(m_parts.prefs, m_parts.tokens, m_parts.scheduler);
    // Either reader captures a shared pointer by value and is asked anew at each call, so it
    // depends neither on this object's lifetime nor on the mode at creation.
    if (m_parts.connectionMode) // it tells its listeners before it stores the new mode
        parts.readConnectionMode = [mode = m_parts.connectionMode] { return mode->mode(); };
    else
        parts.readConnectionMode = [prefs = m_parts.prefs] { return loadConnectionMode(*prefs); };
    parts.clock = m_parts.clock;
    parts.scheduler = m_parts.scheduler;
    m_engine = SyncEngine::create(std::move(parts));
    // Started before the signal, so listeners first see the engine after its start.
    m_engine->start();
    emit syncEngineChanged();
}

namespace {

// Runs `pairing` with the engine stopped before the wipe, starting it again when the pairing
// does not end in a new connection: the device stays with its earlier pairing.
template <typename T>
QCoro::Task<T> pairStoppingEngine(std::shared_ptr<SyncEngine> engine,
                                  PairingOptions options,
                                  std::function<QCoro::Task<T>(PairingOptions)> pairing,
                                  std::function<bool(const T&)> succeeded)
{
    // Shared with the hook, which runs inside the pairing. It stays false when the pairing ends
    // before the wipe, and the engine is then not started a second time.
    auto engineStopped = std::make_shared<bool>(false);
    if (engine) {
        options.beforeWipe = [engine, engineStopped]() -> QCoro::Task<void> {
            *engineStopped = true;
            // The flag is set before stop() is called, so a stop that fails also leads to a
            // restart below.
            return engine->stop();
        };
    }
    std::exception_ptr error;
    std::optional<T> result;
    try {
        result.emplace(co_await pairing(std::move(options)));
    } catch (...) {
        // Kept for later so that one restart check serves both an exception and an unsuccessful
        // result.
        error = std::current_exception();
    }
    // `error` is tested first because `result` is empty after an exception. After a success the
    // engine stays stopped: its client was made with the host, port and token of the earlier
    // connection.
    if (*engineStopped && (error || !succeeded(*result)))
        engine->start();
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*result);
}

} // namespace

QCoro::Task<Result<HubConnection>> NetworkServices::pair(
    QString addressText,
    QString codeText,
    DeviceMode mode,
    std::function<QCoro::Task<void>(HubConnection)> onPaired)
{
    // Held by the task: the scope may end while it waits.
    const std::shared_ptr<AppDatabase> database = m_parts.database;
    const std::shared_ptr<Preferences> prefs = m_parts.prefs;
    const std::shared_ptr<TokenStore> tokens = m_parts.tokens;
    const QString deviceId = m_parts.identity.deviceId;
    PairingOptions options;
    options.scheduler = m_parts.scheduler;
    std::function<QCoro::Task<Result<HubConnection>>(PairingOptions)> pairing =
        [=](PairingOptions opts) -> QCoro::Task<Result<HubConnection>> {
        PairingDevice device{*database, deviceId, mode, *prefs, *tokens};
        return submitPairing(addressText, codeText, device, onPaired, std::move(opts));
    };
    // A refusal arrives as a result that is not ok, without an exception, so it has to be
    // recognised here for the engine to restart.
    std::function<bool(const Result<HubConnection>&)> succeeded = [](const Result<HubConnection>& result) {
        return result.ok();
    };
    // Made before it is awaited: GCC 12 destroys temporaries of a co_await operand that convert
    // to a coroutine's parameters twice, which freed the captured stores under the pairing.
    QCoro::Task<Result<HubConnection>> task = pairStoppingEngine<Result<HubConnection>>(
        m_engine, std::move(options), std::move(pairing), std::move(succeeded));
    co_return co_await std::move(task);
}

QCoro::Task<HubConnection> NetworkServices::pairAt(QString code, QString host, quint16 port, DeviceMode mode)
{
    const std::shared_ptr<AppDatabase> database = m_parts.database;
    const std::shared_ptr<Preferences> prefs = m_parts.prefs;
    const std::shared_ptr<TokenStore> tokens = m_parts.tokens;
    const QString deviceId = m_parts.identity.deviceId;
    PairingOptions options;
    options.scheduler = m_parts.scheduler;
    std::function<QCoro::Task<HubConnection>(PairingOptions)> pairing =
        [=](PairingOptions opts) -> QCoro::Task<HubConnection> {
        PairingDevice device{*database, deviceId, mode, *prefs, *tokens};
        return pairWithHub(code, device, host, port, std::move(opts));
    };
    // This pairing returns a bare connection, so whatever it returns counts as success and only an
    // exception restarts the engine.
    std::function<bool(const HubConnection&)> succeeded = [](const HubConnection&) { return true; };
    // A named task for the same reason as in pair().
    QCoro::Task<HubConnection> task = pairStoppingEngine<HubConnection>(
        m_engine, std::move(options), std::move(pairing), std::move(succeeded));
    co_return co_await std::move(task);
}

NetworkHubPairing::NetworkHubPairing(std::shared_ptr<NetworkServices> services)
    : m_services(std::move(services))
{
}

QCoro::Task<void> NetworkHubPairing::pair(QString code, QString host, quint16 port, DeviceMode mode)
{
    // The copy lives in the coroutine's frame and keeps the services alive if this object is
    // destroyed during the wait.
    const std::shared_ptr<NetworkServices> services = m_services;
    co_await services->pairAt(std::move(code), std::move(host), port, mode);
}

EngineStatusFeed::EngineStatusFeed(std::shared_ptr<NetworkServices> services)
    : m_services(std::move(services))
{
    connect(m_services.get(), &NetworkServices::syncEngineChanged, this, &EngineStatusFeed::follow);
    // Called once by hand, since an engine may have been made before the connect.
    follow();
}

void EngineStatusFeed::follow()
{
    // The previous engine can outlive its replacement while a task holds it, so its signal is cut
    // off explicitly. On the first call the connection is empty and this does nothing.
    disconnect(m_engineConnection);
    SyncEngine* engine = m_services->syncEngine();
    if (engine)
        m_engineConnection =
            connect(engine, &SyncEngine::statusChanged, this, &SyncStatusFeed::statusChanged);
    // The signal needs a value, so a missing engine is sent as a default status, whereas status()
    // reports it as none.
    emit statusChanged(engine ? engine->status() : SyncStatus{});
}

std::optional<SyncStatus> EngineStatusFeed::status() const
{
    if (SyncEngine* engine = m_services->syncEngine())
        return engine->status();
    return std::nullopt;
}

void EngineStatusFeed::syncNow()
{
    // The engine is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. Without an engine the call does nothing.
    if (std::shared_ptr<SyncEngine> engine =
            m_services->syncEngine() ? m_services->syncEngine()->shared_from_this() : nullptr)
        detachTask(
            [](std::shared_ptr<SyncEngine> held) -> QCoro::Task<void> { co_await held->syncNow(); }(engine));
}
