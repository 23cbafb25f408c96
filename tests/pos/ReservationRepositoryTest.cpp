/*
 * Exercises saving, refusing, closing and watching reservations through the real repository, and
 * checks the default start time as a plain function. The database tests start from booking(), a
 * valid input, and change what they examine. Results are read back with SQL or collected by the
 * watch callbacks. Booking times are relative to the manual clock, so the outcome does not depend
 * on when the tests run.
 */
#include "pos/ReservationRepository.h"

#include "PosFixture.h"
#include "pos/FloorStatus.h"
#include "pos/ReservationRefusal.h"

namespace {

// In milliseconds, like nowMs() and startsAtMs: 60 * 60 * 1000.
constexpr qint64 hour = 3'600'000;

class ReservationRepositoryTest : public PosFixture
{
protected:
    void SetUp() override
    {
        // The base class creates the database and the writer that the repository takes, so it has
        // to run first.
        PosFixture::SetUp();
        m_reservations = std::make_unique<ReservationRepository>(*m_database, *m_writer, m_clock);
    }
    // Valid but untidy on purpose: the padded name and note and the blank phone make trimming
    // visible. The start lies an hour ahead, so it is not refused as passed.
    ReservationInput booking(const QString& name = QStringLiteral("  Ada  "))
    {
        ReservationInput input;
        input.customerName = name;
        input.guests = 4;
        input.startsAtMs = m_clock->nowMs() + hour;
        input.tableId = table1;
        input.phone = QStringLiteral("   ");
        input.note = QStringLiteral(" window ");
        return input;
    }
    qint64 rows() { return value(QStringLiteral("SELECT COUNT(*) FROM reservations")).toInteger(); }

