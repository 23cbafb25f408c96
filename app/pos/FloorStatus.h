#pragma once

// How a dining table's state is decided and told: the status from its active ticket and its
// current reservation, the time since a ticket opened, guest counts, and the window in which a
// booking marks (and seats) its table.
#include "core/enums/TableStatus.h"
#include "data/tables/ReservationsTable.h"
#include "data/tables/TicketsTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A ticket decides first ("BILL_REQUESTED" → billRequested, else occupied), then a reservation.
[[nodiscard]] TableStatus tableStatusOf(const std::optional<Ticket>& ticket,
                                        const std::optional<Reservation>& reservation);

// Whole minutes since `openedAtMs` (0 for a time ahead, at most 99 999): "12 min", "1 h 5 min".
[[nodiscard]] QString formatElapsed(qint64 openedAtMs, qint64 nowMs, bool turkish);

// "1 guest" / "1 Kişi", otherwise n + " guests" / n + " Kişi".
[[nodiscard]] QString guestCountText(qint64 guests, bool turkish);

// A booking marks its table from 60 minutes before it starts to 30 minutes after, both ends in.
[[nodiscard]] bool reservationSeatWindow(qint64 nowMs, qint64 startsAtMs);

// The tables reserved now: live "BOOKED" reservations with a table, in the window; of several on
// one table the one starting last.
[[nodiscard]] QHash<QString, Reservation> reservedTablesAt(const QList<Reservation>& reservations,
                                                           qint64 nowMs);
