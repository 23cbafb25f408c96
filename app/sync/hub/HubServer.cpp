/*
 * Serves the branch's devices over HTTP and WebSocket, and ties together the parts that do the
 * work. The router hands a request to runRoute, which authenticates the sender where the route
 * asks for it, runs the endpoint and turns exceptions into error answers. startHttp loads the
 * active tokens before it binds, then watches the outbox so that new sequence numbers reach the
 * open sockets. stop() undoes the binding but keeps the pairing and lock objects for a later
 * start. Coroutines here can outlive the server, so they check a QPointer or copy shared members
 * before they wait.
 */
#include "sync/hub/HubServer.h"

#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "core/time/SystemClock.h"
#include "data/AppDatabase.h"
#include "data/DbError.h"
#include "data/InvalidDataError.h"
#include "data/LiveQuery.h"
#include "data/tables/OutboxTable.h"
#include "sync/CloudRelayLink.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/StoredPrintJobs.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/ChangeSizeLimit.h"
#include "sync/hub/DeviceSockets.h"
#include "sync/hub/GuardedTcpServer.h"
#include "sync/hub/HubHttpServer.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/OutboxFeed.h"
#include "sync/hub/routes/HubRoutes.h"
#include "sync/locks/TicketLockTable.h"

#include <QCoroSignal>
#include <QWebSocket>

namespace {

constexpr int sqliteConstraint = 19;

const QString defaultHubName = QStringLiteral("Brevano Hub");

// Admits the sender where the route asks for it (before the body is read), runs the route, and maps its
// failures: malformed input 400 "BAD_REQUEST", anything else the generic 500. Runs on by itself; it answers
// every failure.
QCoro::Task<void> runRoute(HubContext& context,
                           HubEndpoint& route,
                           QPointer<QObject> server,
                           HubRequest request,
                           std::shared_ptr<HubResponder> responder)
{
    // Copied up front for the log lines below: the endpoint belongs to the server, which may be
    // gone by the time the route fails.
    const QString path = route.path();
    try {
        HubCall call{std::move(request), std::nullopt, responder, server};
        if (route.access() != RouteAccess::open && !route.looksUpSenderItself()) {
            const std::optional<SenderLookup> sender = context.senderOrRefuse(call.request, *responder);
            if (!sender)
                co_return;
            std::optional<PairedDevice> device =
                co_await context.store.authenticate(sender->tokenHash, sender->now, sender->address);
            // The server is tested before context is touched, because the context is a member of
            // it and may have vanished during the lookup. In that case the request ends without an
            // answer from here.
            if (!server || !context.admit(*sender, device, route.access(), *responder))
                co_return;
            call.device = std::move(device);
        }
        co_await route.handle(std::move(call));
    } catch (const FormatError&) {
        responder->error(400, QLatin1StringView("BAD_REQUEST"));
    } catch (const InvalidDataError&) {
        responder->error(400, QLatin1StringView("BAD_REQUEST"));
    } catch (const DbError& error) {
        // A broken constraint is put down to the data the device sent, so it gets a 400 and is not
        // logged; other database errors are logged and answered as server errors.
        if (error.code() == sqliteConstraint) {
            responder->error(400, QLatin1StringView("BAD_REQUEST"));
        } else {
            logError(QStringLiteral("Hub isteği başarısız: ") + path,
                     describeException(std::current_exception()));
            responder->serverError();
        }
    } catch (...) {
        logError(QStringLiteral("Hub isteği başarısız: ") + path,
                 describeException(std::current_exception()));
        responder->serverError();
    }
}

} // namespace

