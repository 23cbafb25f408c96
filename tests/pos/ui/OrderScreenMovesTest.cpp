/*
 * Drives the order screen through its table and ticket actions (moving chosen units, moving or
 * merging a ticket, reading its history) in a real window over a seeded database. A test usually
 * writes tickets through the ticket service, opens the screen on a table or a ticket, fires an
 * action by key and then compares the notice on screen with the rows left in the database. The
 * tests share one window and one raw screen pointer, so a screen has to be placed before anything
 * reads that pointer and deleted before a second one takes its place. Because loading and saving
 * are asynchronous, most checks poll until the expected state appears.
 */
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ProductsTable.h"
#include "pos/TicketService.h"
#include "pos/ui/OrderScreen.h"
#include "pos/ui/TicketHistoryPanel.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/SnackBar.h"
#include "support/DatabaseGate.h"
#include "support/ManualScheduler.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

// Member order matters here: members are destroyed in reverse, so the window and the screen it
// owns go first, while the container and the database in m_scope still exist.
class OrderScreenMovesTest : public ::testing::Test
{
protected:
    OrderScreenMovesTest()
    {
        // Signing in and replacing the lock scheduler both come before place(), which builds the
        // screen's services from this container.
        m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
        m_scope.container().overrideWith(ticketLockSchedulerProvider, m_scheduler);
    }
    // The screen as it starts, still loading its ticket.
    void place(OrderScreenParams params)
    {
        // A widget holds a single layout, and some tests place several screens one after another
        // in the same window, so the first layout is kept and reused.
        if (!m_window.layout())
            new QVBoxLayout(&m_window);
        // The window is the parent and owns the screen; m_screen only points at it and dangles
        // after a delete until the next place().
        m_screen =
            new OrderScreen(OrderScreenServices::from(m_scope.container()), std::move(params), &m_window);
        m_window.layout()->addWidget(m_screen);
    }
    // A free table is ready once loading ends, as there is no ticket to show. With a ticket id the
    // snapshot must have arrived too, because the tests read its lines straight afterwards.
    void open(OrderScreenParams params)
    {
        place(std::move(params));
        ASSERT_TRUE(waitUntil(
            [&] { return !m_screen->isLoading() && (!m_screen->ticketId() || m_screen->snapshot()); }));
    }
    TicketService& tickets() { return m_scope.container().read(ticketServiceProvider); }
    QString tableId(const QString& name)
    {
        return awaitTask(m_scope.database().queryValue(
                             QStringLiteral("SELECT id FROM dining_tables WHERE name = ?"), {name}))
            .toText();
    }
    // The result is dereferenced unchecked, so the name has to be one that the seeded data
    // contains.
    Product product(const QString& name)
    {
        return *awaitTask(m_scope.database().selectOne(m_scope.database().products(),
                                                       QStringLiteral("WHERE name = ?"), {name}));
    }
    // Picks the first undeleted product by name that is not Ayran. The ordering gives the same
    // product on each run, and the exclusion means its line can't be joined with an Ayran line.
    Product anotherProduct()
    {
        return *awaitTask(m_scope.database().selectOne(
            m_scope.database().products(),
            QStringLiteral("WHERE name <> 'Ayran' AND deleted_at IS NULL ORDER BY name")));
    }
    // Writes a dine-in ticket for two guests through the service, so it already exists when the
    // screen opens. Quantities are in thousandths: 3000 stands for three units. The lines are
    // checked with EXPECT because ASSERT can't be used in a function that returns a value.
    QString openWith(const QString& table, const QList<std::pair<Product, qint64>>& lines)
    {
        const QString id =
            awaitTask(tickets().openTicket(TicketType::dineIn, std::nullopt, 2, tableId(table))).value();
        for (const auto& [item, milli] : lines)
            EXPECT_TRUE(awaitTask(tickets().addCartItem(std::nullopt, item, id, std::nullopt, std::nullopt,
                                                        Quantity(milli)))
                            .ok());
        return id;
    }
    void trigger(const QString& key)
    {
        // Finds the action by object name anywhere below the window, so no menu has to be opened
        // to reach it.
        auto* action = m_window.findChild<QAction*>(QStringLiteral("action-") + key);
        ASSERT_TRUE(action) << key.toStdString();
        action->trigger();
    }
    void click(const QString& key) { clickKey(&m_window, key); }
    bool shows(const QString& key)
    {
        // Pickers and dialogs appear after asynchronous work, so this polls instead of looking
        // once.
        return waitUntil([&] { return findVisible(&m_window, key) != nullptr; });
    }
    bool noticeReads(const QString& text)
    {
        // The full text is compared, so an earlier notice that is still showing does not end the
        // wait.
        return waitUntil([&] {
            UiTestWindow::settle();
            return SnackBar::current(&m_window) && SnackBar::current(&m_window)->message() == text;
        });
    }
    qint64 number(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_scope.database().queryValue(sql, std::move(params))).toInteger();
    }
    QString text(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_scope.database().queryValue(sql, std::move(params))).toText();
    }

    SeededScope m_scope;
    // Has to stay above m_scheduler, whose initializer takes this clock.
    std::shared_ptr<ManualClock> m_lockClock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>(m_lockClock);
    // The window runs in English, which is why the expected notices are English while the seeded
    // names are Turkish.
    UiTestWindow m_window{AppLanguage::en, false, QSize(1400, 900)};
    OrderScreen* m_screen = nullptr;
};

