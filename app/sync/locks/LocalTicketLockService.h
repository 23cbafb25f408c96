#pragma once

#include "sync/locks/TicketLockService.h"

#include <memory>

class TicketLockTable;

// Locks from a lock table in this process: the main register's own (shared with its hub server),
// or a table of its own on a device that is paired with no hub.
class LocalTicketLockService final : public TicketLockService
{
public:
    LocalTicketLockService(std::shared_ptr<TicketLockTable> table, QString deviceId);

    QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) override;
    QCoro::Task<void> release(QString ticketId) override;

private:
    std::shared_ptr<TicketLockTable> m_table;
    QString m_deviceId;
};
