#pragma once

// Ticket numbers: the opening device's prefix, "-", and a sequence number padded with "0" to
// six digits (K1-000001). Runs on the database worker, inside the transaction that inserts the
// ticket, so two tickets of one device never draw the same number.
#include "data/DataFwd.h"

#include <QString>

class TicketNumbers
{
public:
    // Used when the device has no `devices` row of its own.
    static constexpr const char* fallbackPrefix = "K1";

    // The `device_prefix` of the device's own `devices` row, else "K1".
    [[nodiscard]] static QString devicePrefix(Connection& connection, const QString& deviceId);
    // The next number of `prefix`: one above the highest sequence number of that prefix over
    // every ticket, deleted ones included; 1 when there is none.
    [[nodiscard]] static QString next(Connection& connection, const QString& prefix);
    // `next` for the prefix of the device.
    [[nodiscard]] static QString nextForDevice(Connection& connection, const QString& deviceId);

    [[nodiscard]] static QString format(const QString& prefix, qint64 sequence);
};
