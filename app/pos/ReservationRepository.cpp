/*
 * Reads reservations through live queries and writes them through SyncWriteContext, inside
 * transactions on the database worker. A save passes two gates: check looks at the input alone,
 * before any database work, and the transaction then looks up the rows the booking refers to. Both
 * kinds of refusal reach the caller as the error of the Result, while other failures are thrown.
 * The tasks and queries hold references to the database and the writer, so both must outlive them.
 */
#include "pos/ReservationRepository.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"
#include "pos/RefusableTransaction.h"
#include "pos/ReservationRefusal.h"
#include "pos/TicketErrors.h"
#include "pos/TicketRefusal.h"
#include "sync/SyncWriteContext.h"

namespace {

const QString booked = QStringLiteral("BOOKED");

// Blank text becomes none, so an empty phone or note is stored as no value and not as an empty
// string.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A refusal found before any read, as the task the caller awaits.
QCoro::Task<Result<QString>> refused(UserError error) { co_return Result<QString>(std::move(error)); }

} // namespace

namespace reservationErrors {

UserError nameRequired()
{
    return refusal(ReservationRefusal::nameRequired, QStringLiteral("Bu alan zorunlu"),
                   QStringLiteral("This field is required"));
}

UserError invalidGuests()
{
    return refusal(ReservationRefusal::invalidGuests, QStringLiteral("Kişi sayısı 1 ile 99 arasında olmalı"),
                   QStringLiteral("The number of guests must be between 1 and 99"));
}

UserError startPassed()
{
    return refusal(ReservationRefusal::startPassed, QStringLiteral("Bu saat geçti"),
                   QStringLiteral("This time has already passed"));
}

UserError textTooLong()
{
    return refusal(ReservationRefusal::textTooLong, QStringLiteral("En fazla 200 karakter"),
                   QStringLiteral("At most 200 characters"));
}

UserError notBooked()
{
    return refusal(ReservationRefusal::notBooked, QStringLiteral("Rezervasyon artık beklenmiyor"),
                   QStringLiteral("This reservation is no longer expected"));
}

UserError notFound()
{
    return refusal(ReservationRefusal::notFound, QStringLiteral("Rezervasyon bulunamadı"),
                   QStringLiteral("Reservation not found"));
}

} // namespace reservationErrors

// With now at 18:20 on the shown day the hour is cut to 18:00 and the result is 19:00; at exactly
// 18:00 it is 19:00 too. At 23:10 the added hour carries the date over to midnight of the next
// day.
QDateTime defaultReservationStart(QDate shownDay, const QDateTime& now)
{
    if (shownDay != now.date())
        return QDateTime(shownDay, QTime(19, 0));
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    return hour.addSecs(3600);
}

