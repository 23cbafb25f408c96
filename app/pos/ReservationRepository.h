#pragma once

// The writer of `reservations` and the live lists the reservations screen and the floor read.
// A booking is checked before it is written: a name (at most 200 characters), 1 to 99 guests, an
// existing table when one is named, and for a new booking a start that has not passed.
#include "core/errors/Result.h"
#include "core/time/Clock.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

struct ReservationInput
{
    std::optional<QString> id; // none: a new booking
    QString customerName;
    QString phone;
    QString note;
    int guests = 2;
    qint64 startsAtMs = 0;
    std::optional<QString> tableId;
};

class ReservationRepository
{
public:
    static constexpr int maxGuests = 99;
    static constexpr qsizetype maxTextLength = 200;

    ReservationRepository(AppDatabase& database,
                          SyncWriteContext& writer,
                          std::shared_ptr<const Clock> clock);

    [[nodiscard]] const Clock& clock() const { return *m_clock; }

    // Live "BOOKED" reservations that name a table, by start: the floor's reserved marks come from
    // them and the clock (`reservedTablesAt`).
    LiveQuery* watchBookedWithTable(QObject* receiver, std::function<void(const QList<Reservation>&)> onRows);
    // Live reservations of every status starting in [dayStartMs, dayStartMs + 24 h), by start.
    LiveQuery* watchDay(qint64 dayStartMs,
                        qint64 dayEndMs,
                        QObject* receiver,
                        std::function<void(const QList<Reservation>&)> onRows);

    // The live tables by sort order, then name, for the booking's table choice.
    QCoro::Task<QList<DiningTable>> liveTables();

    // The refusal of a booking, none when it may be written.
    [[nodiscard]] std::optional<UserError> check(const ReservationInput& input) const;
    // The row id; a new booking is "BOOKED", an edited one keeps its status.
    QCoro::Task<Result<QString>> saveReservation(ReservationInput input);
    // "SEATED", "NO_SHOW" or "CANCELLED" for a "BOOKED" reservation.
    QCoro::Task<Result<void>> setReservationStatus(QString id, QString status);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    std::shared_ptr<const Clock> m_clock;
};

// Where a new booking starts: on today's list the next full hour (from 23:00 on, midnight of the
// next day), on another day's list 19:00 of that day; local time.
[[nodiscard]] QDateTime defaultReservationStart(QDate shownDay, const QDateTime& now);

namespace reservationErrors {

[[nodiscard]] UserError nameRequired();
[[nodiscard]] UserError invalidGuests();
[[nodiscard]] UserError startPassed();
[[nodiscard]] UserError textTooLong();
[[nodiscard]] UserError notBooked();
[[nodiscard]] UserError notFound();

} // namespace reservationErrors
