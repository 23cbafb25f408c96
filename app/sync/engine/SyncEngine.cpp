#include "sync/engine/SyncEngine.h"

#include "core/async/NextEmission.h"
#include "core/json/JsonReader.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/LiveQuery.h"
#include "data/tables/OutboxTable.h"
#include "sync/BackOff.h"
#include "sync/HubException.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncCursors.h"
#include "sync/SyncWriteContext.h"
#include "sync/client/HubClient.h"
#include "sync/device/SyncTransfers.h"
#include "sync/engine/CloudRoute.h"
#include "sync/engine/HubSocket.h"
#include "sync/engine/LanRoute.h"

#include <cmath>
#include <cstdlib>

namespace {

// Far enough in the past that the first relay status check is due at once.
constexpr qint64 longAgo = -(qint64(1) << 62);

struct PendingChanges
{
    qint64 count = 0;
    qint64 highestSeq = 0;
};

PendingChanges readPendingChanges(Connection& connection)
{
    const QList<ResultRow> rows =
        connection.query(QStringLiteral("SELECT COUNT(*) AS c, COALESCE(MAX(seq), 0) AS s FROM outbox "
                                        "WHERE target = 'HUB' AND status = 'PENDING'"));
    if (rows.isEmpty())
        return {};
    return {rows.first().at(0).toInteger(), rows.first().at(1).toInteger()};
}

// The "cursor" of a relay link answer: a number, cut to a whole one; 0 when absent.
qint64 relayCursor(const QJsonObject& answer)
{
    const QJsonValue cursor = answer.value(QStringLiteral("cursor"));
    if (cursor.isUndefined())
        return 0;
    if (!cursor.isDouble() || !std::isfinite(cursor.toDouble()))
        json::throwBadMember(QStringLiteral("cursor"));
    return qint64(std::trunc(cursor.toDouble()));
}

} // namespace

std::shared_ptr<SyncEngine> SyncEngine::create(Parts parts)
{
    return std::shared_ptr<SyncEngine>(new SyncEngine(std::move(parts)));
}

SyncEngine::SyncEngine(Parts parts)
    : m_database(std::move(parts.database))
    , m_writeContext(std::move(parts.writeContext))
    , m_hubClient(std::move(parts.hubClient))
    , m_cloudRoute(std::move(parts.cloudRoute))
    , m_readConnectionMode(std::move(parts.readConnectionMode))
    , m_clock(std::move(parts.clock))
    , m_scheduler(std::move(parts.scheduler))
    , m_connectSocket(std::move(parts.connectSocket))
    , m_applier(std::make_shared<RemoteChangeApplier>(*m_database, *m_writeContext, false, m_clock))
    , m_transfers(
          std::make_unique<SyncTransfers>(*m_database, m_applier, m_writeContext->deviceId(), m_clock))
    , m_lanRoute(std::make_unique<LanRoute>(m_hubClient))
    , m_lastRelayStatusCheckAt(longAgo)
{
    if (!m_readConnectionMode)
        m_readConnectionMode = [] { return ConnectionMode::auto_; };
    if (!m_connectSocket) {
        m_connectSocket = [scheduler = m_scheduler](const QUrl& address, const HubClient::Headers& headers,
                                                    QObject* parent) {
            return new HubSocket(address, headers, *scheduler, parent);
        };
    }
}

SyncEngine::~SyncEngine()
{
    m_disposed = true;
    m_tick.reset();
    delete m_pendingWatch.data();
    delete m_hubSocket.data();
}

void SyncEngine::start()
{
    if (m_disposed || m_tick)
        return;
    m_halted = false;
    m_tick = m_scheduler->schedule(tickIntervalMs, true, [this] {
        if (m_clock->nowMs() >= m_nextRetryAt)
            trigger();
    });
    std::function<PendingChanges(Connection&)> query = readPendingChanges;
    m_pendingWatch = m_database->watch(
        {m_database->outbox()}, std::move(query), this,
        [this](const PendingChanges& pending) { pendingSeen(pending.count, pending.highestSeq); });
    trigger();
}