ReservationRepository::ReservationRepository(AppDatabase& database,
                                             SyncWriteContext& writer,
                                             std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_writer(writer)
    , m_clock(std::move(clock))
{
}

LiveQuery* ReservationRepository::watchBookedWithTable(QObject* receiver,
                                                       std::function<void(const QList<Reservation>&)> onRows)
{
    // The query captures the database and not this, so a run of it does not depend on the
    // repository still being there. The id in the order keeps bookings with the same start in a
    // stable sequence.
    AppDatabase& db = m_database;
    return db.watch(
        {db.reservations()},
        [&db](Connection& connection) {
            return connection.select(
                db.reservations(), u"WHERE deleted_at IS NULL AND status = 'BOOKED' AND table_id IS NOT NULL "
                                   u"ORDER BY starts_at, id");
        },
        receiver, std::move(onRows));
}

LiveQuery* ReservationRepository::watchDay(qint64 dayStartMs,
                                           qint64 dayEndMs,
                                           QObject* receiver,
                                           std::function<void(const QList<Reservation>&)> onRows)
{
    AppDatabase& db = m_database;
    return db.watch(
        {db.reservations()},
        [&db, dayStartMs, dayEndMs](Connection& connection) {
            // The end is exclusive, so a booking at exactly midnight belongs to the day it opens
            // and does not show on two neighbouring lists.
            return connection.select(db.reservations(),
                                     u"WHERE deleted_at IS NULL AND starts_at >= ? AND starts_at < ? "
                                     u"ORDER BY starts_at, id",
                                     {dayStartMs, dayEndMs});
        },
        receiver, std::move(onRows));
}

QCoro::Task<QList<DiningTable>> ReservationRepository::liveTables()
{
    return m_database.select(m_database.diningTables(),
                             QStringLiteral("WHERE deleted_at IS NULL ORDER BY sort_order, name"));
}

// Gives the first refusal found, in the order name, lengths, guests, start; an input with a blank
// name and 0 guests reports the name. It reads nothing but the input and the clock, so a missing
// row or table shows up in saveReservation instead.
std::optional<UserError> ReservationRepository::check(const ReservationInput& input) const
{
    if (input.customerName.trimmed().isEmpty())
        return reservationErrors::nameRequired();
    // Lengths are taken after trimming, as the values are stored: 200 characters with spaces
    // around them still pass.
    if (input.customerName.trimmed().size() > maxTextLength || input.phone.trimmed().size() > maxTextLength ||
        input.note.trimmed().size() > maxTextLength)
        return reservationErrors::textTooLong();
    if (input.guests < 1 || input.guests > maxGuests)
        return reservationErrors::invalidGuests();
    // An edited booking may keep a start that has passed (a late guest, a corrected note).
    if (!input.id && input.startsAtMs < m_clock->nowMs())
        return reservationErrors::startPassed();
    return std::nullopt;
}

QCoro::Task<Result<QString>> ReservationRepository::saveReservation(ReservationInput input)
{
    // This function is no coroutine itself, so a refusal found here has to be wrapped in a task
    // that is already decided; no transaction is opened for it.
    if (std::optional<UserError> refusal = check(input))
        return refused(std::move(*refusal));
    ReservationsCompanion changes;
    changes.customerName = input.customerName.trimmed();
    changes.phone = trimmedOrNone(input.phone);
    changes.note = trimmedOrNone(input.note);
    changes.guestCount = input.guests;
    changes.startsAt = input.startsAtMs;
    // Assigned even when it is none, so an edit without a table takes the booking off the table it
    // had.
    changes.tableId = input.tableId;
    // Left unset for an edit, so correcting the note of a seated booking does not turn it back
    // into an expected one.
    if (!input.id)
        changes.status = booked;
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    const std::optional<QString> id = input.id;
    return refusableTransaction<QString>(m_database, [&db, &writer, changes, id](Connection& connection) {
        // Looked up in the same transaction as the write, so the row cannot be deleted between the
        // check and the upsert. A refusal leaves the body by exception, and nothing after it runs.
        if (id &&
            connection
                .queryValue(QStringLiteral("SELECT 1 FROM reservations WHERE id = ? AND deleted_at IS NULL"),
                            {*id})
                .isNull())
            refuse(reservationErrors::notFound());
        // The outer value() is the column's new content, itself optional; the lookup is skipped
        // when no table is named.
        if (changes.tableId.value() &&
            connection
                .queryValue(QStringLiteral("SELECT 1 FROM dining_tables WHERE id = ? AND deleted_at IS NULL"),
                            {*changes.tableId.value()})
                .isNull())
            refuse(ticketErrors::tableNotFound());
        return writer.recordUpsert(connection, db.reservations(), changes, id);
    });
}

QCoro::Task<Result<void>> ReservationRepository::setReservationStatus(QString id, QString status)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return refusableTransaction<void>(m_database, [&db, &writer, id, status](Connection& connection) {
        // Reading the status in the writing transaction makes the first change win: if two screens
        // mark the same booking, the second finds it no longer booked and is refused. A null means
        // no live row.
        const SqlValue current = connection.queryValue(
            QStringLiteral("SELECT status FROM reservations WHERE id = ? AND deleted_at IS NULL"), {id});
        if (current.isNull())
            refuse(reservationErrors::notFound());
        // Only an expected guest arrives, fails to come or cancels; the other states are final.
        if (current.toText() != booked)
            refuse(reservationErrors::notBooked());
        ReservationsCompanion changes;
        changes.status = status;
        writer.recordUpsert(connection, db.reservations(), changes, id);
    });
}
