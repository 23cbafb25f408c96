#pragma once

// Ticket-edit locks: while one device takes a payment on a ticket, splits, moves or merges it,
// no other device of the branch may start such an action on it. The main register keeps the
// locks; the screens see only this interface.
#include <QCoroTask>
#include <QString>

#include <optional>

struct LockResult
{
    bool granted = false;
    // The caller's own name when granted, the other holder's when refused.
    std::optional<QString> holderName;
    std::optional<qint64> expiresAt; // epoch milliseconds

    friend bool operator==(const LockResult&, const LockResult&) = default;
};

class TicketLockService
{
public:
    virtual ~TicketLockService() = default;

    virtual QCoro::Task<LockResult> acquire(QString ticketId, QString holderName) = 0;
    virtual QCoro::Task<void> release(QString ticketId) = 0;
};
