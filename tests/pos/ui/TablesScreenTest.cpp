/*
 * Drives a real TablesScreen inside a test window, over a seeded database, and checks what it
 * shows and where a tap leads. The fixture signs a user in and swaps the clock and the tick in the
 * container; only then may open() build the screen, which takes its services from that container.
 * Tests change data through the services and wait until the screen's live queries have caught up.
 * What is shown is read from the plan and from the grid's tile faces, and each opened table or
 * ticket is caught as a route in the navigating signal.
 */
#include "pos/ui/TablesScreen.h"

#include "core/enums/DeviceMode.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/SectionsTable.h"
#include "pos/ReservationRepository.h"
#include "pos/TicketService.h"
#include "pos/ui/FloorGrid.h"
#include "pos/ui/TableStatusChip.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/AppColors.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"
#include "sync/SettingsStore.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// In milliseconds, the unit of the clock, of opened_at and of startsAtMs, so it can be added to
// them directly.
constexpr qint64 minute = 60'000;

class TablesScreenTest : public ::testing::Test
{
protected:
    // The overrides must be in place before open(), because the screen's services are taken from
    // the container there. Both objects exist by now: member initialisers run before the
    // constructor body.
    TablesScreenTest()
    {
        m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
        m_scope.container().overrideWith(floorClockProvider, m_clock);
        m_scope.container().overrideWith(clockTickProvider, m_tick);
    }
    // Must return void, since ASSERT_TRUE leaves the function with a plain return. Data written
    // before this call is there from the first load; data written after it reaches the screen
    // through the live queries.
    void open()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_screen = new TablesScreen(TablesScreenServices::from(m_scope.container()), &m_window);
        layout->addWidget(m_screen);
        ASSERT_TRUE(waitUntil([&] { return m_screen->isLoaded(); }));
        settleFloor();
    }
    // Lets the live queries answer and the screen rebuild.
    void settleFloor()
    {
        // The wait ends at the first rebuild or after 200 ms, and its result is dropped on
        // purpose: a change that causes no rebuild is not a failure here. A rebuild that came
        // before the spy was made is not seen.
        QSignalSpy built(m_screen, &TablesScreen::rebuilt);
        built.wait(200);
        UiTestWindow::settle();
    }
    // Polls until the condition holds, settling the window before each look so that the condition
    // sees the latest rebuild. Prefer it to settleFloor() whenever there is a visible result to
    // wait for.
    bool waitForFloor(const std::function<bool()>& done)
    {
        return waitUntil([&] {
            UiTestWindow::settle();
            return done();
        });
    }
    TicketService& tickets() { return m_scope.container().read(ticketServiceProvider); }
    // The name must belong to a seeded table, because the result is dereferenced directly.
    DiningTable tableNamed(const QString& name)
    {
        return *awaitTask(m_scope.database().selectOne(m_scope.database().diningTables(),
                                                       QStringLiteral("WHERE name = ?"), {name}));
    }
    QString sectionNamed(const QString& name)
    {
        return awaitTask(m_scope.database().queryValue(
                             QStringLiteral("SELECT id FROM sections WHERE name = ?"), {name}))
            .toText();
    }
    // Opens a dine-in ticket without naming a user and returns its id. It does not wait for the
    // screen, so a test with an open screen has to wait for the tile to change.
    QString openOn(const QString& tableName, int guests = 2)
    {
        const Result<QString> opened = awaitTask(
            tickets().openTicket(TicketType::dineIn, std::nullopt, guests, tableNamed(tableName).id));
        return opened.value();
    }
    // Read from the stored row, so that a test can set the clock an exact number of minutes after
    // the ticket's own start.
    qint64 openedAt(const QString& ticketId)
    {
        return awaitTask(m_scope.database().queryValue(
                             QStringLiteral("SELECT opened_at FROM tickets WHERE id = ?"), {ticketId}))
            .toInteger();
    }
    // The tile of this table as the grid draws it, or null while it is not shown.
    const TableTileFace* tile(const QString& name)
    {
        UiTestWindow::settle();
        return m_screen->grid().isVisible() ? m_screen->grid().tile(QStringLiteral("table-") + name)
                                            : nullptr;
    }
    // Counts the tables left after the section, status and name filters, not all tables of the
    // floor.
    int tileCount() { return int(m_screen->plan().shown.size()); }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // and the screen in it go while the database and the container still exist.
    SeededScope m_scope;
    // Starts at the real time, so that it agrees with tickets stamped with the current time, and
    // is then moved by the tests with set() and advance().
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
    // A day is far longer than a test runs; the tests emit ticked themselves at the moment they
    // need it.
    std::shared_ptr<ClockTick> m_tick = std::make_shared<ClockTick>(std::chrono::hours(24));
    UiTestWindow m_window{AppLanguage::en, false, QSize(1280, 800)};
    // Owned by the window, its parent. A test that wants a second screen deletes this one first
    // and calls open() again.
    TablesScreen* m_screen = nullptr;
};

