/*
 * Turns a ticket, a booking and a given time into what a table shows. reservedTablesAt puts each
 * live booking through reservationSeatWindow and keeps one per table, the kind of value
 * tableStatusOf takes as its second argument. Nothing here reads a clock or keeps state; the
 * caller passes every time in milliseconds.
 */
#include "pos/FloorStatus.h"

#include "core/enums/TicketStatus.h"

#include <algorithm>

namespace {

constexpr qint64 minuteMs = 60'000;
constexpr qint64 maxElapsedMinutes = 99'999;
constexpr qint64 reservedBeforeMs = 3'600'000;
constexpr qint64 reservedAfterMs = 1'800'000;

} // namespace

TableStatus tableStatusOf(const std::optional<Ticket>& ticket, const std::optional<Reservation>& reservation)
{
    // Every other status falls through to occupied, so a table with a ticket never reads as empty
    // or reserved.
    if (ticket)
        return enumByCodeOrNull<TicketStatus>(ticket->status) == TicketStatus::billRequested
                   ? TableStatus::billRequested
                   : TableStatus::occupied;
    return reservation ? TableStatus::reserved : TableStatus::empty;
}

QString formatElapsed(qint64 openedAtMs, qint64 nowMs, bool turkish)
{
    // Floor division: a ticket stamped a moment ahead by another device's clock reads 0.
    const qint64 difference = nowMs - openedAtMs;
    // C++ division truncates toward zero, so the negative branch rounds down by hand: -1 ms gives
    // -1 minute, which the clamp below lifts to 0.
    qint64 minutes = difference >= 0 ? difference / minuteMs : -((-difference + minuteMs - 1) / minuteMs);
    minutes = std::clamp<qint64>(minutes, 0, maxElapsedMinutes);
    const QString min = turkish ? QStringLiteral(" dk") : QStringLiteral(" min");
    if (minutes < 60)
        return QString::number(minutes) + min;
    // 65 minutes read "1 h 5 min"; the cap of 99,999 reads "1666 h 39 min".
    return QString::number(minutes / 60) + (turkish ? QStringLiteral(" sa ") : QStringLiteral(" h ")) +
           QString::number(minutes % 60) + min;
}

QString guestCountText(qint64 guests, bool turkish)
{
    if (turkish)
        return QString::number(guests) + QStringLiteral(" Kişi");
    return guests == 1 ? QStringLiteral("1 guest") : QString::number(guests) + QStringLiteral(" guests");
}

bool reservationSeatWindow(qint64 nowMs, qint64 startsAtMs)
{
    // For a start at 18:00 this holds from 17:00 to 18:30.
    return startsAtMs - reservedBeforeMs <= nowMs && nowMs <= startsAtMs + reservedAfterMs;
}

QHash<QString, Reservation> reservedTablesAt(const QList<Reservation>& reservations, qint64 nowMs)
{
    QList<Reservation> ordered;
    for (const Reservation& reservation : reservations) {
        if (reservation.deletedAt || !reservation.tableId || reservation.tableId->isEmpty() ||
            reservation.status != QStringLiteral("BOOKED") ||
            !reservationSeatWindow(nowMs, reservation.startsAt))
            continue;
        ordered.append(reservation);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Reservation& a, const Reservation& b) { return a.startsAt < b.startsAt; });
    QHash<QString, Reservation> byTable;
    // insert replaces an earlier entry, so the ascending order leaves the latest start per table;
    // on equal starts the later list entry wins.
    for (const Reservation& reservation : ordered)
        byTable.insert(*reservation.tableId, reservation);
    return byTable;
}
