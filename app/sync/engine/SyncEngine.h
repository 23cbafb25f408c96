#pragma once

// The sync loop of a paired extra register or waiter device. A pass pushes the device's pending
// changes to the main register, hands over its pending print jobs and pulls what it has not seen,
// over the local network or, when the device holds relay credentials, through the cloud. Passes
// run every 5 s once the back-off has passed, and at once when new changes wait, when the main
// register announces changes on its socket, when the connection mode changes and on "Sync Now".
// One pass runs at a time: a trigger during a pass makes it run its route once more. After a
// failed pass the next one waits 1, 2, 4, 8, 16, 32 s, then 60 s.
//
// The state goes out as SyncStatus (`statusChanged`). A change the main register refuses for
// clock drift stays pending, a pulled change refused for drift stops its page before the cursor
// moves past it, and the pass shows "CLOCK_DRIFT" until the clocks agree.
//
// Made only by `create`: a running pass keeps the engine alive, so the owner may drop it at any
// time after `dispose`, which ends what runs and stops everything.
#include "core/enums/ConnectionMode.h"
#include "core/enums/ConnectionRoute.h"
#include "core/time/Clock.h"
#include "core/time/Scheduler.h"
#include "sync/SyncStatus.h"
#include "sync/engine/SyncError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CloudRoute;
class HubClient;
class LanRoute;
class HubSocket;
class LiveQuery;
class RemoteChangeApplier;
class SyncTransfers;
class SyncWriteContext;

class SyncEngine final : public QObject, public std::enable_shared_from_this<SyncEngine>
{
    Q_OBJECT
public:
    static constexpr qint64 tickIntervalMs = 5000;
    static constexpr qint64 firstBackOffMs = 1000;
    static constexpr qint64 maxBackOffMs = 60'000;
    static constexpr qint64 relayStatusIntervalMs = 30'000;
    static constexpr qint64 relayLinkRetryNoAnswerMs = 60'000;
    static constexpr qint64 relayLinkRetryRefusedMs = 600'000;
    // A change of the clock offset of this much or less is not published.
    static constexpr qint64 clockOffsetStepMs = 1000;

    struct Parts
    {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<SyncWriteContext> writeContext;     // the device's, for the applier's clock
        std::shared_ptr<HubClient> hubClient;               // the saved connection's host, port and token
        std::shared_ptr<CloudRoute> cloudRoute;             // none: the device has no cloud route
        std::function<ConnectionMode()> readConnectionMode; // none: always automatic
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        // Opens the main register's socket; none: a HubSocket. A factory that gives null opens
        // none (tests that drive every pass themselves).
        std::function<HubSocket*(const QUrl& address,
                                 const QList<QPair<QByteArray, QByteArray>>& headers,
                                 QObject* parent)>
            connectSocket;
    };

    [[nodiscard]] static std::shared_ptr<SyncEngine> create(Parts parts);
    ~SyncEngine() override;

    // Arms the 5 s tick, watches the pending changes and runs a first pass. Nothing when
    // running. After `stop`, arms everything again.
    void start();
    // Cancels the tick, the watch and the main register's socket, refuses passes until the next
    // `start`, and waits for a running pass to end.
    QCoro::Task<void> stop();
    // Stops for good: every call in flight ends, nothing is published any more.
    void dispose();

    // One pass; true when it succeeded, false when it failed or was folded into a running pass.
    // A failure that is no failure of the sync (a local database error) propagates.
    QCoro::Task<bool> syncNow();
    // The connection mode changed: the back-off starts over and a pass runs at once.
    void connectionModeChanged();

    [[nodiscard]] const SyncStatus& status() const { return m_status; }
    [[nodiscard]] bool isRunning() const { return bool(m_tick); }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int failureCount() const { return m_failureCount; }
    // When the tick may run the next pass (0: at once).
    [[nodiscard]] qint64 nextRetryAt() const { return m_nextRetryAt; }
    [[nodiscard]] bool hubSocketOpen() const;

signals:
    void statusChanged(const SyncStatus& status);
    // A pass ended, whichever way.
    void passFinished();

private:
    explicit SyncEngine(Parts parts);

    void trigger();
    static QCoro::Task<void> runTriggered(std::shared_ptr<SyncEngine> self);
    QCoro::Task<bool> runPass();
    QCoro::Task<QList<ConnectionRoute>> chooseRoutes(ConnectionMode mode);
    QCoro::Task<void> syncOnce(ConnectionRoute route);
    [[nodiscard]] std::optional<SyncError> classify(const std::exception_ptr& error) const;
    void serverTimeSeen(qint64 serverTime);
    void pendingSeen(qint64 count, qint64 highestSeq);
    void ensureWebSocket();
    void closeWebSocket();
    QCoro::Task<void> ensureRelayLink(ConnectionMode mode);
    [[nodiscard]] bool relayLinked() const;
    void publish(SyncStatus status);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<SyncWriteContext> m_writeContext;
    std::shared_ptr<HubClient> m_hubClient;
    std::shared_ptr<CloudRoute> m_cloudRoute;
    std::function<ConnectionMode()> m_readConnectionMode;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Scheduler> m_scheduler;
    decltype(Parts::connectSocket) m_connectSocket;
    std::shared_ptr<RemoteChangeApplier> m_applier;
    std::unique_ptr<SyncTransfers> m_transfers;
    std::unique_ptr<LanRoute> m_lanRoute;

    SyncStatus m_status;
    std::unique_ptr<ScheduledTimer> m_tick;
    QPointer<LiveQuery> m_pendingWatch;
    std::optional<qint64> m_highestPendingSeq;
    QPointer<HubSocket> m_hubSocket;
    bool m_busy = false;
    bool m_rerunRequested = false;
    bool m_halted = false;
    bool m_disposed = false;
    int m_failureCount = 0;
    qint64 m_nextRetryAt = 0;
    qint64 m_lastRelayStatusCheckAt;
    qint64 m_nextRelayLinkAttemptAt = 0;
};