TEST_F(TablesScreenTest, FiltersBySectionStatusAndNameWithCountsThatIgnoreTheStatusFilter)
{
    openOn(QStringLiteral("M-01"));
    open();
    EXPECT_EQ(tileCount(), 26);
    EXPECT_TRUE(tile(QStringLiteral("T-06")));

    clickKey(&m_window, QStringLiteral("section-tab-") + sectionNamed(QStringLiteral("Salon")));
    ASSERT_TRUE(waitForFloor([&] { return tileCount() == 12; }));
    // T-06 was shown before the tap, so its absence proves that the section filter took it away.
    EXPECT_FALSE(tile(QStringLiteral("T-06")));
    EXPECT_EQ(m_screen->plan().count(TableStatus::occupied), 1);

    clickKey(&m_window, QStringLiteral("status-filter-occupied"));
    ASSERT_TRUE(waitForFloor([&] { return tileCount() == 1; }));
    // Only the occupied table is shown now, yet the count of empty ones still covers the whole
    // section: 12 tables less M-01 gives 11.
    EXPECT_EQ(m_screen->plan().count(TableStatus::empty), 11);
    EXPECT_TRUE(tile(QStringLiteral("M-01")));

    // No reserved table in the hall: "No matching tables"; clearing keeps the section.
    clickKey(&m_window, QStringLiteral("status-filter-reserved"));
    ASSERT_TRUE(
        waitForFloor([&] { return findVisible(&m_window, QStringLiteral("tables-no-match")) != nullptr; }));
    clickKey(&m_window, QStringLiteral("tables-clear-filter"));
    ASSERT_TRUE(waitForFloor([&] { return tileCount() == 12; }));

    clickKey(&m_window, QStringLiteral("tables-search"));
    auto* search = findVisible<QLineEdit>(&m_window, QStringLiteral("tables-search-field"));
    ASSERT_TRUE(search);
    // The spaces and the small letter show that the search trims its text and ignores case. M-01
    // does not match, because "m-1" is no part of "m-01".
    QTest::keyClicks(search, QStringLiteral(" m-1 "));
    ASSERT_TRUE(waitForFloor([&] { return tileCount() == 3; })); // M-10, M-11, M-12
    clickKey(&m_window, QStringLiteral("tables-search-close"));
    ASSERT_TRUE(waitForFloor([&] { return tileCount() == 12; }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("open-reservations")) == nullptr);
}

TEST_F(TablesScreenTest, TakeawayTabCountsOpenTicketsAndIsMissingOnWaiterDevices)
{
    // Opened before any takeaway ticket exists, so the first label has no count and the later
    // "(1)" must come from a live update.
    open();
    EXPECT_EQ(keyedPartName(&m_window, QStringLiteral("section-tab-takeaway")), QStringLiteral("Takeaway"));
    const QString ticketId = awaitTask(tickets().openTicket(TicketType::takeaway, std::nullopt)).value();
    ASSERT_TRUE(
        awaitTask(tickets().setDeliveryDetails(ticketId, QStringLiteral("Elm St 5"), QStringLiteral("Deniz"),
                                               QStringLiteral("0555"), false))
            .ok());
    ASSERT_TRUE(waitForFloor([&] {
        return keyedPartName(&m_window, QStringLiteral("section-tab-takeaway")) ==
               QStringLiteral("Takeaway (1)");
    }));
    clickKey(&m_window, QStringLiteral("section-tab-takeaway"));
    ASSERT_TRUE(waitForFloor(
        [&] { return findVisible(&m_window, QStringLiteral("takeaway-") + ticketId) != nullptr; }));
    // The tile joins the customer's name and phone; the address given above is not part of this
    // text.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("takeaway-delivery-") + ticketId),
              QStringLiteral("Deniz · 0555"));
    // The status filters belong to tables, so they are gone while the takeaway tab is chosen.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("status-filter-empty")));
    QSignalSpy going(m_screen, &TablesScreen::navigating);
    clickKey(&m_window, QStringLiteral("takeaway-") + ticketId);
    ASSERT_EQ(going.size(), 1);
    // A takeaway ticket has no table, so its route is /sales/ and the ticket id, where a table's
    // route starts with /tables/.
    EXPECT_EQ(going[0][0].toString(), QStringLiteral("/sales/") + ticketId);

    // The mode is changed while no screen exists, so the checks below are about a screen built on
    // a waiter device, not about one that switches while open.
    delete m_screen;
    m_scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::waiter);
    open();
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("section-tab-takeaway")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("open-reservations")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("new-takeaway")));
}

