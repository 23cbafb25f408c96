#include "pos/TicketEditLock.h"

namespace {

// Runs on after the lock object is gone: it keeps the service alive itself.
QCoro::Task<void> releaseDetached(std::shared_ptr<TicketLockService> service, QString ticketId)
{
    co_await service->release(std::move(ticketId));
}

} // namespace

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
        releaseDetached(m_service, m_ticketId);
    }
}

QCoro::Task<TicketLockState> TicketEditLock::acquire()
{
    const std::shared_ptr<bool> alive = m_alive;
    const LockResult result = co_await m_service->acquire(m_ticketId, m_holderName);
    if (!*alive)
        co_return TicketLockState::refused;
    if (!result.granted) {
        m_otherHolder = result.holderName.value_or(QStringLiteral("—"));
        co_return TicketLockState::refused;
    }
    m_renewal = m_scheduler->schedule(renewEveryMs, true, [this] { renew(); });
    co_return result.unconfirmed ? TicketLockState::notLocked : TicketLockState::held;
}

QCoro::Task<void> TicketEditLock::renew()
{
    if (m_renewing)
        co_return;
    m_renewing = true;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await m_service->acquire(m_ticketId, m_holderName);
    } catch (...) {
        // The next turn asks again; the action itself goes on.
    }
    if (*alive)
        m_renewing = false;
}

QCoro::Task<void> TicketEditLock::release()
{
    if (!m_renewal)
        co_return;
    m_renewal.reset();
    co_await m_service->release(m_ticketId);
}
