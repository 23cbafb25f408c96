#pragma once

#include "sync/locks/LockResult.h"

#include <QCoroTask>
#include <QString>

// What the order screens use to keep two devices from paying, splitting, moving or merging the
// same ticket at once: served by the main register's lock table on the main register, over the
// hub API elsewhere.
class TicketLockService
{
public:
    virtual ~TicketLockService() = default;

    virtual QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) = 0;
    virtual QCoro::Task<void> release(QString ticketId) = 0;
};
