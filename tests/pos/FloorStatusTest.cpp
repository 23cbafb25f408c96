/*
 * Checks the rules that turn tickets, reservations and tables into what the floor screen shows,
 * with neither a database nor a real clock. Times are offsets from a constant, so results do not
 * depend on when the tests run. The first tests take the status, the texts and the reservation
 * window one at a time. The plan tests then feed one set of inputs through buildFloorPlan with
 * different filters and read back the shown tables, counts and takeaway tickets.
 */
#include "pos/FloorStatus.h"

#include "pos/FloorPlan.h"

#include <gtest/gtest.h>

namespace {

// Times in these tests are in milliseconds.
constexpr qint64 oneMinute = 60'000;
constexpr qint64 now = 1'700'000'000'000;

Ticket ticket(const QString& id,
              const QString& table,
              const QString& status = QStringLiteral("OPEN"),
              qint64 at = now)
{
    Ticket row;
    row.id = id;
    // An empty table id becomes no table at all, which is what puts a ticket in the plan's
    // takeaway list.
    row.tableId = table.isEmpty() ? std::nullopt : std::optional<QString>(table);
    row.status = status;
    row.openedAt = at;
    return row;
}

Reservation booking(const QString& id,
                    const QString& table,
                    qint64 startsAt,
                    const QString& status = QStringLiteral("BOOKED"))
{
    Reservation row;
    row.id = id;
    row.tableId = table;
    row.startsAt = startsAt;
    row.status = status;
    row.customerName = id;
    return row;
}

DiningTable table(const QString& id, const QString& section, const QString& name)
{
    DiningTable row;
    row.id = id;
    row.sectionId = section;
    row.name = name;
    return row;
}

TEST(FloorStatusTest, TicketDecidesBeforeReservation)
{
    // The same reservation is passed in the last three checks, so only the ticket can account for
    // the different statuses.
    const Reservation reserved = booking(QStringLiteral("r"), QStringLiteral("t"), now);
    EXPECT_EQ(tableStatusOf(std::nullopt, std::nullopt), TableStatus::empty);
    EXPECT_EQ(tableStatusOf(std::nullopt, reserved), TableStatus::reserved);
    EXPECT_EQ(tableStatusOf(ticket(QStringLiteral("a"), QStringLiteral("t")), reserved),
              TableStatus::occupied);
    EXPECT_EQ(
        tableStatusOf(ticket(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("BILL_REQUESTED")),
                      reserved),
        TableStatus::billRequested);
}

TEST(FloorStatusTest, ElapsedTextsInBothLanguages)
{
    struct Case
    {
        qint64 ago;
        const char* english;
        const char* turkish;
    };
    // Minutes are rounded down, so 59 min 59 s stays at 59. An opening time in the future reads as
    // zero. Very long times are capped: 200,000 minutes is shown as 1666 h 39 min, which is 99,999
    // minutes.
    const Case cases[] = {
        {59 * oneMinute + 59'000, "59 min", "59 dk"},
        {60 * oneMinute, "1 h 0 min", "1 sa 0 dk"},
        {65 * oneMinute, "1 h 5 min", "1 sa 5 dk"},
        {-5 * oneMinute, "0 min", "0 dk"},
        {-1, "0 min", "0 dk"},
        {200'000 * oneMinute, "1666 h 39 min", "1666 sa 39 dk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(formatElapsed(now - c.ago, now, false), QString::fromUtf8(c.english));
        EXPECT_EQ(formatElapsed(now - c.ago, now, true), QString::fromUtf8(c.turkish));
    }
    // English uses the plural for zero and the singular for one.
    EXPECT_EQ(guestCountText(1, false), QStringLiteral("1 guest"));
    EXPECT_EQ(guestCountText(0, false), QStringLiteral("0 guests"));
    EXPECT_EQ(guestCountText(1, true), QStringLiteral("1 Kişi"));
}

TEST(FloorStatusTest, ABookingMarksItsTableFromAnHourBeforeToHalfAnHourAfter)
{
    const QString t = QStringLiteral("t");
    struct Case
    {
        qint64 startsIn;
        bool reserved;
    };
    // Both ends belong to the window: exactly 60 minutes ahead and exactly 30 minutes past still
    // mark the table, and one minute further on either side does not.
    const Case cases[] = {{61 * oneMinute, false},
                          {60 * oneMinute, true},
                          {0, true},
                          {-30 * oneMinute, true},
                          {-31 * oneMinute, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startsIn);
        EXPECT_EQ(reservedTablesAt({booking(QStringLiteral("r"), t, now + c.startsIn)}, now).contains(t),
                  c.reserved);
    }
    // Only expected bookings with a table count; of two, the later one is shown.
    Reservation withoutTable = booking(QStringLiteral("none"), t, now);
    withoutTable.tableId.reset();
    // "late" and "early" are both inside the window and compete for one table. "late" stands first
    // in the list, so it cannot win merely by being read last. "seated" has a table of its own and
    // would appear as a second entry if its status were ignored.
    const QHash<QString, Reservation> reserved = reservedTablesAt(
        {booking(QStringLiteral("late"), t, now + 15 * oneMinute),
         booking(QStringLiteral("early"), t, now - 15 * oneMinute),
         booking(QStringLiteral("seated"), QStringLiteral("u"), now, QStringLiteral("SEATED")), withoutTable},
        now);
    ASSERT_EQ(reserved.size(), 1);
    EXPECT_EQ(reserved.value(t).id, QStringLiteral("late"));
}

class FloorPlanTest : public testing::Test
{
protected:
    // Gives each table a different status: t1 is occupied and has two tickets, t2 is empty, t3 has
    // both a bill request and a reservation, and t4 has only a reservation. The ticket "away" has
    // no table. Tests look tables up by position, so a change to this order moves their indexes.
    FloorInputs inputs()
    {
        FloorInputs floor;
        floor.tables = {table(QStringLiteral("t1"), QStringLiteral("hall"), QStringLiteral("A12")),
                        table(QStringLiteral("t2"), QStringLiteral("hall"), QStringLiteral("A2")),
                        table(QStringLiteral("t3"), QStringLiteral("garden"), QStringLiteral("B1")),
                        table(QStringLiteral("t4"), QStringLiteral("garden"), QStringLiteral("B2"))};
        floor.activeTickets = {
            ticket(QStringLiteral("old"), QStringLiteral("t1"), QStringLiteral("OPEN"), now - 5 * oneMinute),
            ticket(QStringLiteral("away"), QString()),
            ticket(QStringLiteral("new"), QStringLiteral("t1"), QStringLiteral("BILL_REQUESTED"), now),
            ticket(QStringLiteral("bill"), QStringLiteral("t3"), QStringLiteral("BILL_REQUESTED"))};
        floor.reservedTables = reservedTablesAt({booking(QStringLiteral("r3"), QStringLiteral("t3"), now),
                                                 booking(QStringLiteral("r4"), QStringLiteral("t4"), now)},
                                                now);
        return floor;
    }
};

TEST_F(FloorPlanTest, ATableWithTwoTicketsShowsAndOpensTheOldestAndListsBoth)
{
    const FloorPlan plan = buildFloorPlan(inputs(), {}, false);
    ASSERT_EQ(plan.shown.size(), 4);
    const FloorTable& first = plan.shown[0];
    ASSERT_EQ(first.tickets.size(), 2);
    // The oldest: the one the order screen finds for the table.
    EXPECT_EQ(first.ticket()->id, QStringLiteral("old"));
    // The status also comes from the oldest ticket: "old" is open, although the newer ticket on
    // the same table has asked for its bill.
    EXPECT_EQ(first.status, TableStatus::occupied);
    EXPECT_EQ(plan.takeaway.size(), 1);
    // A bill requested on a reserved table counts as bill requested.
    EXPECT_EQ(plan.shown[2].status, TableStatus::billRequested);
    EXPECT_EQ(plan.shown[3].status, TableStatus::reserved);
}

TEST_F(FloorPlanTest, CountsFollowSectionAndSearchButNotTheStatusFilter)
{
    FloorFilters filters;
    filters.section = QStringLiteral("hall");
    const FloorPlan hall = buildFloorPlan(inputs(), filters, false);
    // The hall holds only t1 and t2, one occupied and one empty.
    EXPECT_EQ(hall.count(TableStatus::occupied), 1);
    EXPECT_EQ(hall.count(TableStatus::empty), 1);

    filters.status = TableStatus::empty;
    const FloorPlan empty = buildFloorPlan(inputs(), filters, false);
    // The status filter hides the occupied table from the list, but its count stays, so the other
    // statuses still show how many tables they hold.
    EXPECT_EQ(empty.count(TableStatus::occupied), 1);
    ASSERT_EQ(empty.shown.size(), 1);
    EXPECT_EQ(empty.shown[0].table.name, QStringLiteral("A2"));

    // Drops both the section and the status, so that the search alone decides.
    filters = {};
    // Trimmed and compared without regard to case. "a1" is part of A12 but not of A2.
    filters.search = QStringLiteral("  a1 ");
    const FloorPlan found = buildFloorPlan(inputs(), filters, false);
    ASSERT_EQ(found.shown.size(), 1);
    EXPECT_EQ(found.shown[0].table.name, QStringLiteral("A12"));

    // The search is still set and leaves only A12, which is occupied, so asking for reserved
    // tables leaves nothing to show.
    filters.status = TableStatus::reserved;
    EXPECT_TRUE(buildFloorPlan(inputs(), filters, false).noMatch);
}

TEST_F(FloorPlanTest, TheTakeawayTabIsNoneOnAWaiterDevice)
{
    FloorFilters filters;
    // The tab is chosen through the same field as a section, with a reserved value in place of a
    // section id.
    filters.section = QString::fromUtf16(takeawayTab);
    EXPECT_TRUE(buildFloorPlan(inputs(), filters, false).takeawaySelected);
    // The last argument marks a waiter device. The takeaway choice is then dropped and all four
    // tables are shown, instead of the list being filtered by a section that does not exist.
    const FloorPlan waiter = buildFloorPlan(inputs(), filters, true);
    EXPECT_FALSE(waiter.takeawaySelected);
    EXPECT_EQ(waiter.shown.size(), 4);
}

} // namespace