QCoro::Task<void> SyncEngine::stop()
{
    m_halted = true;
    m_tick.reset();
    delete m_pendingWatch.data();
    m_highestPendingSeq.reset();
    closeWebSocket();
    if (m_busy) {
        const std::shared_ptr<SyncEngine> self = shared_from_this();
        co_await nextEmission(this, &SyncEngine::passFinished);
    }
}

void SyncEngine::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_halted = true;
    m_tick.reset();
    delete m_pendingWatch.data();
    closeWebSocket();
    // A pass in flight ends at its next call, and publishes nothing more.
    m_hubClient->close();
}

bool SyncEngine::hubSocketOpen() const { return m_hubSocket && m_hubSocket->isConnected(); }

bool SyncEngine::relayLinked() const { return m_cloudRoute && m_cloudRoute->linked(); }

void SyncEngine::publish(SyncStatus status)
{
    m_status = std::move(status);
    if (!m_disposed)
        emit statusChanged(m_status);
}

void SyncEngine::trigger()
{
    if (m_disposed || m_halted)
        return;
    detachTask(runTriggered(shared_from_this()));
}

QCoro::Task<void> SyncEngine::runTriggered(std::shared_ptr<SyncEngine> self)
{
    try {
        co_await self->syncNow();
    } catch (...) {
        // What an engine that was dropped meanwhile ran into is nobody's business any more.
        if (!self->m_disposed)
            throw;
    }
}

void SyncEngine::connectionModeChanged()
{
    m_failureCount = 0;
    m_nextRetryAt = 0;
    m_lastRelayStatusCheckAt = longAgo;
    trigger();
}

void SyncEngine::pendingSeen(qint64 count, qint64 highestSeq)
{
    if (m_status.pendingCount != count) {
        SyncStatus next = m_status;
        next.pendingCount = count;
        publish(next);
    }
    // Only new rows wake a pass: rows that stay pending after a pass (refused for clock drift)
    // would otherwise wake one pass after another.
    const bool newRows = !m_highestPendingSeq || highestSeq > *m_highestPendingSeq;
    m_highestPendingSeq = highestSeq;
    if (count > 0 && newRows)
        trigger();
}

void SyncEngine::serverTimeSeen(qint64 serverTime)
{
    const qint64 offset = serverTime - m_clock->nowMs();
    if (std::llabs(offset - m_status.clockOffsetMs) <= clockOffsetStepMs)
        return;
    SyncStatus next = m_status;
    next.clockOffsetMs = offset;
    publish(next);
}

std::optional<SyncError> SyncEngine::classify(const std::exception_ptr& error) const
{
    if (std::optional<SyncError> hub = classifyHubSyncError(error))
        return hub;
    if (m_cloudRoute)
        return m_cloudRoute->classify(error);
    return std::nullopt;
}

QCoro::Task<bool> SyncEngine::syncNow()
{
    if (m_disposed || m_halted)
        co_return false;
    if (m_busy) {
        m_rerunRequested = true;
        co_return false;
    }
    // The pass keeps the engine alive, whoever drops it meanwhile.
    const std::shared_ptr<SyncEngine> self = shared_from_this();
    m_busy = true;
    bool succeeded = false;
    std::exception_ptr error;
    try {
        succeeded = co_await runPass();
    } catch (...) {
        error = std::current_exception();
    }
    m_busy = false;
    emit passFinished();
    if (m_disposed)
        co_return false;
    if (error)
        std::rethrow_exception(error);
    // A trigger that came in after the route's last transfer (while the relay link was made)
    // found the pass busy: it runs a pass of its own, as one during a transfer does.
    if (succeeded && m_rerunRequested) {
        m_rerunRequested = false;
        trigger();
    }
    co_return succeeded;
}

