#include "shell/NetworkServices.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubClient.h"
#include "sync/client/HubPairing.h"
#include "sync/cloud/RelayConfigStore.h"
#include "sync/cloud/RelayRoute.h"
#include "sync/discovery/DiscoveryResponder.h"
#include "sync/engine/CloudRoute.h"
#include "sync/engine/ConnectionModeSetting.h"
#include "sync/engine/SyncEngine.h"
#include "sync/hub/HubServer.h"

#include <QPointer>

namespace {

const char* const listenVariable = "BREVANO_HUB_LISTEN";

// A free coroutine: what it needs after a wait lives in its frame, and the objects it starts
// are guarded, since the scope may end while the hub starts.
QCoro::Task<void> startHubRuntime(QPointer<HubServer> server,
                                  QPointer<DiscoveryResponder> discovery,
                                  HubListenAddress listen,
                                  bool logAddress)
{
    try {
        const quint16 port = co_await server->startHttp(listen.address, listen.port);
        if (!server)
            co_return;
        if (logAddress)
            logInfo(QStringLiteral("Hub sunucusu çalışıyor: %1:%2").arg(listen.address.toString()).arg(port));
        if (discovery)
            discovery->startResponder(listen.discoveryPort ? listen.address
                                                           : QHostAddress(QHostAddress::AnyIPv4),
                                      listen.discoveryPort.value_or(discoveryPort));
    } catch (...) {
        // The hub panel shows it; whatever started before the failure keeps running.
        logWarning(QStringLiteral("Hub sunucusu başlatılamadı"), describeException(std::current_exception()));
    }
}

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
    return std::shared_ptr<CloudRoute>(holder, &holder->route);
}

} // namespace

HubListenAddress hubListenAddressFromEnvironment()
{
    HubListenAddress listen;
    const QString text = qEnvironmentVariable(listenVariable).trimmed();
    if (text.isEmpty())
        return listen;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&portOk) : 0;
    const QHostAddress address(colon > 0 ? text.left(colon) : QString());
    if (!portOk || port > 65535 || address.isNull()) {
        logWarning(QStringLiteral("Hub dinleme adresi geçersiz, varsayılan kullanılıyor"), text);
        return listen;
    }
    listen.address = address;
    listen.port = quint16(port);
    listen.discoveryPort = 0;
    return listen;
}

NetworkServices::NetworkServices(Parts parts)
    : m_parts(std::move(parts))
{
    if (!m_parts.mode || *m_parts.mode == DeviceMode::hub)
        return;
    m_connection = loadHubConnection(*m_parts.prefs, *m_parts.tokens, m_parts.mode);
}

NetworkServices::~NetworkServices()
{
    if (m_engine)
        m_engine->dispose();
    if (m_discovery)
        m_discovery->stopResponder();
    if (m_hubServer)
        m_hubServer->dispose();
}

std::optional<quint16> NetworkServices::hubPort() const
{
    return m_hubServer ? m_hubServer->port() : std::nullopt;
}

void NetworkServices::start()
{
    if (m_started)
        return;
    m_started = true;
    const bool isHub = !m_parts.mode || *m_parts.mode == DeviceMode::hub;
    if (isHub) {
        HubServer::Services services;
        services.clock = m_parts.clock;
        m_hubServer =
            std::make_unique<HubServer>(*m_parts.database, *m_parts.writeContext, std::move(services));
        HubServer* server = m_hubServer.get();
        m_discovery = std::make_unique<DiscoveryResponder>([server] { return server->currentHubInfo(); });
        detachTask(startHubRuntime(server, m_discovery.get(), m_parts.listen,
                                   m_parts.listen.discoveryPort.has_value()));
        return;
    }
    if (!m_connection)
        return; // not paired: nothing to reach
    auto client = std::make_shared<HubClient>(m_connection->host, m_connection->port, m_connection->token,
                                              HubClient::defaultTimeoutMs, m_parts.scheduler);
    SyncEngine::Parts parts;
    parts.database = m_parts.database;
    parts.writeContext = m_parts.writeContext;
    parts.hubClient = std::move(client);
    parts.cloudRoute = m_parts.cloudRoute ? m_parts.cloudRoute
                                          : makeRelayRoute(m_parts.prefs, m_parts.tokens, m_parts.scheduler);
    parts.readConnectionMode = [prefs = m_parts.prefs] { return loadConnectionMode(*prefs); };
    parts.clock = m_parts.clock;
    parts.scheduler = m_parts.scheduler;
    m_engine = SyncEngine::create(std::move(parts));
    m_engine->start();
}

QCoro::Task<Result<HubConnection>> NetworkServices::pair(
    QString addressText,
    QString codeText,
    DeviceMode mode,
    std::function<QCoro::Task<void>(HubConnection)> onPaired)
{
    // Held by the task: the scope may end while it waits.
    const std::shared_ptr<SyncEngine> engine = m_engine;
    const std::shared_ptr<AppDatabase> database = m_parts.database;
    const std::shared_ptr<Preferences> prefs = m_parts.prefs;
    const std::shared_ptr<TokenStore> tokens = m_parts.tokens;
    PairingDevice device{*database, m_parts.identity.deviceId, mode, *prefs, *tokens};
    PairingOptions options;
    options.scheduler = m_parts.scheduler;
    bool engineStopped = false;
    if (engine) {
        options.beforeWipe = [engine, &engineStopped]() -> QCoro::Task<void> {
            engineStopped = true;
            return engine->stop();
        };
    }
    std::exception_ptr error;
    std::optional<Result<HubConnection>> result;
    try {
        result.emplace(co_await submitPairing(std::move(addressText), std::move(codeText), device,
                                              std::move(onPaired), std::move(options)));
    } catch (...) {
        error = std::current_exception();
    }
    if (engineStopped && (error || !result->ok()))
        engine->start(); // the device stays with its earlier pairing
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*result);
}