TEST_F(TablesScreenTest, TilesShowEachStatusAndTheMinuteTickRedrawsTheirTimes)
{
    const QString occupied = openOn(QStringLiteral("M-01"), 3);
    const QString billed = openOn(QStringLiteral("M-02"));
    ASSERT_TRUE(awaitTask(tickets().requestBill(billed, true, std::nullopt)).ok());
    ReservationRepository& reservations = m_scope.container().read(reservationRepositoryProvider);
    ReservationInput booking;
    booking.customerName = QStringLiteral("Ada");
    booking.guests = 5;
    // Starts half an hour after the clock's first value; the clock then moves past that start,
    // which makes M-03 a booking whose guests are late.
    booking.startsAtMs = m_clock->nowMs() + 30 * minute;
    booking.tableId = tableNamed(QStringLiteral("M-03")).id;
    ASSERT_TRUE(awaitTask(reservations.saveReservation(booking)).ok());
    // About 29 minutes after the booking's start, so M-03 still counts as reserved when the screen
    // opens.
    m_clock->set(openedAt(occupied) + 59 * minute);
    open();

    EXPECT_EQ(tile(QStringLiteral("M-01"))->status, TableStatus::occupied);
    // Below an hour the time is given in minutes alone; the 65 minutes further down turn into "1 h
    // 5 min".
    EXPECT_EQ(tile(QStringLiteral("M-01"))->details, QStringList{QStringLiteral("59 min")});
    // A requested bill replaces the time on the tile, although M-02 was opened at nearly the same
    // moment as M-01.
    EXPECT_EQ(tile(QStringLiteral("M-02"))->details, QStringList{QStringLiteral("Awaiting payment")});
    EXPECT_EQ(tile(QStringLiteral("M-02"))->caption, QStringLiteral("Total"));
    EXPECT_EQ(tile(QStringLiteral("M-03"))->status, TableStatus::reserved);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(tile(QStringLiteral("M-03"))->details,
              (QStringList{QStringLiteral("Ada"), QStringLiteral("5 guests")}));
    EXPECT_EQ(tile(QStringLiteral("M-04"))->details, QStringList{QStringLiteral("Seats: 4")});
    EXPECT_EQ(tile(QStringLiteral("M-04"))->value, QStringLiteral("Available"));

    // A minute and a half later (the booking started 30 minutes before): still reserved until
    // half an hour after its start.
    m_clock->set(openedAt(occupied) + 65 * minute);
    // The clock has to be set before the tick is sent, so that the redraw it causes reads the new
    // time.
    emit m_tick->ticked(1);
    ASSERT_TRUE(waitForFloor(
        [&] { return tile(QStringLiteral("M-01"))->details == QStringList{QStringLiteral("1 h 5 min")}; }));
    // One minute past the half hour that a late booking is held, so the table becomes free without
    // any write to the database.
    m_clock->set(booking.startsAtMs + 31 * minute);
    emit m_tick->ticked(2);
    ASSERT_TRUE(waitForFloor([&] { return tile(QStringLiteral("M-03"))->status == TableStatus::empty; }));

    // With the guest prompt on, an occupied tile shows its guests first.
    awaitTask(SettingsStore(m_scope.database(), m_scope.container().read(writeContextProvider))
                  .setBoolSetting(QStringLiteral("pos.ask_guest_count"), true));
    // The 3 is the guest count given to openOn() at the start. value(0) yields an empty string for
    // an empty list, so polling goes on instead of failing.
    ASSERT_TRUE(waitForFloor(
        [&] { return tile(QStringLiteral("M-01"))->details.value(0) == QStringLiteral("3 guests"); }));
}