// Starts with three Ayran and one other unit, moves two and one of them, and checks both the
// refusal of an empty choice and the split afterwards.
TEST_F(OrderScreenMovesTest, MoveItemsMovesTheChosenUnitsOnceAndCountsLines)
{
    const Product ayran = product(QStringLiteral("Ayran"));
    const Product other = anotherProduct();
    const QString ticketId = openWith(QStringLiteral("M-01"), {{ayran, 3000}, {other, 1000}});
    open({tableId(QStringLiteral("M-01")), std::nullopt, 1});

    trigger(QStringLiteral("moveItems"));
    ASSERT_TRUE(shows(QStringLiteral("move-items")));
    // Nothing is chosen yet, so this press must only bring up the notice. The dialog stays open,
    // and the steppers used below belong to it.
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(noticeReads(QStringLiteral("Select at least one item first")));

    const QList<TicketItem> lines = m_screen->snapshot()->normalItems();
    ASSERT_EQ(lines.size(), 2);
    // Both lines have a button keyed qty-plus, so the click is confined to the stepper that
    // carries this line's id.
    auto plus = [&](const TicketItem& line) {
        QWidget* stepper = findVisible(&m_window, QStringLiteral("move-qty-") + line.id);
        ASSERT_TRUE(stepper);
        clickKey(stepper, QStringLiteral("qty-plus"));
    };
    plus(lines[0]);
    plus(lines[0]);
    plus(lines[1]);
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(shows(QStringLiteral("pick-M-02")));
    // Checked after M-02 has appeared, so the picker is already filled and the absence of the
    // ticket's own table means something.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("pick-M-01")));
    click(QStringLiteral("pick-M-02"));
    // The notice counts lines: three units move, but they come from two lines.
    ASSERT_TRUE(noticeReads(QStringLiteral("2 items moved to table M-02")));

    // Every unit is on exactly one of the two tickets.
    const QString target =
        text(QStringLiteral("SELECT id FROM tickets WHERE table_id = ? AND status = 'OPEN'"),
             {tableId(QStringLiteral("M-02"))});
    ASSERT_FALSE(target.isEmpty());
    // SUM over no rows is NULL; COALESCE turns that into 0, which the last check below depends on.
    // Deleted rows and kinds other than NORMAL are left out.
    const QString live =
        QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM ticket_items WHERE ticket_id = ? AND "
                       "deleted_at IS NULL AND kind = 'NORMAL' AND product_id = ?");
    // Two presses moved 2000 of the 3000, so 1000 stays behind; the other line moves whole and
    // leaves 0.
    EXPECT_EQ(number(live, {target, ayran.id}), 2000);
    EXPECT_EQ(number(live, {ticketId, ayran.id}), 1000);
    EXPECT_EQ(number(live, {target, other.id}), 1000);
    EXPECT_EQ(number(live, {ticketId, other.id}), 0);
}

