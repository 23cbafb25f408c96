#pragma once

// The ticket-edit lock one screen action holds. The main register lets a lock lapse after 60 s,
// so while the action runs (a checkout can stay open for minutes) the lock is taken again every
// 20 s; it is released when the action ends, and by the destructor when the screen goes first.
// A main register that cannot be reached grants the lock unconfirmed: the action goes on, and
// the screen says that the ticket is not locked.
//
// The requests of one lock go out one after another: a turn that falls due while the previous
// renewal is still out is taken as soon as that one returns (so no turn is lost to a slow
// answer), and the release waits for a renewal in flight, which would otherwise reach the main
// register after it and take the lock again for a whole lease.
#include "core/time/Scheduler.h"
#include "sync/locks/TicketLockService.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

enum class TicketLockState
{
    held,
    notLocked, // the main register could not be reached
    refused,   // another device holds it
};

// The renewals of one held lock; shared with the requests still out when the lock object goes.
class LockRenewals final : public QObject
{
    Q_OBJECT

public:
    LockRenewals(std::shared_ptr<TicketLockService> service, QString ticketId, QString holderName);

    // Takes the lock again now, or right after the renewal in flight.
    QCoro::Task<void> renew();
    // No renewal after this; waits for the one in flight, then gives the lock back.
    QCoro::Task<void> release();

    [[nodiscard]] bool isRenewing() const { return m_renewing; }

signals:
    // The renewal in flight returned (and no further one was due).
    void idle();

private:
    std::shared_ptr<TicketLockService> m_service;
    QString m_ticketId;
    QString m_holderName;
    bool m_renewing = false;
    bool m_dueAgain = false;
    bool m_stopped = false;
};

class TicketEditLock
{
public:
    static constexpr qint64 renewEveryMs = 20'000;

    TicketEditLock(std::shared_ptr<TicketLockService> service,
                   std::shared_ptr<Scheduler> scheduler,
                   QString ticketId,
                   QString holderName);
    ~TicketEditLock();
    TicketEditLock(const TicketEditLock&) = delete;
    TicketEditLock& operator=(const TicketEditLock&) = delete;

    // Asks once; from `held` or `notLocked` on the lock is renewed until release. A failure of
    // the request is thrown and nothing is held.
    QCoro::Task<TicketLockState> acquire();
    // Stops renewing and gives the lock back; nothing when none is held.
    QCoro::Task<void> release();

    [[nodiscard]] const QString& ticketId() const { return m_ticketId; }
    // The other holder's name after a refusal ("—" when unknown).
    [[nodiscard]] const QString& holderName() const { return m_otherHolder; }

private:
    std::shared_ptr<TicketLockService> m_service;
    std::shared_ptr<Scheduler> m_scheduler;
    QString m_ticketId;
    QString m_holderName;
    QString m_otherHolder;
    std::shared_ptr<LockRenewals> m_renewals;
    std::unique_ptr<ScheduledTimer> m_renewal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
