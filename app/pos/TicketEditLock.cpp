/*
 * TicketEditLock asks for the lock, and once it is granted creates a LockRenewals and a timer that
 * drives it. LockRenewals keeps at most one renewal out at a time and puts the release behind it.
 * Because a screen can go while a request is out, the coroutines work on shared copies and do not
 * rely on the lock object after a wait.
 */
#include "pos/TicketEditLock.h"

#include <QCoroSignal>

namespace {

// Runs on after the lock object is gone: it keeps the renewals, and through them the service,
// alive itself.
QCoro::Task<void> releaseDetached(std::shared_ptr<LockRenewals> renewals)
{
    QCoro::Task<void> releasing = renewals->release();
    co_await std::move(releasing);
}

// A lock granted to a screen that left while asking: given back at once.
QCoro::Task<void> releaseGranted(std::shared_ptr<TicketLockService> service, QString ticketId)
{
    try {
        QCoro::Task<void> releasing = service->release(std::move(ticketId));
        co_await std::move(releasing);
    } catch (...) {
        // It lapses with its lease.
    }
}

} // namespace

LockRenewals::LockRenewals(std::shared_ptr<TicketLockService> service, QString ticketId, QString holderName)
    : m_service(std::move(service))
    , m_ticketId(std::move(ticketId))
    , m_holderName(std::move(holderName))
{
}

QCoro::Task<void> LockRenewals::renew()
{
    if (m_stopped)
        co_return;
    // With a renewal sent at 20 s and still out at 40 s, the second turn just leaves a mark and
    // the loop below asks again once the answer is in. Several missed turns collapse into one.
    if (m_renewing) {
        m_dueAgain = true;
        co_return;
    }
    m_renewing = true;
    do {
        m_dueAgain = false;
        try {
            QCoro::Task<LockResult> asking = m_service->acquire(m_ticketId, m_holderName);
            const LockResult result = co_await std::move(asking);
            Q_UNUSED(result);
        } catch (...) {
            // The next turn asks again; the action itself goes on.
        }
    } while (m_dueAgain && !m_stopped);
    m_renewing = false;
    emit idle();
}

QCoro::Task<void> LockRenewals::release()
{
    if (m_stopped)
        co_return;
    // Set before the wait, so the loop in renew ends even if another turn was marked, and idle
    // then resumes this release.
    m_stopped = true;
    if (m_renewing)
        co_await qCoro(this, &LockRenewals::idle);
    QCoro::Task<void> releasing = m_service->release(m_ticketId);
    co_await std::move(releasing);
}

TicketEditLock::TicketEditLock(std::shared_ptr<TicketLockService> service,
                               std::shared_ptr<Scheduler> scheduler,
                               QString ticketId,
                               QString holderName)
    : m_service(std::move(service))
    , m_scheduler(std::move(scheduler))
    , m_ticketId(std::move(ticketId))
    , m_holderName(std::move(holderName))
{
}

TicketEditLock::~TicketEditLock()
{
    *m_alive = false;
    if (m_renewal) {
        m_renewal.reset();
        // Fire and forget: the screen that held the lock is gone.
        releaseDetached(m_renewals);
    }
}

QCoro::Task<TicketLockState> TicketEditLock::acquire()
{
    // Copied before the wait: the destructor may run meanwhile, and after that no member may be
    // touched, only these copies.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<TicketLockService> service = m_service;
    const QString ticketId = m_ticketId;
    QCoro::Task<LockResult> asking = service->acquire(m_ticketId, m_holderName);
    const LockResult result = co_await std::move(asking);
    if (!*alive) {
        if (result.granted && !result.unconfirmed)
            releaseGranted(service, ticketId);
        co_return TicketLockState::refused;
    }
    if (!result.granted) {
        m_otherHolder = result.holderName.value_or(QStringLiteral("—"));
        co_return TicketLockState::refused;
    }
    m_renewals = std::make_shared<LockRenewals>(m_service, m_ticketId, m_holderName);
    // Weak, so the timer's callback does not keep the renewals alive by itself.
    std::weak_ptr<LockRenewals> renewals = m_renewals;
    m_renewal = m_scheduler->schedule(renewEveryMs, true, [renewals] {
        if (const std::shared_ptr<LockRenewals> held = renewals.lock())
            held->renew();
    });
    co_return result.unconfirmed ? TicketLockState::notLocked : TicketLockState::held;
}

QCoro::Task<void> TicketEditLock::release()
{
    if (!m_renewal)
        co_return;
    // Dropping the timer before the wait stops new turns and also tells the destructor, should it
    // run meanwhile, that the release is already under way.
    m_renewal.reset();
    const std::shared_ptr<LockRenewals> renewals = m_renewals;
    QCoro::Task<void> releasing = renewals->release();
    co_await std::move(releasing);
}
