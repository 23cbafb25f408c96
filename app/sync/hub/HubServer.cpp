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
#include "sync/hub/DeviceToken.h"
#include "sync/hub/GuardedTcpServer.h"
#include "sync/hub/HubHttpServer.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/OutboxFeed.h"
#include "sync/locks/TicketLockTable.h"

#include <QCoroSignal>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

constexpr int sqliteConstraint = 19;

const QString defaultHubName = QStringLiteral("Brevano Hub");

} // namespace

HubServer::HubServer(AppDatabase& database,
                     SyncWriteContext& writeContext,
                     Services services,
                     QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_writeContext(writeContext)
    , m_hubName(std::move(services.hubName))
    , m_printHandler(std::move(services.printHandler))
    , m_lockTable(std::move(services.lockTable))
    , m_callerRingHandler(std::move(services.callerRingHandler))
    , m_cloudLink(std::move(services.cloudLink))
    , m_clock(services.clock ? std::move(services.clock) : SystemClock::shared())
    , m_limits(services.limits)
    , m_applier(std::make_shared<RemoteChangeApplier>(database, writeContext, true, m_clock))
    , m_store(database, writeContext)
    , m_pairingCode(m_clock)
    , m_pairingThrottle(m_clock,
                        {m_limits.pairingFirstDelayMs, m_limits.pairingMaxDelayMs,
                         m_limits.pairingCheckIntervalMs, m_limits.pairingCheckBurst})
    , m_pairingRefusals(m_clock, m_limits.pairingLogIntervalMs)
    , m_router(buildRouter())
{
    if (!m_printHandler)
        m_printHandler = std::make_shared<StoredPrintJobs>(database, m_clock);
    if (!m_lockTable)
        m_lockTable = std::make_shared<TicketLockTable>(m_clock);
}

HubServer::~HubServer() { dispose(); }

// --- Lifecycle ---

QCoro::Task<quint16> HubServer::startHttp(QHostAddress address, quint16 port)
{
    QPointer<HubServer> self(this);
    if (m_starting) {
        co_await qCoro(this, &HubServer::startFinished);
        if (!self || !m_port)
            throw StateError(QStringLiteral("Hub sunucusu başlatılamadı"));
    }
    if (m_port)
        co_return *m_port;

    m_starting = true;
    const int generation = m_generation;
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
    if (!self || generation != m_generation) {
        finish();
        throw StateError(QStringLiteral("Hub sunucusu başlarken durduruldu"));
    }
    m_tokens.clear();
    for (const PairedDevice& device : devices)
        m_tokens.put(device.tokenHash, {device.deviceId, device.mode});

    auto* tcp = new GuardedTcpServer(m_limits, &m_router, this);
    if (!tcp->listen(address, port)) {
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
    m_port = tcp->serverPort();

    m_lastBroadcastSeq.reset();
    m_outboxWatch = m_database.watch(
        {m_database.outbox()}, [](Connection& c) { return highestOutboxSeq(c); }, this,
        [this](qint64 seq) { outboxSeqRead(seq); });
    finish();
    co_return *m_port;
}

void HubServer::stop()
{
    ++m_generation;
    delete m_outboxWatch.data();
    QList<QWebSocket*> sockets;
    for (const QList<QWebSocket*>& ofDevice : std::as_const(m_socketsByDevice))
        sockets += ofDevice;
    const bool hadSockets = !m_socketsByDevice.isEmpty();
    m_socketsByDevice.clear();
    m_deviceOfSocket.clear();
    closeSockets(sockets);
    if (hadSockets)
        emitConnectedDevices();
    if (m_tcp)
        m_tcp->closeAll();
    if (m_http)
        m_http->deleteLater();
    m_http = nullptr;
    m_tcp = nullptr;
    m_port.reset();
}

void HubServer::dispose()
{
    stop();
    m_disposed = true;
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

// --- Routes ---

HubRouter HubServer::buildRouter()
{
    using Method = QHttpServerRequest::Method;
    HubRouter router(m_limits,
                     [this](const QString& token) { return m_tokens.contains(hashDeviceToken(token)); });
    const qint64 small = m_limits.smallBodyBytes;
    addRoute(router, Method::Get, QStringLiteral("/health"), RouteAccess::open, small,
             &HubServer::handleHealth);
    addRoute(router, Method::Post, QStringLiteral("/pair"), RouteAccess::open, small, &HubServer::handlePair);
    addRoute(router, Method::Post, QStringLiteral("/caller/pair"), RouteAccess::open, small,
             &HubServer::handleCallerPair);
    addRoute(router, Method::Post, QStringLiteral("/caller/ring"), RouteAccess::caller, small,
             &HubServer::handleCallerRing);
    addRoute(router, Method::Post, QStringLiteral("/cloud/link"), RouteAccess::anyDevice, small,
             &HubServer::handleCloudLink);
    addRoute(router, Method::Post, QStringLiteral("/sync/push"), RouteAccess::device, m_limits.pushBodyBytes,
             &HubServer::handlePush, &HubServer::readPush, true);
    addRoute(router, Method::Get, QStringLiteral("/sync/pull"), RouteAccess::device, small,
             &HubServer::handlePull, nullptr, true);
    addRoute(router, Method::Get, QStringLiteral("/sync/ws"), RouteAccess::device, small,
             &HubServer::handleSyncSocket);
    addRoute(router, Method::Post, QStringLiteral("/print"), RouteAccess::device, m_limits.printBodyBytes,
             &HubServer::handlePrint);
    addRoute(router, Method::Post, QStringLiteral("/locks/acquire"), RouteAccess::device, small,
             &HubServer::handleLockAcquire);
    addRoute(router, Method::Post, QStringLiteral("/locks/release"), RouteAccess::device, small,
             &HubServer::handleLockRelease);
    return router;
}

void HubServer::addRoute(HubRouter& router,
                         QHttpServerRequest::Method method,
                         const QString& path,
                         RouteAccess access,
                         qint64 bodyLimit,
                         Handler handler,
                         Preflight preflight,
                         bool lookupInHandler)
{
    HubRoute route;
    route.method = method;
    route.path = path;
    route.access = access;
    route.bodyLimit = bodyLimit;
    route.handle = [this, path, access, handler, preflight,
                    lookupInHandler](HubRequest request, std::shared_ptr<HubResponder> responder) {
        // Runs on by itself; it answers every failure.
        runRoute(QPointer<HubServer>(this), path, access, handler, preflight, lookupInHandler,
                 std::move(request), std::move(responder));
    };
    if (handler == &HubServer::handleSyncSocket)
        route.checkUpgrade = [this](const HubRequest& request) { return checkSocketUpgrade(request); };
    router.add(std::move(route));
}

// Authenticates where the route asks for it (before the body is read), runs the handler, and maps
// its failures: malformed input 400 "BAD_REQUEST", anything else the generic 500.
QCoro::Task<void> HubServer::runRoute(QPointer<HubServer> self,
                                      QString path,
                                      RouteAccess access,
                                      Handler handler,
                                      Preflight preflight,
                                      bool lookupInHandler,
                                      HubRequest request,
                                      std::shared_ptr<HubResponder> responder)
{
    try {
        Call call{std::move(request), std::nullopt, responder, std::nullopt, nullptr};
        if (lookupInHandler && preflight)
            preflight(call);
        if (access != RouteAccess::open && !lookupInHandler) {
            // The lookup starts on the database worker; the preflight runs meanwhile.
            QCoro::Task<std::optional<PairedDevice>> lookup =
                self->authenticateDevice(call.request.deviceToken(), call.request.remoteAddress);
            if (preflight)
                preflight(call);
            std::optional<PairedDevice> device = co_await std::move(lookup);
            if (!self)
                co_return;
            if (!device) {
                responder->error(401, QLatin1StringView("UNAUTHORIZED"));
                co_return;
            }
            if ((access == RouteAccess::device && device->mode == callerMode) ||
                (access == RouteAccess::caller && device->mode != callerMode)) {
                responder->error(403, QLatin1StringView("FORBIDDEN"));
                co_return;
            }
            call.device = std::move(device);
        }
        co_await (self.data()->*handler)(std::move(call));
    } catch (const FormatError&) {
        responder->error(400, QLatin1StringView("BAD_REQUEST"));
    } catch (const InvalidDataError&) {
        responder->error(400, QLatin1StringView("BAD_REQUEST"));
    } catch (const DbError& error) {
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

// --- Devices ---

QCoro::Task<std::optional<PairedDevice>> HubServer::authenticateDevice(std::optional<QString> token,
                                                                       std::optional<QString> address)
{
    if (!token || token->isEmpty())
        co_return std::nullopt;
    QPointer<HubServer> self(this);
    const QString hash = hashDeviceToken(*token);
    std::optional<PairedDevice> device =
        co_await m_store.authenticate(hash, m_clock->nowMs(), std::move(address));
    if (self)
        noteSender(hash, device);
    co_return device;
}

void HubServer::noteSender(const QString& tokenHash, const std::optional<PairedDevice>& device)
{
    // Keep the in-memory view in step with the table, which decides.
    if (device)
        m_tokens.put(tokenHash, {device->deviceId, device->mode});
    else
        m_tokens.removeHash(tokenHash);
}

std::optional<PairedDevice> HubServer::SenderLookup::run(Connection& connection) const
{
    return PairedDeviceStore::authenticateIn(connection, tokenHash, now, address);
}

std::optional<HubServer::SenderLookup> HubServer::senderLookup(const Call& call) const
{
    const std::optional<QString> token = call.request.deviceToken();
    if (!token || token->isEmpty()) {
        call.responder->error(401, QLatin1StringView("UNAUTHORIZED"));
        return std::nullopt;
    }
    return SenderLookup{hashDeviceToken(*token), m_clock->nowMs(), call.request.remoteAddress};
}

bool HubServer::admitSender(const SenderLookup& sender,
                            const std::optional<PairedDevice>& device,
                            HubResponder& responder)
{
    noteSender(sender.tokenHash, device);
    if (!device) {
        responder.error(401, QLatin1StringView("UNAUTHORIZED"));
        return false;
    }
    if (device->mode == callerMode) {
        responder.error(403, QLatin1StringView("FORBIDDEN"));
        return false;
    }
    return true;
}

QCoro::Task<std::optional<PairedDevice>> HubServer::findActivePairedDevice(QString deviceId)
{
    co_return co_await m_store.findActive(std::move(deviceId));
}

QCoro::Task<PushResponse> HubServer::applyRelayedPush(PushRequest push, QString senderDeviceId)
{
    const std::shared_ptr<RemoteChangeApplier> applier = m_applier;
    const std::shared_ptr<const Clock> clock = m_clock;
    const qint64 maxChangeBytes = m_limits.maxChangeBytes;
    const std::optional<PairedDevice> device = co_await m_store.findActive(senderDeviceId);
    if (device && device->mode != callerMode && push.deviceId == senderDeviceId) {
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
    co_await m_store.revoke(deviceId, m_clock->nowMs());
    if (self) {
        m_tokens.removeDevice(deviceId);
        const QList<QWebSocket*> sockets = m_socketsByDevice.take(deviceId);
        for (QWebSocket* socket : sockets)
            m_deviceOfSocket.remove(socket);
        closeSockets(sockets);
        emitConnectedDevices();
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

std::optional<UpgradeRefusal> HubServer::checkSocketUpgrade(const HubRequest& request) const
{
    const std::optional<QString> token = request.deviceToken();
    if (!token || token->isEmpty())
        return UpgradeRefusal{401, QLatin1StringView("UNAUTHORIZED")};
    const std::optional<ActiveDeviceTokens::Device> device = m_tokens.find(hashDeviceToken(*token));
    if (!device)
        return UpgradeRefusal{401, QLatin1StringView("UNAUTHORIZED")};
    if (device->mode == callerMode)
        return UpgradeRefusal{403, QLatin1StringView("FORBIDDEN")};
    return std::nullopt;
}

void HubServer::takeWebSockets()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        QWebSocket* accepted = socket.release();
        accepted->setParent(this);
        accepted->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxSocketMessageBytes));
        accepted->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxSocketMessageBytes));
        connect(accepted, &QWebSocket::disconnected, this, [this, accepted] { dropSocket(accepted); });
        if (accepted->state() != QAbstractSocket::ConnectedState) {
            dropSocket(accepted);
            continue;
        }
        detachTask(admitSocket(accepted));
    }
}

// The upgrade was let through on the token as the hub knew it; the table decides, and notes the
// device as seen, as for every other request.
QCoro::Task<void> HubServer::admitSocket(QPointer<QWebSocket> socket)
{
    QPointer<HubServer> self(this);
    const std::optional<QString> token =
        deviceTokenFrom(socket->request().rawHeader("authorization"), QUrlQuery(socket->requestUrl()));
    bool isV4 = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&isV4);
    const QString address = isV4 ? QHostAddress(v4).toString() : socket->peerAddress().toString();
    std::optional<PairedDevice> device;
    try {
        device = co_await authenticateDevice(token, address);
    } catch (...) {
        if (socket)
            socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
        throw;
    }
    if (!self || !socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    if (!device || device->mode == callerMode) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        co_return;
    }
    registerSocket(socket, device->deviceId);
}

void HubServer::registerSocket(QWebSocket* socket, const QString& deviceId)
{
    QList<QWebSocket*>& sockets = m_socketsByDevice[deviceId];
    sockets.append(socket);
    m_deviceOfSocket.insert(socket, deviceId);
    QList<QWebSocket*> surplus;
    while (sockets.size() > m_limits.maxSocketsPerDevice) {
        QWebSocket* oldest = sockets.takeFirst();
        m_deviceOfSocket.remove(oldest);
        surplus.append(oldest);
    }
    emitConnectedDevices();
    for (QWebSocket* oldest : std::as_const(surplus))
        oldest->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void HubServer::dropSocket(QWebSocket* socket)
{
    const auto found = m_deviceOfSocket.constFind(socket);
    if (found != m_deviceOfSocket.cend()) {
        const QString deviceId = *found;
        m_deviceOfSocket.erase(found);
        auto sockets = m_socketsByDevice.find(deviceId);
        if (sockets != m_socketsByDevice.end()) {
            sockets->removeOne(socket);
            if (sockets->isEmpty())
                m_socketsByDevice.erase(sockets);
        }
        emitConnectedDevices();
    }
    socket->deleteLater();
}

void HubServer::closeSockets(const QList<QWebSocket*>& sockets)
{
    for (QWebSocket* socket : sockets)
        socket->close();
}

QSet<QString> HubServer::connectedDeviceIds() const
{
    QSet<QString> ids;
    for (auto it = m_socketsByDevice.cbegin(); it != m_socketsByDevice.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

void HubServer::emitConnectedDevices()
{
    if (!m_disposed)
        emit connectedDevicesChanged(connectedDeviceIds());
}

void HubServer::outboxSeqRead(qint64 seq)
{
    // Status updates of outbox rows leave the highest seq as it was and tell nobody. The seqs
    // only grow, so a read older than one already told (the watch's, overtaken by a push that
    // told its batch at once) tells nobody either.
    if (m_lastBroadcastSeq && seq <= *m_lastBroadcastSeq)
        return;
    m_lastBroadcastSeq = seq;
    broadcastChanged(seq);
}

void HubServer::broadcastChanged(qint64 seq)
{
    const QString message = QStringLiteral("{\"type\":\"changed\",\"seq\":%1}").arg(seq);
    QList<QPointer<QWebSocket>> sockets;
    for (const QList<QWebSocket*>& ofDevice : std::as_const(m_socketsByDevice)) {
        for (QWebSocket* socket : ofDevice)
            sockets.append(socket);
    }
    for (const QPointer<QWebSocket>& socket : std::as_const(sockets)) {
        if (socket)
            socket->sendTextMessage(message);
    }
}
