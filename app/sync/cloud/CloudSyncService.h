#pragma once

#include "core/time/Clock.h"
#include "core/time/Scheduler.h"
#include "sync/OutboxPush.h"
#include "sync/SyncStatus.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

class AppDatabase;
class CloudClient;
class LiveQuery;
class RemoteChangeApplier;
class SyncWriteContext;

// Keeps the main register and the cloud in step. A pass pushes the outbox rows addressed to
// the cloud in batches of 200 and then pulls the cloud's feed from the "CLOUD" cursor in pages
// of 500; every pulled change enters the outbox as already SENT, so paired devices get it from
// the main register's feed and it never goes back up. Passes run one at a time: every 30 s,
// when cloud-bound rows wait, on realtime "changed" and on demand; a trigger during a pass runs
// it once more. After failures the timer and the watch wait 5, 10, 20 ... 160 s, then 300 s.
//
// A change the cloud refuses for clock drift stays PENDING, and a pulled change refused for
// drift stops the page before it without moving the cursor past it; either ends the pass with
// "CLOCK_DRIFT". A malformed answer ends it with "BAD_RESPONSE", a local failure with
// "LOCAL_ERROR"; every failure shows in the status and backs off, and nothing half is kept.
//
// The database and the write context must outlive the service. Dropping the service during a
// pass is safe: the pass ends without touching it.
class CloudSyncService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 periodMs = 30'000;
    static constexpr qint64 firstBackOffMs = 5'000;
    static constexpr qint64 maxBackOffMs = 300'000;

    CloudSyncService(AppDatabase& database,
                     SyncWriteContext& context,
                     std::unique_ptr<CloudClient> client,
                     QString deviceId,
                     std::shared_ptr<const Clock> clock,
                     std::shared_ptr<Scheduler> scheduler,
                     QObject* parent = nullptr);
    ~CloudSyncService() override;

    // Arms the 30 s timer and the pending-count watch, then runs one pass. Does nothing when
    // already started.
    void start();
    // Disarms both; a pass in flight runs to its end.
    void stop();
    // One pass, push then pull. False at once when a pass is running (which then runs once
    // more); otherwise whether it succeeded.
    QCoro::Task<bool> syncNow();
    // syncNow without waiting for it.
    void requestPass();

    [[nodiscard]] const SyncStatus& status() const { return m_status; }
    [[nodiscard]] int failureCount() const { return m_failures; }
    // Epoch ms before which the timer and the watch start no pass; 0 for at once.
    [[nodiscard]] qint64 nextRetryAt() const { return m_nextRetryAt; }

signals:
    void statusChanged(const SyncStatus& status);
    // The cloud refused the main register's token (401, "UNAUTHENTICATED", "DEVICE_REVOKED").
    void credentialsRefused();

private:
    QCoro::Task<void> push(QPointer<CloudSyncService> self);
    QCoro::Task<PushOutcome> sendPush(QPointer<CloudSyncService> self, PushRequest request);
    QCoro::Task<void> pull(QPointer<CloudSyncService> self);
    void fail(const std::exception_ptr& error);
    void noteServerTime(qint64 serverTime);
    void setStatus(const SyncStatus& status);
    [[nodiscard]] bool due() const;

    AppDatabase& m_database;
    SyncWriteContext& m_context;
    std::unique_ptr<CloudClient> m_client;
    // Shared with the database jobs of a pass, which may outlive the service.
    std::shared_ptr<RemoteChangeApplier> m_applier;
    QString m_deviceId;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Scheduler> m_scheduler;

    SyncStatus m_status;
    std::unique_ptr<ScheduledTimer> m_timer;
    QPointer<LiveQuery> m_pendingWatch;
    // The watch has reported at least once since it was armed: while it reports none pending, a
    // pass need not ask the outbox (a row written meanwhile makes the watch start a pass).
    bool m_pendingKnown = false;
    // The "CLOUD" cursor as this service last read or wrote it; only this service moves it.
    std::optional<qint64> m_cursor;
    bool m_running = false;
    bool m_rerun = false;
    int m_failures = 0;
    qint64 m_nextRetryAt = 0;
};
