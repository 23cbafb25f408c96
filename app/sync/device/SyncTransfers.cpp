#include "sync/device/SyncTransfers.h"

#include "core/json/JsonDocumentReader.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/PrintJobsTable.h"
#include "data/tables/SyncCursorsTable.h"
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

QCoro::Task<void> SyncTransfers::run(SyncTransport& transport, ServerTimeSink onServerTime, bool pushDue)
{
    // One read for both steps: a pass woken by the main register reaches its pull sooner.
    Waiting waiting = co_await readWaiting(transport.peer());
    // Changes refused for clock drift wait while the rest goes on: the other direction may well
    // work, and the device keeps up with the branch meanwhile.
    // A print job goes after the changes it was written with (they share its transaction): the
    // main register renders a bill or receipt from its own rows of the ticket, so a job ahead of
    // them prints an old ticket or none. Waiting jobs push even when no row was known to wait.
    std::exception_ptr drift;
    if (pushDue || !waiting.printJobs.isEmpty()) {
        try {
            co_await pushOutbox(transport, onServerTime);
        } catch (const ClockDriftRefusal&) {
            drift = std::current_exception();
        }
    }
    co_await forward(transport, std::move(waiting.printJobs));
    co_await pullFrom(transport, waiting.since, onServerTime);
    if (drift)
        std::rethrow_exception(drift);
}

QCoro::Task<void> SyncTransfers::pushOutbox(SyncTransport& transport, ServerTimeSink onServerTime)
{
    PushSender send = [&transport, onServerTime](PushRequest request) {
        return pushThrough(transport, std::move(request), onServerTime);
    };
    co_await pushPendingOutbox(m_database, OutboxTarget::hub, m_deviceId, std::move(send));
}

QCoro::Task<SyncTransfers::Waiting> SyncTransfers::readWaiting(QString peer)
{
    std::function<Waiting(Connection&)> read = [table = &m_database.printJobs(),
                                                cursors = &m_database.syncCursors(),
                                                peer](Connection& connection) {
        Waiting waiting;
        waiting.printJobs = connection.select(*table, u"WHERE status = 'PENDING' ORDER BY created_at, id");
        const std::optional<SyncCursor> cursor = connection.selectOne(*cursors, u"WHERE peer = ?", {peer});
        waiting.since = cursor ? cursor->lastPulledSeq : 0;
        return waiting;
    };
    co_return co_await m_database.run(std::move(read));
}

QCoro::Task<void> SyncTransfers::forwardPrintJobs(SyncTransport& transport)
{
    auto reading = readWaiting(transport.peer());
    const Waiting waiting = co_await std::move(reading);
    co_await forward(transport, waiting.printJobs);
}

QCoro::Task<void> SyncTransfers::forward(SyncTransport& transport, QList<PrintJob> jobs)
{
    for (const PrintJob& job : jobs) {
        PrintJobForward forward{job.id, job.kind, readJsonObject(job.payloadJson.toUtf8()), job.routeId,
                                job.printerId};
        co_await transport.forwardPrintJob(std::move(forward));
        PrintJobsCompanion forwarded;
        forwarded.status = QStringLiteral("FORWARDED");
        forwarded.updatedAt = m_clock->nowMs();
        SqlParams params{SqlValue(job.id)};
        auto writing = m_database.update(m_database.printJobs(), std::move(forwarded),
                                         QStringLiteral("id = ?"), std::move(params));
        co_await std::move(writing);
    }
}

QCoro::Task<void> SyncTransfers::pullLoop(SyncTransport& transport, ServerTimeSink onServerTime)
{
    const qint64 since = co_await readSyncCursor(m_database, transport.peer());
    co_await pullFrom(transport, since, std::move(onServerTime));
}

QCoro::Task<void> SyncTransfers::pullFrom(SyncTransport& transport, qint64 since, ServerTimeSink onServerTime)
{
    const QString peer = transport.peer();
    PullResponse page = co_await transport.pull(since);
    for (;;) {
        if (onServerTime)
            onServerTime(page.serverTime);
        // The next page is asked for while this one is applied: the network and the database
        // work side by side.
        std::optional<QCoro::Task<PullResponse>> next;
        if (page.hasMore)
            next.emplace(transport.pull(page.lastSeq));
        std::exception_ptr error;
        qsizetype applied = 0;
        try {
            applied = co_await applyPage(peer, since, page);
        } catch (...) {
            error = std::current_exception();
        }
        const bool stopped = !error && applied < page.changes.size();
        if (error || stopped) {
            // The page asked for ahead is not used; it is awaited so nothing of it outlives the
            // transfer.
            if (next) {
                try {
                    (void)co_await std::move(*next);
                } catch (...) {
                }
            }
            if (error)
                std::rethrow_exception(error);
            throw ClockDriftRefusal(QStringLiteral("ana kasa değişikliği ileride"));
        }
        if (!next)
            break;
        since = page.lastSeq;
        page = co_await std::move(*next);
    }
}

QCoro::Task<qsizetype> SyncTransfers::applyPage(QString peer, qint64 since, PullResponse page)
{
    // The page and its cursor in one transaction: a page is either applied with the cursor past
    // it, or not at all. A change the applier refuses alone is logged and passed; the page stops
    // before a change refused for drift, with the cursor on the change before it.
    struct Applied
    {
        qsizetype count = 0;
        QList<RejectedChange> refused;
    };
    std::function<Applied(Connection&)> apply = [applier = m_applier, table = &m_database.syncCursors(),
                                                 changes = std::move(page.changes), lastSeq = page.lastSeq,
                                                 peer, since,
                                                 now = m_clock->nowMs()](Connection& connection) {
        Applied applied;
        if (!changes.isEmpty()) {
            PulledPageResult result = applier->applyPulledPage(connection, changes, PulledFeed::mainRegister);
            applied.count = result.driftAt.value_or(changes.size());
            applied.refused = std::move(result.refused);
        }
        const bool whole = applied.count == changes.size();
        SyncCursorsCompanion cursor;
        cursor.peer = peer;
        cursor.lastPulledSeq = whole ? lastSeq : applied.count > 0 ? *changes[applied.count - 1].seq : since;
        cursor.lastPushAt = now;
        connection.insertOrUpdate(*table, cursor);
        return applied;
    };
    const Applied applied = co_await m_database.transaction(std::move(apply));
    logRefusedChanges(peer, applied.refused);
    co_return applied.count;
}