TEST_F(TablesScreenTest, ATapOpensTheTicketTheTileShowsAndATableWithTwoLetsTheUserChoose)
{
    const QString first = openOn(QStringLiteral("M-05"));
    open();
    QSignalSpy going(m_screen, &TablesScreen::navigating);
    const QString tableId = tableNamed(QStringLiteral("M-05")).id;
    clickKey(&m_window, QStringLiteral("table-M-05"));
    ASSERT_EQ(going.size(), 1);
    // takeFirst() also empties the spy, so the next size of 1 can only mean a new navigation.
    EXPECT_EQ(going.takeFirst()[0].toString(),
              QStringLiteral("/tables/") + tableId + QStringLiteral("?ticket=") + first);

    // A second device opened the same table while apart: both tickets can be reached.
    m_clock->advance(minute);
    const QString second = openOn(QStringLiteral("M-05"));
    // The notice is empty while a table has one ticket, so its text shows that the second one has
    // reached the tile.
    ASSERT_TRUE(waitForFloor([&] { return !tile(QStringLiteral("M-05"))->ticketsNotice.isEmpty(); }));
    EXPECT_EQ(tile(QStringLiteral("M-05"))->ticketsNotice, QStringLiteral("2 open tickets"));
    clickKey(&m_window, QStringLiteral("table-M-05"));
    // With two tickets the tap opens a choice instead of navigating; the route follows only when
    // one of them is picked.
    ASSERT_TRUE(waitForFloor(
        [&] { return findVisible(&m_window, QStringLiteral("ticket-choice-") + second) != nullptr; }));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("ticket-choice-") + first));
    clickKey(&m_window, QStringLiteral("ticket-choice-") + second);
    ASSERT_TRUE(waitUntil([&] { return going.size() == 1; }));
    EXPECT_EQ(going.takeFirst()[0].toString(),
              QStringLiteral("/tables/") + tableId + QStringLiteral("?ticket=") + second);
}

TEST_F(TablesScreenTest, AFreeTableAsksForGuestsOnlyWhenTheBranchSaysSo)
{
    open();
    QSignalSpy going(m_screen, &TablesScreen::navigating);
    const QString tableId = tableNamed(QStringLiteral("M-05")).id;
    clickKey(&m_window, QStringLiteral("table-M-05"));
    ASSERT_EQ(going.size(), 1);
    // Neither a ticket nor a guest count is in the route: the table is free and the guest prompt
    // is off.
    EXPECT_EQ(going.takeFirst()[0].toString(), QStringLiteral("/tables/") + tableId);

    awaitTask(SettingsStore(m_scope.database(), m_scope.container().read(writeContextProvider))
                  .setBoolSetting(QStringLiteral("pos.ask_guest_count"), true));
    UiTestWindow::settle();
    // The screen must know the new setting before the tap, or the tap would navigate at once as it
    // did above. The setting changes nothing visible on a free table, so there is no condition to
    // poll for.
    settleFloor();
    clickKey(&m_window, QStringLiteral("table-M-05"));
    ASSERT_TRUE(waitForFloor([&] { return findVisible(&m_window, QStringLiteral("guests-6")) != nullptr; }));
    // Seats 6 (every fifth table of the hall has two more): its button is the filled one.
    EXPECT_EQ(findVisible(&m_window, QStringLiteral("guests-6"))->property("variant").toString(),
              QStringLiteral("filled"));
    // Differs from the preselected 6, so the route proves that the tapped number is passed on and
    // not the number of seats.
    clickKey(&m_window, QStringLiteral("guests-3"));
    ASSERT_TRUE(waitUntil([&] { return going.size() == 1; }));
    EXPECT_EQ(going.takeFirst()[0].toString(),
              QStringLiteral("/tables/") + tableId + QStringLiteral("?guests=3"));
}

