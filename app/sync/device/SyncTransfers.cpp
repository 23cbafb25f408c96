#include "sync/device/SyncTransfers.h"

#include "core/json/JsonDocumentReader.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/OutboxChange.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncCursors.h"
#include "sync/device/SyncTransport.h"

namespace {

const QString driftReason = QStringLiteral("CLOCK_DRIFT");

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
    // Rows kept PENDING after a drift refusal are not read again in this pass.
    qint64 afterSeq = 0;
    bool driftRefused = false;
    for (;;) {
        SqlParams params{SqlValue(afterSeq)};
        const QList<OutboxEntry> rows = co_await m_database.select(
            m_database.outbox(),
            QStringLiteral("WHERE target = 'HUB' AND status = 'PENDING' AND seq > ? ORDER BY seq LIMIT %1")
                .arg(pushBatchSize),
            params);
        if (rows.isEmpty())
            break;
        PushRequest request{m_deviceId, {}};
        request.changes.reserve(rows.size());
        for (const OutboxEntry& row : rows)
            request.changes.append(changeFromOutboxRow(row));
        const PushOutcome outcome = co_await transport.push(std::move(request));
        if (outcome.serverTime && onServerTime)
            onServerTime(*outcome.serverTime);

        QList<std::pair<qint64, QString>> marks; // seq, new status
        marks.reserve(rows.size());
        for (const OutboxEntry& row : rows) {
            const auto reason = outcome.rejected.constFind(row.changeId);
            if (reason == outcome.rejected.constEnd()) {
                marks.append({row.seq, QStringLiteral("SENT")});
            } else if (*reason == driftReason) {
                marks.append({row.seq, QStringLiteral("PENDING")});
                driftRefused = true;
            } else {
                marks.append({row.seq, QStringLiteral("REJECTED")});
            }
        }
        // Named: a lambda made inside a co_await expression is destroyed twice by g++ 12.
        std::function<void(Connection&)> mark = [marks](Connection& connection) {
            for (const auto& [seq, status] : marks)
                connection.execute(
                    QStringLiteral("UPDATE outbox SET status = ?, attempts = attempts + 1 WHERE seq = ?"),
                    {status, seq});
        };
        co_await m_database.transaction(std::move(mark));
        afterSeq = rows.last().seq;
        if (rows.size() < pushBatchSize)
            break;
    }
    if (driftRefused)
        throw ClockDriftRefusal(QStringLiteral("ana kasa değişiklikleri reddetti"));
}

QCoro::Task<void> SyncTransfers::forwardPrintJobs(SyncTransport& transport)
{
    const QList<PrintJob> jobs = co_await m_database.select(
        m_database.printJobs(), QStringLiteral("WHERE status = 'PENDING' ORDER BY created_at, id"));
    for (const PrintJob& job : jobs) {
        PrintJobForward forward{job.id, job.kind, readJsonObject(job.payloadJson.toUtf8()), job.routeId,
                                job.printerId};
        co_await transport.forwardPrintJob(std::move(forward));
        SqlParams params{SqlValue(m_clock->nowMs()), SqlValue(job.id)};
        co_await m_database.execute(
            QStringLiteral("UPDATE print_jobs SET status = 'FORWARDED', updated_at = ? WHERE id = ?"),
            params);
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
            // One change at a time, so that the page can stop before a change refused for drift.
            std::function<qsizetype(Connection&)> apply = [applier = m_applier,
                                                           changes = page.changes](Connection& connection) {
                for (qsizetype i = 0; i < changes.size(); ++i) {
                    if (applier->applyOne(connection, changes[i], DeviceMode::hub) == driftReason)
                        return i;
                }
                return changes.size();
            };
            applied = co_await m_database.transaction(std::move(apply));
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
