#pragma once

// Ticket numbers: the opening device's prefix, "-", and a sequence number padded with "0" to
// six digits (K1-000001). Runs on the database worker, inside the transaction that inserts the
// ticket, so two tickets of one device never draw the same number.
#include "data/DataFwd.h"

#include <QString>

#include <mutex>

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
    // The highest sequence number of `prefix` over every ticket; 0 when there is none. Reads
    // every ticket (the numbers have no index).
    [[nodiscard]] static qint64 highestSequence(Connection& connection, const QString& prefix);

    [[nodiscard]] static QString format(const QString& prefix, qint64 sequence);
};

// What a ticket service remembers of the last number it drew: the highest sequence number of the
// prefix and the ticket row that took it. While that row is still the newest ticket row, no ticket
// has been added since (SQLite gives a new row a rowid above every other, whoever writes it: the
// sync applier, a restore, another service) and no stored ticket ever changes its number, so the
// next number follows from it without reading every ticket again. Otherwise, and after a
// transaction that rolled the row back, the numbers are read afresh. Used on the database worker.
class TicketNumberHint
{
public:
    // The next number of `prefix`, as TicketNumbers::next gives it.
    [[nodiscard]] QString next(Connection& connection, const QString& prefix);
    // The ticket row `ticketId` was inserted with the number `next` gave last.
    void taken(const QString& ticketId);

private:
    std::mutex m_mutex; // the worker is the only user; the lock only keeps that honest
    QString m_prefix;
    qint64 m_highest = 0;
    QString m_drawnFor; // the row that took the number; empty until it is inserted
    bool m_pending = false;
};