QCoro::Task<bool> SyncEngine::runPass()
{
    const ConnectionMode mode = m_readConnectionMode();
    const QList<ConnectionRoute> routes = co_await chooseRoutes(mode);
    if (m_disposed)
        co_return false;
    SyncStatus started = m_status;
    started.connectionMode = mode;
    started.relayLinked = relayLinked();
    publish(started);

    std::optional<SyncError> failure;
    if (routes.isEmpty())
        failure = SyncError{QStringLiteral("CLOUD_NOT_LINKED"), true, false};
    bool leaveRoutes = false;
    for (const ConnectionRoute route : routes) {
        for (;;) {
            m_rerunRequested = false;
            SyncStatus running = m_status;
            running.syncing = true;
            publish(running);
            std::exception_ptr error;
            try {
                co_await syncOnce(route);
            } catch (...) {
                error = std::current_exception();
            }
            if (m_disposed)
                co_return false;
            if (!error) {
                if (m_rerunRequested)
                    continue; // a trigger came in during the pass: this route once more
                m_failureCount = 0;
                m_nextRetryAt = 0;
                SyncStatus done = m_status;
                done.connected = true;
                done.syncing = false;
                done.lastSyncAt = m_clock->nowMs();
                done.lastError.reset();
                done.lastRoute = route;
                publish(done);
                if (route == ConnectionRoute::lan) {
                    ensureWebSocket();
                    co_await ensureRelayLink(mode);
                }
                co_return true;
            }
            failure = classify(error);
            if (!failure)
                std::rethrow_exception(error);
            if (route == ConnectionRoute::lan && failure->retryable)
                closeWebSocket();
            if (route == ConnectionRoute::cloud && failure->stop && m_cloudRoute)
                co_await m_cloudRoute->unlink();
            leaveRoutes = !failure->retryable && route == ConnectionRoute::lan;
            break;
        }
        if (leaveRoutes)
            break;
    }

    if (!failure->retryable || m_failureCount == 0)
        logWarning(QStringLiteral("Hub senkronu başarısız"), failure->code);
    ++m_failureCount;
    m_nextRetryAt = m_clock->nowMs() + backOffMs(m_failureCount, firstBackOffMs, maxBackOffMs);
    SyncStatus failed = m_status;
    failed.connected = !failure->retryable;
    failed.syncing = false;
    failed.lastError = failure->code;
    failed.lastRoute.reset();
    failed.relayLinked = relayLinked();
    publish(failed);
    co_return false;
}

QCoro::Task<QList<ConnectionRoute>> SyncEngine::chooseRoutes(ConnectionMode mode)
{
    const std::shared_ptr<CloudRoute> cloud = mode == ConnectionMode::lanOnly ? nullptr : m_cloudRoute;
    const qint64 now = m_clock->nowMs();
    if (mode == ConnectionMode::auto_ && cloud && cloud->linked() &&
        now - m_lastRelayStatusCheckAt >= relayStatusIntervalMs) {
        m_lastRelayStatusCheckAt = now;
        std::exception_ptr error;
        try {
            co_await cloud->checkHubOnline();
        } catch (...) {
            error = std::current_exception();
        }
        // A cloud failure leaves the main register offline for the route choice; the route has
        // dropped refused credentials itself.
        if (error && !cloud->classify(error))
            std::rethrow_exception(error);
    }
    const bool linked = cloud && cloud->linked();
    switch (mode) {
    case ConnectionMode::lanOnly:
        co_return QList<ConnectionRoute>{ConnectionRoute::lan};
    case ConnectionMode::cloudOnly:
        co_return linked ? QList<ConnectionRoute>{ConnectionRoute::cloud} : QList<ConnectionRoute>{};
    case ConnectionMode::auto_:
        break;
    }
    // While the main register's socket is open it is on the local network, and its feed holds
    // every change it announced there; the cloud has a change only after the main register's own
    // push, so a pass woken by the socket would find nothing new there and wait for the next tick.
    if (linked && cloud->hubOnline() && !hubSocketOpen())
        co_return QList<ConnectionRoute>{ConnectionRoute::cloud, ConnectionRoute::lan};
    if (linked && cloud->hubOnline())
        co_return QList<ConnectionRoute>{ConnectionRoute::lan, ConnectionRoute::cloud};
    co_return QList<ConnectionRoute>{ConnectionRoute::lan};
}

