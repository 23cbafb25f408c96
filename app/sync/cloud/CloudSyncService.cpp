#include "sync/cloud/CloudSyncService.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/OutboxTable.h"
#include "sync/BackOff.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/Outbox.h"
#include "sync/OutboxPush.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncCursors.h"
#include "sync/SyncWriteContext.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudSyncFailure.h"

#include <cstdlib>

namespace {

const QString cloudPeer = QStringLiteral("CLOUD");

QCoro::Task<void> runDetached(QCoro::Task<bool> pass) { co_await std::move(pass); }

} // namespace

CloudSyncService::CloudSyncService(AppDatabase& database,
                                   SyncWriteContext& context,
                                   std::unique_ptr<CloudClient> client,
                                   QString deviceId,
                                   std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<Scheduler> scheduler,
                                   QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_context(context)
    , m_client(std::move(client))
    , m_applier(std::make_shared<RemoteChangeApplier>(database, context, true, clock))
    , m_deviceId(std::move(deviceId))
    , m_clock(std::move(clock))
    , m_scheduler(std::move(scheduler))
{
}

CloudSyncService::~CloudSyncService() { stop(); }

void CloudSyncService::start()
{
    if (m_timer)
        return;
    m_timer = m_scheduler->schedule(periodMs, true, [this] {
        if (due())
            requestPass();
    });
    m_pendingWatch = m_database.watch(
        {m_database.outbox()},
        [](Connection& connection) { return countPendingOutbox(connection, OutboxTarget::cloud); }, this,
        [this](qint64 pending) {
            m_pendingKnown = true;
            SyncStatus next = m_status;
            next.pendingCount = pending;
            setStatus(next);
            if (pending > 0 && due())
                requestPass();
        });
    requestPass();
}

void CloudSyncService::stop()
{
    m_timer.reset();
    delete m_pendingWatch.data();
    m_pendingKnown = false;
}

void CloudSyncService::requestPass() { detachTask(runDetached(syncNow())); }

bool CloudSyncService::due() const { return m_clock->nowMs() >= m_nextRetryAt; }

QCoro::Task<bool> CloudSyncService::syncNow()
{
    if (m_running) {
        m_rerun = true;
        co_return false;
    }
    const QPointer<CloudSyncService> self(this);
    m_running = true;
    bool result = false;
    std::exception_ptr error;
    try {
        for (;;) {
            m_rerun = false;
            SyncStatus syncing = m_status;
            syncing.syncing = true;
            setStatus(syncing);
            co_await push(self);
            if (!self)
                co_return result;
            co_await pull(self);
            if (!self)
                co_return result;
            result = true;
            if (!m_rerun)
                break;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return result;
    if (error) {
        fail(error); // may end with the owner dropping the service
        co_return result;
    }
    m_failures = 0;
    m_nextRetryAt = 0;
    m_running = false;
    SyncStatus done = m_status;
    done.connected = true;
    done.syncing = false;
    done.lastSyncAt = m_clock->nowMs();
    done.lastError.reset();
    setStatus(done); // last: a receiver may drop the service
    co_return result;
}

QCoro::Task<void> CloudSyncService::push(QPointer<CloudSyncService> self)
{
    if (m_pendingWatch && m_pendingKnown && m_status.pendingCount == 0)
        co_return;
    PushSender send = [this, self](PushRequest request) { return sendPush(self, std::move(request)); };
    // Named: a lambda made inside a co_await expression is destroyed twice by g++ 12.
    std::function<bool()> alive = [self] { return !self.isNull(); };
    co_await pushPendingOutbox(m_database, OutboxTarget::cloud, m_deviceId, std::move(send),
                               std::move(alive));
}

QCoro::Task<PushOutcome> CloudSyncService::sendPush(QPointer<CloudSyncService> self, PushRequest request)
{
    const PushResponse response = co_await m_client->push(std::move(request));
    PushOutcome outcome;
    for (const RejectedChange& rejected : response.rejected)
        outcome.rejected.insert(rejected.changeId, rejected.reason);
    outcome.serverTime = response.serverTime;
    if (self)
        noteServerTime(response.serverTime);
    co_return outcome;
}

QCoro::Task<void> CloudSyncService::pull(QPointer<CloudSyncService> self)
{
    if (!m_cursor) {
        const qint64 stored = co_await readSyncCursor(m_database, cloudPeer);
        if (!self)
            co_return;
        m_cursor = stored;
    }
    qint64 cursor = *m_cursor;
    for (;;) {
        if (!self)
            co_return;
        const PullResponse page = co_await m_client->pull(cursor);
        if (!self)
            co_return;
        noteServerTime(page.serverTime);
        PulledPageResult applied;
        if (!page.changes.isEmpty()) {
            std::function<PulledPageResult(Connection&)> apply =
                [applier = m_applier, changes = page.changes](Connection& connection) {
                    return applier->applyPulledPage(connection, changes, PulledFeed::cloud);
                };
            applied = co_await m_database.transaction(std::move(apply));
            if (!self)
                co_return;
            logRefusedChanges(cloudPeer, applied.refused);
        }
        qint64 next = page.lastSeq;
        if (applied.driftAt)
            next = *applied.driftAt > 0 ? *page.changes[*applied.driftAt - 1].seq : cursor;
        co_await writeSyncCursor(m_database, cloudPeer, next, m_clock->nowMs());
        if (!self)
            co_return;
        cursor = next;
        m_cursor = next;
        if (applied.driftAt)
            throw ClockDriftRefusal(QStringLiteral("bulut değişikliği %1 ms ileride").arg(applied.aheadMs));
        if (!page.hasMore)
            co_return;
    }
}

void CloudSyncService::fail(const std::exception_ptr& error)
{
    const CloudSyncFailure failure = classifyCloudSyncFailure(error);
    // A run of silent-server failures is logged once; answers and local faults every time.
    if (failure.answered || m_failures == 0)
        logWarning(QStringLiteral("Bulut senkronu başarısız"), failure.description);
    ++m_failures;
    m_nextRetryAt = m_clock->nowMs() + backOffMs(m_failures, firstBackOffMs, maxBackOffMs);
    SyncStatus failed = m_status;
    failed.syncing = false;
    // A local fault says nothing of the cloud.
    if (failure.code != QLatin1String("LOCAL_ERROR"))
        failed.connected = failure.answered;
    failed.lastError = failure.code;
    setStatus(failed);
    m_running = false;
    if (failure.refusesCredentials)
        emit credentialsRefused();
}

void CloudSyncService::noteServerTime(qint64 serverTime)
{
    const qint64 offset = serverTime - m_clock->nowMs();
    if (std::llabs(offset - m_status.clockOffsetMs) <= 1000)
        return;
    SyncStatus next = m_status;
    next.clockOffsetMs = offset;
    setStatus(next);
}

void CloudSyncService::setStatus(const SyncStatus& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}
