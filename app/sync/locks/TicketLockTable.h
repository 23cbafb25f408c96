#pragma once

#include "core/time/Clock.h"
#include "sync/locks/LockResult.h"

#include <QHash>
#include <QString>

#include <memory>

// The main register's ticket-edit locks, in memory: one holder per ticket, a lease of 60 s that
// the holder renews by acquiring again, released only by its holder. A lapsed lock no longer
// blocks anyone; it stays until it is replaced or released.
class TicketLockTable
{
public:
    static constexpr qint64 leaseMs = 60'000;

    struct Lock
    {
        QString holderDeviceId;
        QString holderName;
        qint64 expiresAt = 0;
    };

    explicit TicketLockTable(std::shared_ptr<const Clock> clock);

    // Granted unless another device holds an unexpired lock on the ticket; a grant (new or
    // renewed) runs 60 s from now under the given name.
    LockResult acquire(const QString& ticketId, const QString& deviceId, const QString& holderName);
    // Removes the ticket's lock when `deviceId` holds it (expired or not); otherwise nothing.
    void release(const QString& ticketId, const QString& deviceId);

    [[nodiscard]] const Lock* lockOf(const QString& ticketId) const;

private:
    std::shared_ptr<const Clock> m_clock;
    QHash<QString, Lock> m_locks;
};