TEST_F(OrderScreenMovesTest, MoveTableOntoAnOccupiedTableMergesOnlyAfterConfirmation)
{
    const QString mine = openWith(QStringLiteral("M-01"), {{product(QStringLiteral("Ayran")), 1000}});
    const QString theirs = openWith(QStringLiteral("M-02"), {{anotherProduct(), 2000}});
    open({tableId(QStringLiteral("M-01")), std::nullopt, 1});

    trigger(QStringLiteral("moveTable"));
    ASSERT_TRUE(shows(QStringLiteral("pick-M-02")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("pick-M-01")));
    click(QStringLiteral("pick-M-02"));
    ASSERT_TRUE(shows(QStringLiteral("merge-confirm")));
    EXPECT_EQ(
        visibleText(&m_window, QStringLiteral("merge-question-message")),
        QStringLiteral("Table M-02 has an open ticket. The ticket of table M-01 will be merged into it."));
    // Cancelling must leave the ticket as it was, so its status is read only after the window has
    // settled.
    click(QStringLiteral("merge-cancel"));
    UiTestWindow::settle();
    EXPECT_EQ(text(QStringLiteral("SELECT status FROM tickets WHERE id = ?"), {mine}),
              QStringLiteral("OPEN"));

    // The cancelled attempt leaves nothing half done: the action runs again from the picker
    // onwards.
    trigger(QStringLiteral("moveTable"));
    ASSERT_TRUE(shows(QStringLiteral("pick-M-02")));
    click(QStringLiteral("pick-M-02"));
    ASSERT_TRUE(shows(QStringLiteral("merge-confirm")));
    click(QStringLiteral("merge-confirm"));
    ASSERT_TRUE(noticeReads(QStringLiteral("Tickets merged")));
    EXPECT_EQ(text(QStringLiteral("SELECT status FROM tickets WHERE id = ?"), {mine}),
              QStringLiteral("MERGED"));
    // One line from each ticket. The products differ, so the two lines stay separate and the count
    // is 1 + 1 = 2.
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM ticket_items WHERE ticket_id = ? AND deleted_at IS NULL"),
               {theirs}),
        2);
    // The screen let go of the merged ticket: leaving it cancels nothing.
    EXPECT_FALSE(m_screen->ticketId());
}

TEST_F(OrderScreenMovesTest, MergeTablesWithNoOtherOpenTableOffersNothing)
{
    // M-01 is the only table with a ticket, and it is the one being merged, so the picker has
    // nothing to list.
    openWith(QStringLiteral("M-01"), {{product(QStringLiteral("Ayran")), 1000}});
    open({tableId(QStringLiteral("M-01")), std::nullopt, 1});
    trigger(QStringLiteral("mergeTables"));
    ASSERT_TRUE(shows(QStringLiteral("table-picker-empty")));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("table-picker-empty")),
              QStringLiteral("There are no other open tables to merge"));
    click(QStringLiteral("table-picker-cancel"));
}

