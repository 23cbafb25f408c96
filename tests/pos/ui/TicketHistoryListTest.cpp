/*
 * Shows a TicketHistoryList over a seeded database and checks that it follows the stored events
 * while it is open. Tests create events through TicketService, then delete, restore or rename rows
 * with plain SQL, and wait for the list to change by itself. Entries are read through the list's
 * own accessors, while findVisible() proves that they or the empty notice are really on screen.
 */
#include "pos/TicketService.h"
#include "pos/ui/TicketHistoryPanel.h"
#include "shell/providers/PosProviders.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QVBoxLayout>

namespace {

class TicketHistoryListTest : public ::testing::Test
{
protected:
    TicketService& tickets() { return m_scope.container().read(ticketServiceProvider); }
    QString userId(const QString& name)
    {
        return awaitTask(m_scope.database().queryValue(QStringLiteral("SELECT id FROM users WHERE name = ?"),
                                                       {name}))
            .toText();
    }
    // Writes past TicketService, so the list can learn of the change only by watching the
    // database.
    void execute(const QString& sql, const SqlParams& params)
    {
        awaitTask(m_scope.database().execute(sql, params));
    }
    // Returns without waiting for the first load, so callers poll before reading entries. The
    // window owns the list. Call it once per test, since it gives the window its layout.
    TicketHistoryList* open(const QString& ticketId)
    {
        auto* layout = new QVBoxLayout(&m_window);
        auto* list = new TicketHistoryList(m_scope.database(), ticketId, &m_window);
        layout->addWidget(list);
        return list;
    }

    // Comes before the window, so the database is still there when the window destroys the list
    // that reads it.
    SeededScope m_scope;
    UiTestWindow m_window;
};

// The ticket's own live events in order, each with the name of the user who caused it (the time
// alone when that user is unknown); deletions, renames and new events show as they are written.
TEST_F(TicketHistoryListTest, ShowsTheTicketsLiveEventsWithTheirUsersAsTheyChange)
{
    const QString manager = userId(QStringLiteral("Yönetici"));
    const QString id = awaitTask(tickets().openTicket(TicketType::takeaway, manager)).value();
    // A second ticket, whose events must not appear in the list of the first.
    const QString other = awaitTask(tickets().openTicket(TicketType::takeaway, manager)).value();
    ASSERT_TRUE(awaitTask(tickets().requestBill(id, true, userId(QStringLiteral("Mehmet Garson")))).ok());
    // No user has this id, so the entry has no name to show.
    ASSERT_TRUE(awaitTask(tickets().requestBill(id, false, QStringLiteral("no-such-user"))).ok());
    ASSERT_TRUE(awaitTask(tickets().requestBill(other, true, manager)).ok());

    TicketHistoryList* list = open(id);
    // The opening and the two bill changes of this ticket; the two events of the other one are
    // left out.
    ASSERT_TRUE(waitUntil([&] { return list->entryCount() == 3; }));
    EXPECT_EQ(list->entryText(0), QStringLiteral("Ticket opened"));
    EXPECT_EQ(list->entryText(1), QStringLiteral("Bill requested"));
    EXPECT_EQ(list->entryText(2), QStringLiteral("Bill request cancelled"));
    EXPECT_TRUE(list->entryMeta(0).endsWith(QStringLiteral(" · Yönetici")));
    EXPECT_TRUE(list->entryMeta(1).endsWith(QStringLiteral(" · Mehmet Garson")));
    // Five characters leave room for the time only: no separator and no name follow.
    EXPECT_EQ(list->entryMeta(2).size(), 5) << list->entryMeta(2).toStdString(); // "HH:mm"
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("history-text-2")));

    execute(QStringLiteral("UPDATE ticket_events SET deleted_at = 1 WHERE ticket_id = ? AND type = ?"),
            {id, QStringLiteral("BILL_REQUESTED")});
    execute(QStringLiteral("UPDATE users SET name = 'Yönetici Bey' WHERE id = ?"), {manager});
    // Both effects are checked in one condition, because the two writes may reach the list in
    // separate updates.
    ASSERT_TRUE(waitUntil([&] {
        return list->entryCount() == 2 && list->entryMeta(0).endsWith(QStringLiteral(" · Yönetici Bey"));
    }));
    // The cancellation moved up from index 2 to 1 when the event before it was deleted.
    EXPECT_EQ(list->entryText(1), QStringLiteral("Bill request cancelled"));

    ASSERT_TRUE(awaitTask(tickets().requestBill(id, true, manager)).ok());
    ASSERT_TRUE(waitUntil([&] { return list->entryCount() == 3; }));
    EXPECT_EQ(list->entryText(2), QStringLiteral("Bill requested"));
}

// Without events the list says so; the first events replace the notice with the painted entries.
TEST_F(TicketHistoryListTest, GoesFromNoEntriesToItsEntriesWhenTheFirstArrive)
{
    const QString id = awaitTask(tickets().openTicket(TicketType::takeaway, std::nullopt)).value();
    // Opening a ticket writes an event of its own, so that one has to be marked deleted to get a
    // ticket without live events.
    execute(QStringLiteral("UPDATE ticket_events SET deleted_at = 1 WHERE ticket_id = ?"), {id});

    TicketHistoryList* list = open(id);
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("emptyState")) != nullptr; }));
    EXPECT_EQ(list->entryCount(), 0);
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("history-text-0")));

    // Clearing the mark makes the event live again, which to the list is the same as a first event
    // arriving.
    execute(QStringLiteral("UPDATE ticket_events SET deleted_at = NULL WHERE ticket_id = ?"), {id});
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("history-text-0")) != nullptr; }));
    EXPECT_EQ(list->entryText(0), QStringLiteral("Ticket opened"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("emptyState")));
}

} // namespace