TEST_F(TablesScreenTest, ATileEasesIntoItsNewStatusOnTheFloorClockAndOpensByTapKeyOrAssistiveTool)
{
    open();
    setAnimationsEnabled(true);
    // The switch is global, and a failed ASSERT leaves the test early; the guard turns animations
    // off again on every way out, so later tests do not run with them on.
    const auto animationsOff = qScopeGuard([] { setAnimationsEnabled(false); });
    const FloorGrid& grid = m_screen->grid();
    const QString key = QStringLiteral("table-M-01");
    // A point of the tile's fill that no text covers.
    const auto fillNow = [&] {
        // The region is dereferenced directly, so the tile must be on the grid. The point lies 8
        // pixels from its right edge, at half height.
        const QRect frame = *grid.keyedRegion(key);
        return const_cast<FloorGrid&>(grid).grab(frame).toImage().pixel(frame.width() - 8,
                                                                        frame.height() / 2);
    };
    const TableStatusColors& empty = AppColors::light().forStatus(TableStatus::empty);
    const TableStatusColors& occupied = AppColors::light().forStatus(TableStatus::occupied);
    EXPECT_EQ(fillNow(), empty.fill.rgb());

    openOn(QStringLiteral("M-01"));
    ASSERT_TRUE(waitForFloor([&] { return tile(QStringLiteral("M-01"))->status == TableStatus::occupied; }));
    std::optional<TileChange> change = grid.changeOf(key);
    ASSERT_TRUE(change);
    // Exactly 0 even though real time passed while waiting: progress is measured on the floor
    // clock, which stands still until the test moves it.
    EXPECT_EQ(change->progress, 0);
    EXPECT_EQ(change->fromColors, empty);
    // The change keeps the old text beside the old colours, so that both can be eased from.
    EXPECT_EQ(change->fromValue, QStringLiteral("Available"));
    EXPECT_EQ(fillNow(), empty.fill.rgb());

    // Two halves must add up to the full duration, so changeMs has to be even; an odd value would
    // leave the change one millisecond short of its end.
    m_clock->advance(FloorGrid::changeMs / 2);
    change = grid.changeOf(key);
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->progress, 0.5);
    EXPECT_EQ(fillNow(), blendColors(empty, occupied, 0.5).fill.rgb());
    // Guards the check above: if the blend equalled the final colour, a tile that jumped straight
    // to its end would pass as well.
    EXPECT_NE(fillNow(), occupied.fill.rgb());

    m_clock->advance(FloorGrid::changeMs / 2);
    // At the full duration the change is dropped, not kept with a progress of 1.
    EXPECT_FALSE(grid.changeOf(key));
    EXPECT_EQ(fillNow(), occupied.fill.rgb());
    // Other tiles did not move.
    EXPECT_FALSE(grid.changeOf(QStringLiteral("table-M-02")));

    // Between two tiles nothing is tapped; on a tile its table opens.
    QSignalSpy going(m_screen, &TablesScreen::navigating);
    const QRect first = *grid.keyedRegion(key);
    // Half the spacing to the right of the tile's edge, at the height of its centre, which lies in
    // the gap before the next column.
    QTest::mouseClick(const_cast<FloorGrid*>(&grid), Qt::LeftButton, {},
                      QPoint(first.right() + FloorGrid::spacing / 2, first.center().y()));
    EXPECT_TRUE(going.isEmpty());
    QTest::mouseClick(const_cast<FloorGrid*>(&grid), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(going.size(), 1);
    // Only the start is compared, because M-01 is occupied and its route goes on with the ticket's
    // id.
    EXPECT_TRUE(going.takeFirst()[0].toString().startsWith(QStringLiteral("/tables/") +
                                                           tableNamed(QStringLiteral("M-01")).id));

    // By keyboard: the arrows move between tiles, Enter opens the one in focus.
    auto* mutableGrid = const_cast<FloorGrid*>(&grid);
    mutableGrid->setFocus();
    QTest::keyClick(mutableGrid, Qt::Key_Right);
    QTest::keyClick(mutableGrid, Qt::Key_Return);
    ASSERT_EQ(going.size(), 1);
    EXPECT_TRUE(
        going.takeFirst()[0].toString().startsWith(QStringLiteral("/tables/") + grid.tiles()[1].tableId));

    // To assistive tools every tile is a button named after its table that a press opens.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(mutableGrid);
    ASSERT_TRUE(list);
    // One child for each shown tile, in the grid's order, which lets child(2) be compared with
    // tiles()[2] below.
    ASSERT_EQ(list->childCount(), tileCount());
    QAccessibleInterface* third = list->child(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text(QAccessible::Name), grid.tiles()[2].name);
    EXPECT_EQ(third->role(), QAccessible::Button);
    // The status label comes first and the comma shows that more details follow, so the status is
    // not told by colour alone.
    EXPECT_TRUE(
        third->text(QAccessible::Description)
            .startsWith(TableStatusChip::label(grid.tiles()[2].status, false) + QStringLiteral(", ")));
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(going.size(), 1);
    EXPECT_TRUE(
        going.takeFirst()[0].toString().startsWith(QStringLiteral("/tables/") + grid.tiles()[2].tableId));
}

} // namespace
