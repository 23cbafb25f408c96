#include "sync/device/SyncTransfers.h"

#include "core/json/JsonDocumentReader.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintJobsTable.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/OutboxPush.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncCursors.h"
#include "sync/device/SyncTransport.h"

namespace {

QCoro::Task<PushOutcome> pushThrough(SyncTransport& transport,
                                     PushRequest request,
                                     SyncTransfers::ServerTimeSink onServerTime)
{
    PushOutcome outcome = co_await transport.push(std::move(request));
    if (outcome.serverTime && onServerTime)
        onServerTime(*outcome.serverTime);
    co_return outcome;
}

} // namespace

SyncTransfers::SyncTransfers(AppDatabase& database,
                             std::shared_ptr<RemoteChangeApplier> applier,
                             QString deviceId,
                             std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_applier(std::move(applier))
    , m_deviceId(std::move(deviceId))
    , m_clock(std::move(clock))
{
}

QCoro::Task<void> SyncTransfers::run(SyncTransport& transport, ServerTimeSink onServerTime)
{
    co_await pushOutbox(transport, onServerTime);
    co_await forwardPrintJobs(transport);
    co_await pullLoop(transport, onServerTime);
}

QCoro::Task<void> SyncTransfers::pushOutbox(SyncTransport& transport, ServerTimeSink onServerTime)
{
    PushSender send = [&transport, onServerTime](PushRequest request) {
        return pushThrough(transport, std::move(request), onServerTime);
    };
    co_await pushPendingOutbox(m_database, OutboxTarget::hub, m_deviceId, std::move(send));
}

QCoro::Task<void> SyncTransfers::forwardPrintJobs(SyncTransport& transport)
{
    const QList<PrintJob> jobs = co_await m_database.select(
        m_database.printJobs(), QStringLiteral("WHERE status = 'PENDING' ORDER BY created_at, id"));
    for (const PrintJob& job : jobs) {
        PrintJobForward forward{job.id, job.kind, readJsonObject(job.payloadJson.toUtf8()), job.routeId,
                                job.printerId};
        co_await transport.forwardPrintJob(std::move(forward));
        PrintJobsCompanion forwarded;
        forwarded.status = QStringLiteral("FORWARDED");
        forwarded.updatedAt = m_clock->nowMs();
        SqlParams params{SqlValue(job.id)};
        co_await m_database.update(m_database.printJobs(), std::move(forwarded), QStringLiteral("id = ?"),
                                   std::move(params));
    }
}

QCoro::Task<void> SyncTransfers::pullLoop(SyncTransport& transport, ServerTimeSink onServerTime)
{
    const QString peer = transport.peer();
    qint64 since = co_await readSyncCursor(m_database, peer);
    for (;;) {
        const PullResponse page = co_await transport.pull(since);
        if (onServerTime)
            onServerTime(page.serverTime);
        qsizetype applied = page.changes.size();
        if (!page.changes.isEmpty()) {
            // The page stops before a change refused for drift.
            std::function<PulledPageResult(Connection&)> apply =
                [applier = m_applier, changes = page.changes](Connection& connection) {
                    return applier->applyPulledPage(connection, changes, PulledFeed::mainRegister);
                };
            const PulledPageResult result = co_await m_database.transaction(std::move(apply));
            logRefusedChanges(peer, result.refused);
            applied = result.driftAt.value_or(page.changes.size());
        }
        const bool stopped = applied < page.changes.size();
        const qint64 next = !stopped ? page.lastSeq : applied > 0 ? *page.changes[applied - 1].seq : since;
        co_await writeSyncCursor(m_database, peer, next, m_clock->nowMs());
        since = next;
        if (stopped)
            throw ClockDriftRefusal(QStringLiteral("ana kasa değişikliği ileride"));
        if (!page.hasMore)
            break;
    }
}
