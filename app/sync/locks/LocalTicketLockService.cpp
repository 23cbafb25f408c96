/*
 * Answers lock calls straight from the shared table under this device's id; neither coroutine
 * awaits anything, so the work is done before the call returns.
 */
#include "sync/locks/LocalTicketLockService.h"

LocalTicketLockService::LocalTicketLockService(std::shared_ptr<TicketLockTable> table, QString deviceId)
    : m_table(std::move(table))
    , m_deviceId(std::move(deviceId))
{
}

QCoro::Task<LockResult> LocalTicketLockService::acquire(QString ticketId, QString holderName)
{
    co_return m_table->acquire(ticketId, m_deviceId, holderName);
}

QCoro::Task<void> LocalTicketLockService::release(QString ticketId)
{
    m_table->release(ticketId, m_deviceId);
    co_return;
}