// The members are built in the order the header declares them, and the list relies on it. The lock
// table reads services.clock before m_clock moves it away, the context takes references to parts
// built before it, and the router walks the finished m_routes. The context's callback uses
// m_sockets, which is built after it, so it must not be called during construction.
HubServer::HubServer(AppDatabase& database,
                     SyncWriteContext& writeContext,
                     Services services,
                     QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_writeContext(writeContext)
    , m_hubName(std::move(services.hubName))
    , m_lockTable(services.lockTable ? std::move(services.lockTable)
                                     : std::make_shared<TicketLockTable>(
                                           services.clock ? services.clock : SystemClock::shared()))
    , m_cloudLink(std::move(services.cloudLink))
    , m_clock(services.clock ? std::move(services.clock) : SystemClock::shared())
    , m_limits(services.limits)
    , m_applier(std::make_shared<RemoteChangeApplier>(database, writeContext, true, m_clock))
    , m_store(database, writeContext)
    , m_pairing(m_clock, m_limits, [this](const QString& code) { emit pairingCodeChanged(code); })
    , m_context({this, database, writeContext, m_limits, m_clock, m_store, m_tokens, m_pairing, m_applier,
                 services.printHandler ? std::move(services.printHandler)
                                       : std::make_shared<StoredPrintJobs>(database, m_clock),
                 m_lockTable, std::move(services.callerRingHandler), m_cloudLink,
                 [this] { return currentHubInfo(); }, [this](qint64 seq) { m_sockets->outboxSeqRead(seq); }})
    , m_sockets(new DeviceSockets(m_context, m_limits, this))
    , m_routes(makeHubRoutes(m_context))
    , m_router(buildRouter())
{
    connect(m_sockets, &DeviceSockets::connectedDevicesChanged, this, &HubServer::connectedDevicesChanged);
}

// QObject deletes its children, m_sockets among them, only after this class's own members are
// gone, so connections and events are shut down here while the context still exists.
HubServer::~HubServer() { dispose(); }

// --- Lifecycle ---

QCoro::Task<quint16> HubServer::startHttp(QHostAddress address, quint16 port)
{
    QPointer<HubServer> self(this);
    // A second start does not bind again. It waits for the first one and then shares its port, or
    // throws if that one left none.
    if (m_starting) {
        co_await qCoro(this, &HubServer::startFinished);
        if (!self || !m_port)
            throw StateError(QStringLiteral("Hub sunucusu başlatılamadı"));
    }
    if (m_port)
        co_return *m_port;

    m_starting = true;
    const int generation = m_generation;
    // Must run on every way out once m_starting is set; otherwise later starts would wait forever.
    // The flag drops before the signal, so a woken caller sees a finished start.
    auto finish = [&] {
        if (!self)
            return;
        m_starting = false;
        emit startFinished();
    };
    QList<PairedDevice> devices;
    try {
        devices = co_await m_store.activeDevices();
    } catch (...) {
        finish();
        throw;
    }
    // A stop during the read has raised the generation, say from 0 to 1, and binding now would
    // bring back a server that was just switched off. Nothing below suspends again, so one check
    // is enough.
    if (!self || generation != m_generation) {
        finish();
        throw StateError(QStringLiteral("Hub sunucusu başlarken durduruldu"));
    }
    // Entries of an earlier run are dropped, and the table is filled before the listener binds, so
    // a device that connects at once already finds its token there.
    m_tokens.clear();
    for (const PairedDevice& device : devices)
        m_tokens.put(device.tokenHash, {device.deviceId, device.mode});

    auto* tcp = new GuardedTcpServer(m_limits, &m_router, this);
    if (!tcp->listen(address, port)) {
        // Read before the delete, since the text belongs to the listener.
        const QString reason = tcp->errorString();
        delete tcp;
        finish();
        throw StateError(QStringLiteral("Hub sunucusu başlatılamadı: ") + reason);
    }
    auto* http = new HubHttpServer(m_router, this);
    tcp->setReader(http);
    http->bind(tcp); // the HTTP server takes the listener as its child
    connect(http, &QAbstractHttpServer::newWebSocketConnection, this, &HubServer::takeWebSockets);
    m_tcp = tcp;
    m_http = http;
    // Taken from the listener and not from the argument: asked for port 0, the system picks a free
    // one.
    m_port = tcp->serverPort();

    m_sockets->resetSeq();
    m_outboxWatch = m_database.watch(
        {m_database.outbox()}, [](Connection& c) { return highestOutboxSeq(c); }, this,
        [this](qint64 seq) { m_sockets->outboxSeqRead(seq); });
    finish();
    co_return *m_port;
}

void HubServer::stop()
{
    ++m_generation;
    // The watch goes first, so no new sequence number is sent to sockets that are being closed.
    delete m_outboxWatch.data();
    m_sockets->closeAll();
    if (m_tcp)
        m_tcp->closeAll();
    // Deletion waits for the event loop, so a stop called from one of the HTTP server's own
    // signals does not destroy it in mid-call. The listener is its child and goes with it.
    if (m_http)
        m_http->deleteLater();
    m_http = nullptr;
    m_tcp = nullptr;
    m_port.reset();
}

// Has to bear being called twice: HubRuntime::stop() calls it, and the destructor does so again.
void HubServer::dispose()
{
    stop();
    m_sockets->dispose();
}

HubInfo HubServer::currentHubInfo() const
{
    HubInfo info;
    info.name = m_hubName ? m_hubName() : defaultHubName;
    info.hubDeviceId = m_writeContext.deviceId();
    info.branchId = m_writeContext.branchId();
    info.port = m_port.value_or(defaultPort);
    info.serverTime = m_clock->nowMs();
    return info;
}

HubRouter HubServer::buildRouter()
{
    HubRouter router(m_limits,
                     [this](const QString& token) { return m_context.knownSender(token).has_value(); });
    for (const std::unique_ptr<HubEndpoint>& endpoint : m_routes) {
        // The handlers keep this bare pointer. It stays valid because m_routes is not changed
        // after construction and is declared before m_router, so it is destroyed after it.
        HubEndpoint* route = endpoint.get();
        HubRoute entry;
        entry.method = route->method();
        entry.path = route->path();
        entry.access = route->access();
        entry.bodyLimit = route->bodyLimit();
        entry.handle = [this, route](HubRequest request, std::shared_ptr<HubResponder> responder) {
            runRoute(m_context, *route, QPointer<QObject>(this), std::move(request), std::move(responder));
        };
        if (route->takesUpgrade())
            entry.checkUpgrade = [route](const HubRequest& request) { return route->checkUpgrade(request); };
        router.add(std::move(entry));
    }
    return router;
}

// --- Pairing and devices ---

QString HubServer::currentPairingCode() { return m_pairing.currentCode(); }

QString HubServer::newPairingCode() { return m_pairing.newCode(); }

QCoro::Task<std::optional<PairedDevice>> HubServer::authenticateDevice(std::optional<QString> token,
                                                                       std::optional<QString> address)
{
    co_return co_await m_context.authenticate(std::move(token), std::move(address));
}

QCoro::Task<std::optional<PairedDevice>> HubServer::findActivePairedDevice(QString deviceId)
{
    co_return co_await m_store.findActive(std::move(deviceId));
}

QCoro::Task<PushResponse> HubServer::applyRelayedPush(PushRequest push, QString senderDeviceId)
{
    // The applier, the clock and the limit are copied before the first wait, because the server
    // may be destroyed while the push is in flight; nothing after that wait reads a member.
    const std::shared_ptr<RemoteChangeApplier> applier = m_applier;
    const std::shared_ptr<const Clock> clock = m_clock;
    const qint64 maxChangeBytes = m_limits.maxChangeBytes;
    const std::optional<PairedDevice> device = co_await m_store.findActive(senderDeviceId);
    if (device && !accessRefusal(RouteAccess::device, device->mode) && push.deviceId == senderDeviceId) {
        // Oversized changes are sorted out before the list is moved to the applier, and join its
        // rejections afterwards, so the sender gets one answer covering both.
        const QList<RejectedChange> oversized = takeOversizedChanges(push.changes, maxChangeBytes);
        PushResponse response = co_await applier->applyIncomingChanges(std::move(push.changes),
                                                                       enumByCode<DeviceMode>(device->mode));
        response.rejected += oversized;
        co_return response;
    }
    PushResponse refused;
    for (const ChangeRecord& change : push.changes)
        refused.rejected.append({change.changeId, QStringLiteral("UNAUTHORIZED")});
    refused.serverTime = clock->nowMs();
    co_return refused;
}

QCoro::Task<void> HubServer::unpairDevice(QString deviceId)
{
    QPointer<HubServer> self(this);
    const std::shared_ptr<CloudRelayLink> cloudLink = m_cloudLink;
    // The stored revocation comes first. If it throws, the token table, the sockets and the relay
    // are left as they were; once it has succeeded, a relay failure no longer undoes the
    // unpairing.
    co_await m_store.revoke(deviceId, m_clock->nowMs());
    if (self) {
        m_tokens.removeDevice(deviceId);
        m_sockets->closeDevice(deviceId);
    }
    if (!cloudLink)
        co_return;
    try {
        co_await cloudLink->unlinkDevice(deviceId);
    } catch (...) {
        logWarning(QStringLiteral("Cihaz bulut aktarıcısından kaldırılamadı"),
                   describeException(std::current_exception()));
    }
}

// --- Sockets ---

QSet<QString> HubServer::connectedDeviceIds() const { return m_sockets->connectedDeviceIds(); }

void HubServer::takeWebSockets()
{
    // Takes everything that is pending, and looks at m_http on each pass because handling a socket
    // may lead to a stop, which clears it.
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (socket)
            m_sockets->take(socket.release());
    }
}
