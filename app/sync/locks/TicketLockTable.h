#pragma once

// The main register's locks, in memory: one per ticket, each for 60 s unless its holder takes
// it again. An expired lock is anyone's.
#include "sync/locks/LockResult.h"

#include <QHash>
#include <QString>

#include <memory>

class Clock;

class TicketLockTable
{
public:
    static constexpr qint64 leaseMs = 60'000;

    explicit TicketLockTable(std::shared_ptr<const Clock> clock);

    // Granted when the ticket has no lock, its lock has expired or `deviceId` holds it (which
    // renews it and may rename the holder); otherwise the holder and expiry of the lock.
    LockResult acquire(const QString& ticketId, const QString& deviceId, const QString& holderName);
    // Removes the lock only when `deviceId` holds it, expired or not.
    void release(const QString& ticketId, const QString& deviceId);

private:
    struct Lock
    {
        QString holderDeviceId;
        QString holderName;
        qint64 expiresAt = 0;
    };

    std::shared_ptr<const Clock> m_clock;
    QHash<QString, Lock> m_locks;
};