TEST_F(OrderScreenMovesTest, ATakeawayMovedOntoAFreeTableBecomesItsTicketAndItsHistorySaysSo)
{
    const QString id = awaitTask(tickets().openTicket(TicketType::takeaway, std::nullopt)).value();
    ASSERT_TRUE(
        awaitTask(tickets().addCartItem(std::nullopt, product(QStringLiteral("Ayran")), id, std::nullopt))
            .ok());
    // A takeaway has no table to be found by, so the screen is opened by ticket id and the table
    // is left empty.
    open({std::nullopt, id, 1});
    trigger(QStringLiteral("moveTable"));
    ASSERT_TRUE(shows(QStringLiteral("pick-B-03")));
    click(QStringLiteral("pick-B-03"));
    ASSERT_TRUE(noticeReads(QStringLiteral("Ticket moved to table B-03")));
    // The same ticket row gains the table and changes its type; no second ticket replaces it.
    EXPECT_EQ(text(QStringLiteral("SELECT table_id FROM tickets WHERE id = ?"), {id}),
              tableId(QStringLiteral("B-03")));
    EXPECT_EQ(text(QStringLiteral("SELECT type FROM tickets WHERE id = ?"), {id}), QStringLiteral("DINE_IN"));

    // The old screen goes first, so lookups by key can't hit its widgets. The new one is given
    // only the table and must find the ticket from that.
    delete m_screen;
    open({tableId(QStringLiteral("B-03")), std::nullopt, 1});
    ASSERT_EQ(m_screen->ticketId(), std::optional<QString>(id));
    trigger(QStringLiteral("ticketHistory"));
    // Entries are numbered from 0, so waiting for number 1 means that both the opening and the
    // move are listed.
    ASSERT_TRUE(shows(QStringLiteral("history-text-1")));
    auto* history = m_window.findChild<TicketHistoryList*>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->entryText(0), QStringLiteral("Ticket opened"));
    // The dash stands for the missing table that the takeaway came from.
    EXPECT_EQ(history->entryText(1), QStringLiteral("Table moved: — → B-03"));
    EXPECT_TRUE(history->entryMeta(1).endsWith(QStringLiteral(" · Yönetici")));
}

TEST_F(OrderScreenMovesTest, TicketEntriesTappedWhileTheTicketLoadsRunOnceItIsKnown)
{
    const QString id = openWith(QStringLiteral("M-01"), {{product(QStringLiteral("Ayran")), 1000}});
    const auto tapWhileLoading = [&](const QString& table, const QString& entry) {
        // The table id is read before the gate goes up, since the gate holds back database work
        // until it is destroyed at the end of this lambda.
        const QString placeAt = tableId(table);
        DatabaseGate gate(m_scope.database());
        // open() would wait for loading to finish, which can't happen while the gate stands, so
        // the screen is only placed.
        place({placeAt, std::nullopt, 1});
        trigger(entry);
        UiTestWindow::settle();
        EXPECT_TRUE(m_screen->isLoading());
        EXPECT_FALSE(m_window.findChild<QAction*>(QStringLiteral("action-printBill"))->isEnabled());
    };

    // A table with a ticket: its history opens as soon as the ticket has arrived, and the entries
    // that need lines turn on.
    tapWhileLoading(QStringLiteral("M-01"), QStringLiteral("ticketHistory"));
    ASSERT_TRUE(shows(QStringLiteral("history-text-0")));
    EXPECT_EQ(m_screen->ticketId(), std::optional<QString>(id));
    EXPECT_EQ(m_window.findChild<TicketHistoryList*>()->entryText(0), QStringLiteral("Ticket opened"));
    EXPECT_TRUE(m_window.findChild<QAction*>(QStringLiteral("action-printBill"))->isEnabled());
    delete m_screen;

    // A free table has no history yet, and says so; so does an entry that would change the
    // ticket, rather than open one.
    const qsizetype histories = m_window.findChildren<TicketHistoryList*>().size();
    for (const QString& entry : {QStringLiteral("ticketHistory"), QStringLiteral("cancelTicket")}) {
        tapWhileLoading(QStringLiteral("B-03"), entry);
        EXPECT_TRUE(noticeReads(QStringLiteral("There is no ticket yet."))) << entry.toStdString();
        EXPECT_EQ(m_window.findChildren<TicketHistoryList*>().size(), histories);
        EXPECT_FALSE(m_screen->ticketId());
        // Both rounds expect the same text; a notice left from the first would satisfy the second
        // at once.
        delete SnackBar::current(&m_window);
        delete m_screen;
    }
    // The single ticket is the one written at the start: tapping entries on a free table opened
    // none.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tickets")), 1);
}

} // namespace
