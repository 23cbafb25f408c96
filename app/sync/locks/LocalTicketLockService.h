#pragma once

// The locks of a device that keeps them itself (the main register, or a device without a main
// register): a lock table and this device's id.
#include "sync/locks/TicketLockService.h"
#include "sync/locks/TicketLockTable.h"

#include <memory>

class LocalTicketLockService : public TicketLockService
{
public:
    LocalTicketLockService(std::shared_ptr<TicketLockTable> table, QString deviceId);

    QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) override;
    QCoro::Task<void> release(QString ticketId) override;

private:
    std::shared_ptr<TicketLockTable> m_table;
    QString m_deviceId;
};
