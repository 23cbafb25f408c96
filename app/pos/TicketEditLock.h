#pragma once

// The ticket-edit lock one screen action holds. The main register lets a lock lapse after 60 s,
// so while the action runs (a checkout can stay open for minutes) the lock is taken again every
// 20 s; it is released when the action ends, and by the destructor when the screen goes first.
// A main register that cannot be reached grants the lock unconfirmed: the action goes on, and
// the screen says that the ticket is not locked.
#include "core/time/Scheduler.h"
#include "sync/locks/TicketLockService.h"

#include <QString>

#include <memory>
#include <optional>

enum class TicketLockState
{
    held,
    notLocked, // the main register could not be reached
    refused,   // another device holds it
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
    QCoro::Task<void> renew();

    std::shared_ptr<TicketLockService> m_service;
    std::shared_ptr<Scheduler> m_scheduler;
    QString m_ticketId;
    QString m_holderName;
    QString m_otherHolder;
    std::unique_ptr<ScheduledTimer> m_renewal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_renewing = false;
};