QCoro::Task<void> SyncEngine::syncOnce(ConnectionRoute route)
{
    std::function<void(qint64)> onServerTime = [this](qint64 serverTime) { serverTimeSeen(serverTime); };
    if (route == ConnectionRoute::lan) {
        // The watch of the pending rows runs a pass again for any row it has not counted yet.
        const bool pushDue = !m_highestPendingSeq || m_status.pendingCount > 0;
        co_await m_transfers->run(*m_lanRoute, std::move(onServerTime), pushDue);
        co_return;
    }
    if (!m_cloudRoute)
        throw HubException(QStringLiteral("CLOUD_NOT_LINKED"));
    const std::shared_ptr<CloudRoute> cloud = m_cloudRoute;
    co_await cloud->syncOnce(*m_transfers, std::move(onServerTime));
}

void SyncEngine::ensureWebSocket()
{
    if (m_hubSocket || m_disposed)
        return;
    HubSocket* socket = m_connectSocket(m_hubClient->syncSocketUri(), m_hubClient->authHeaders(), this);
    if (!socket)
        return;
    m_hubSocket = socket;
    connect(socket, &HubSocket::messageReceived, this, &SyncEngine::trigger);
    connect(socket, &HubSocket::closed, this, [this, socket] {
        if (m_hubSocket == socket)
            closeWebSocket();
    });
}

void SyncEngine::closeWebSocket()
{
    HubSocket* socket = m_hubSocket;
    m_hubSocket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    socket->deleteLater();
}

QCoro::Task<void> SyncEngine::ensureRelayLink(ConnectionMode mode)
{
    const std::shared_ptr<CloudRoute> cloud = m_cloudRoute;
    if (mode == ConnectionMode::lanOnly || !cloud || cloud->linked() ||
        m_clock->nowMs() < m_nextRelayLinkAttemptAt)
        co_return;
    std::exception_ptr error;
    try {
        const QJsonObject answer = co_await m_hubClient->linkCloud();
        const QString baseUrl = json::requireString(answer, QStringLiteral("baseUrl"), {});
        const QString token = json::requireString(answer, QStringLiteral("token"), {});
        const qint64 cursor = relayCursor(answer);
        co_await seedSyncCursor(*m_database, QStringLiteral("CLOUD"), cursor);
        co_await cloud->link(baseUrl, token);
        // The cloud's cursor already covers what the main register committed between this
        // pass's pull and the registration; the cloud route would never bring it. It comes over
        // the local network now, before that route takes over, or the link is undone.
        std::function<void(qint64)> onServerTime = [this](qint64 serverTime) { serverTimeSeen(serverTime); };
        std::exception_ptr pullError;
        try {
            auto pulling = m_transfers->pullLoop(*m_lanRoute, std::move(onServerTime));
            co_await std::move(pulling);
        } catch (...) {
            pullError = std::current_exception();
        }
        if (pullError) {
            co_await cloud->unlink();
            std::rethrow_exception(pullError);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (m_disposed)
        co_return;
    if (!error) {
        m_lastRelayStatusCheckAt = longAgo;
        SyncStatus linked = m_status;
        linked.relayLinked = true;
        publish(linked);
        co_return;
    }
    // The link never fails the pass.
    try {
        std::rethrow_exception(error);
    } catch (const HubException& hub) {
        m_nextRelayLinkAttemptAt =
            m_clock->nowMs() + (hub.status() ? relayLinkRetryRefusedMs : relayLinkRetryNoAnswerMs);
    } catch (...) {
        logWarning(QStringLiteral("Bulut aktarma kimliği alınamadı"),
                   describeException(std::current_exception()));
        m_nextRelayLinkAttemptAt = m_clock->nowMs() + relayLinkRetryRefusedMs;
    }
}