    // Being a member of the derived class, it is destroyed before the database and the writer it
    // was built on.
    std::unique_ptr<ReservationRepository> m_reservations;
};

TEST_F(ReservationRepositoryTest, ANewBookingIsStoredTrimmedAndExpectedAndAnEditKeepsItsStatus)
{
    const QString id = ok(m_reservations->saveReservation(booking()));
    const QList<ResultRow> stored =
        query(QStringLiteral("SELECT customer_name, phone, note, status, guest_count FROM reservations"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].at(0).toText(), QStringLiteral("Ada"));
    // A phone of nothing but spaces is stored as NULL, not as empty text.
    EXPECT_TRUE(stored[0].at(1).isNull());
    EXPECT_EQ(stored[0].at(2).toText(), QStringLiteral("window"));
    EXPECT_EQ(stored[0].at(3).toText(), QStringLiteral("BOOKED"));

    ok(m_reservations->setReservationStatus(id, QStringLiteral("SEATED")));
    ReservationInput edit = booking(QStringLiteral("Ada B"));
    edit.id = id;
    // An edit replaces the table as well: leaving it empty clears the stored table_id, as checked
    // below.
    edit.tableId.reset();
    edit.startsAtMs = m_clock->nowMs() - hour; // an edit may keep a start that has passed
    ok(m_reservations->saveReservation(edit));
    EXPECT_EQ(value(QStringLiteral("SELECT status FROM reservations")).toText(), QStringLiteral("SEATED"));
    EXPECT_TRUE(value(QStringLiteral("SELECT table_id FROM reservations")).isNull());
    // A reservation that is no longer expected keeps its final state.
    EXPECT_EQ(refusal(m_reservations->setReservationStatus(id, QStringLiteral("NO_SHOW"))),
              QStringLiteral("RESERVATION_NOT_BOOKED"));
}

// Each refusal also names the form's field that shows it (none: the form's own line).
TEST_F(ReservationRepositoryTest, BadBookingsAreRefusedAtTheirFieldAndWriteNothing)
{
    struct Case
    {
        const char* what;
        // Puts one fault into an otherwise valid booking, so the refusal can come from that fault
        // alone.
        std::function<void(ReservationInput&)> spoil;
        const char* code;
        std::optional<ReservationField> field;
    };
    // 0 and 100 guests both fall outside the accepted range, while the 4 of booking() is inside
    // it. A start just 1 ms before now already counts as passed.
    const QList<Case> cases = {
        {"blank name", [](ReservationInput& r) { r.customerName = QStringLiteral("   "); },
         "RESERVATION_NAME_REQUIRED", ReservationField::name},
        {"long name", [](ReservationInput& r) { r.customerName = QString(201, QLatin1Char('a')); },
         "RESERVATION_TEXT_TOO_LONG", ReservationField::name},
        {"no guests", [](ReservationInput& r) { r.guests = 0; }, "RESERVATION_GUESTS", std::nullopt},
        {"too many guests", [](ReservationInput& r) { r.guests = 100; }, "RESERVATION_GUESTS", std::nullopt},
        {"past start", [this](ReservationInput& r) { r.startsAtMs = m_clock->nowMs() - 1; },
         "RESERVATION_START_PASSED", std::nullopt},
        {"unknown table", [](ReservationInput& r) { r.tableId = QStringLiteral("nope"); }, "TABLE_NOT_FOUND",
         ReservationField::table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReservationInput input = booking();
        c.spoil(input);
        const Result<QString> saved = awaitTask(m_reservations->saveReservation(input));
        // Has to stop the test on failure, since the next lines read an error that a successful
        // result does not have.
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, QString::fromLatin1(c.code));
        EXPECT_EQ(reservationFieldOf(saved.error()), c.field);
    }
    // The cases share one database, so a single count after the loop shows a row written by any of
    // them.
    EXPECT_EQ(rows(), 0);
}

TEST_F(ReservationRepositoryTest, TheDayListAndTheReservedMarksFollowTheRows)
{
    ReservationInput evening = booking();
    evening.startsAtMs = m_clock->nowMs() + 30 * 60'000;
    ok(m_reservations->saveReservation(evening));
    ReservationInput tomorrow = booking(QStringLiteral("Bo"));
    // The day watched below runs from one hour ago to 23 hours ahead. The first booking, 30
    // minutes ahead, falls inside it; this one, 30 hours ahead, does not.
    tomorrow.startsAtMs = m_clock->nowMs() + 30 * hour;
    tomorrow.tableId = table2;
    ok(m_reservations->saveReservation(tomorrow));

    QObject receiver;
    QList<Reservation> booked;
    QList<Reservation> today;
    m_reservations->watchBookedWithTable(&receiver, [&](const QList<Reservation>& rows) { booked = rows; });
    const qint64 start = m_clock->nowMs() - hour;
    m_reservations->watchDay(start, start + 24 * hour, &receiver,
                             [&](const QList<Reservation>& rows) { today = rows; });
    // The callbacks fill both lists, so the test waits for the expected sizes instead of reading
    // them right after the watch calls.
    ASSERT_TRUE(waitUntil([&] { return booked.size() == 2 && today.size() == 1; }));
    EXPECT_EQ(today[0].customerName, QStringLiteral("Ada"));
    // Both bookings are in the list, but only the one 30 minutes away marks its table as reserved
    // now; the one 30 hours away leaves table2 unmarked.
    const QHash<QString, Reservation> reserved = reservedTablesAt(booked, m_clock->nowMs());
    EXPECT_TRUE(reserved.contains(table1));
    EXPECT_FALSE(reserved.contains(table2));
}

} // namespace

TEST(ReservationStartTest, ANewBookingStartsAtTheNextFullHourTodayElseAtSevenInTheEvening)
{
    const QDate today(2026, 3, 14);
    EXPECT_EQ(defaultReservationStart(today, QDateTime(today, QTime(14, 35))),
              QDateTime(today, QTime(15, 0)));
    // After 23:00 the next full hour is midnight, so the default moves on to the following date.
    EXPECT_EQ(defaultReservationStart(today, QDateTime(today, QTime(23, 10))),
              QDateTime(today.addDays(1), QTime(0, 0)));
    // For a day other than today the current time plays no part: 14:35 would give 15:00 today, but
    // two days ahead the result is 19:00.
    EXPECT_EQ(defaultReservationStart(today.addDays(2), QDateTime(today, QTime(14, 35))),
              QDateTime(today.addDays(2), QTime(19, 0)));
}
