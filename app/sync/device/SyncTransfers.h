#pragma once

#include "core/time/Clock.h"
#include "data/tables/PrintJobsTable.h"
#include "sync/PullResponse.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AppDatabase;
class RemoteChangeApplier;
class SyncTransport;

// The three transfers of one route of a paired device's sync pass, always in this order: push
// the pending "HUB" outbox rows in batches of 200 (each batch marked SENT or REJECTED in one
// transaction, attempts counted), hand the pending print jobs to the main register (each marked
// FORWARDED right after its send), and pull the peer's feed in pages of 500 (each page applied in
// one transaction together with its cursor, the next page fetched meanwhile). The first failure ends the
// route there and propagates; what was done before it stays done.
//
// Clock drift loses nothing: a change the receiver refuses for drift stays PENDING, and a pull
// stops before a change refused for drift without moving the cursor past it; either then ends
// the route with ClockDriftRefusal, a refused push only once forwarding and pull have run.
//
// The database must outlive the transfers, and the transfers their tasks.
class SyncTransfers
{
public:
    using ServerTimeSink = std::function<void(qint64 serverTime)>;

    // `applier`: the device's applier (hub mode off).
    SyncTransfers(AppDatabase& database,
                  std::shared_ptr<RemoteChangeApplier> applier,
                  QString deviceId,
                  std::shared_ptr<const Clock> clock);

    // Push, forward, pull. `onServerTime` sees the receiver's clock of every push answer and
    // every page (the clock-offset rule). `pushDue` false: the caller knows that no "HUB" row
    // waited when the pass began (its watch of the outbox runs a pass again for a later one), so
    // the push does not look, unless print jobs wait: they never go ahead of their changes.
    QCoro::Task<void> run(SyncTransport& transport, ServerTimeSink onServerTime, bool pushDue = true);

    QCoro::Task<void> pushOutbox(SyncTransport& transport, ServerTimeSink onServerTime);
    QCoro::Task<void> forwardPrintJobs(SyncTransport& transport);
    QCoro::Task<void> pullLoop(SyncTransport& transport, ServerTimeSink onServerTime);

private:
    // What the forwarding and the pull start from, read in one go: the pending print jobs and
    // the peer's cursor.
    struct Waiting
    {
        QList<PrintJob> printJobs;
        qint64 since = 0;
    };
    QCoro::Task<Waiting> readWaiting(QString peer);
    QCoro::Task<void> forward(SyncTransport& transport, QList<PrintJob> jobs);
    QCoro::Task<void> pullFrom(SyncTransport& transport, qint64 since, ServerTimeSink onServerTime);

    // Applies the page's changes and moves the peer's cursor, in one transaction; the number
    // of changes applied before one refused for drift (all of them when none was).
    QCoro::Task<qsizetype> applyPage(QString peer, qint64 since, PullResponse page);

    AppDatabase& m_database;
    std::shared_ptr<RemoteChangeApplier> m_applier;
    QString m_deviceId;
    std::shared_ptr<const Clock> m_clock;
};
