#pragma once

// Ticket-edit locks: while one device takes a payment on a ticket, splits, moves or merges it,
// no other device of the branch may start such an action on it. The main register keeps the
// locks; the screens see only this interface.
#include "sync/locks/LockResult.h"

#include <QCoroTask>
#include <QString>

class TicketLockService
{
public:
    virtual ~TicketLockService() = default;

    virtual QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) = 0;
    virtual QCoro::Task<void> release(QString ticketId) = 0;
};
