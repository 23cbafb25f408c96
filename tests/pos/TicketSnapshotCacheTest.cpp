/*
 * Checks a ticket cache against the database it stands in for. One test runs a series of ticket
 * operations, each in its own transaction with the fixture's cache, and after each compares the
 * kept snapshot with a fresh read. The other goes through the ticket service and changes a ticket
 * behind its back between two operations, once through the sync applier and once through a
 * separate SQLite connection. The totals then show whether the second operation started from the
 * changed rows or from an outdated snapshot.
 */
#include "pos/TicketSnapshotCache.h"

#include "PosFixture.h"
#include "core/time/HlcTimestamp.h"
#include "pos/TicketOperations.h"
#include "pos/TicketSnapshotLoader.h"
#include "pos/TicketTransaction.h"
#include "sync/RemoteChangeApplier.h"

#include <sqlite3.h>

namespace {

// The snapshot without the clock stamps and change times, which a kept snapshot does not follow.
TicketSnapshot withoutStamps(TicketSnapshot snapshot)
{
    // Generic because tickets, lines, modifiers and discounts are different types that share these
    // two fields. The snapshot came in by value, so clearing them leaves the caller's copy as it
    // was.
    const auto clear = [](auto& row) {
        row.hlc.clear();
        row.updatedAt = 0;
    };
    clear(snapshot.ticket);
    for (TicketItem& item : snapshot.items)
        clear(item);
    for (QList<TicketItemModifier>& modifiers : snapshot.modifiersByItem) {
        for (TicketItemModifier& modifier : modifiers)
            clear(modifier);
    }
    for (TicketDiscount& discount : snapshot.discounts)
        clear(discount);
    return snapshot;
}

// Holds a cache of its own that perform fills and keptAndRead looks into. Both go through the
// database's run and block until the job is done, so a test can treat each operation as finished
// when the call returns.
class TicketSnapshotCacheTest : public PosFixture
{
protected:
    // Runs `step` as the ticket service runs an operation: one transaction with the kept
    // snapshots, the operation's own kept once it has committed.
    void perform(const std::function<void(TicketTransaction&)>& step)
    {
        // The step is copied into the job, while the fixture is reached through its pointer. That
        // pointer stays valid because awaitTask does not return before the job has ended.
        std::function<void(Connection&)> job = [this, step](Connection& connection) {
            TicketTransaction transaction(connection, *m_database, *m_writer, &m_cache);
            // The snapshot is kept only after the call that runs the transaction has returned.
            // Keeping it inside the lambda would put rows into the cache that a rollback could
            // still take away.
            connection.transaction([&](Connection&) { step(transaction); });
            transaction.commitKeptSnapshot();
        };
        awaitTask(m_database->run(std::move(job)));
    }
    // The kept snapshot and a fresh read of the ticket.
    std::pair<std::optional<TicketSnapshot>, std::optional<TicketSnapshot>> keptAndRead(
        const QString& ticketId)
    {
        std::function<std::pair<std::optional<TicketSnapshot>, std::optional<TicketSnapshot>>(Connection&)>
            job = [this, ticketId](Connection& connection) {
                // Both lookups happen in one job on the same connection, the cache first, so the
                // pair describes the ticket at one point between operations.
                return std::make_pair(m_cache.find(connection, ticketId),
                                      loadTicketSnapshot(connection, *m_database, ticketId));
            };
        return awaitTask(m_database->run(std::move(job)));
    }

    TicketSnapshotCache m_cache;
};

} // namespace

// The steps build on one another on a single ticket, so a mistake in how one operation updates the
// kept snapshot shows at that step, or at a later one that starts from it.
TEST_F(TicketSnapshotCacheTest, EachOperationKeepsExactlyWhatAReadOfTheTicketGives)
{
    const QString ticket = openTable(table1);
    const ModifierChoice cheese = modifier(QStringLiteral("Kaşar"), 1500);
    // Set by the first step and read by the gift and void steps through the reference capture, so
    // the first step has to stay ahead of them.
    QString line;
    struct Step
    {
        const char* name;
        std::function<void(TicketTransaction&)> run;
    };
    const Step steps[] = {
        {"a line",
         [&](TicketTransaction& t) {
             line = addCartItem(t, std::nullopt, kebab, ticket, userId, std::nullopt, Quantity(1000), {});
         }},
        {"the same product again, merged",
         [&](TicketTransaction& t) {
             // Same product, no note and no modifiers, so this adds to the first line instead of
             // making a new one: 1000 + 500 = 1500. The later gift and void take 500 each, which
             // leaves 500 on the line and accounts for three of the five lines at the end.
             addCartItem(t, std::nullopt, kebab, ticket, userId, std::nullopt, Quantity(500), {});
         }},
        {"a line with a modifier and a note",
         [&](TicketTransaction& t) {
             // The note has a space at each end, so the kept line must hold it in the same form as
             // the stored row gives it back.
             addCartItem(t, std::nullopt, ayran, ticket, userId, QStringLiteral(" soğuk "), Quantity(2000),
                         {cheese});
         }},
        {"an outside line",
         [&](TicketTransaction& t) {
             addExternalItem(t, ticket, kebab.id, QStringLiteral("Paket"), Quantity(1000), Money(4000),
                             userId, std::nullopt, std::nullopt);
         }},
        {"a discount",
         [&](TicketTransaction& t) {
             setTicketDiscount(t, ticket, Money(2500), QStringLiteral("müdavim"), userId, std::nullopt,
                               std::nullopt);
         }},
        {"sent to the kitchen", [&](TicketTransaction& t) { sendToKitchen(t, ticket, userId); }},
        {"a gift",
         [&](TicketTransaction& t) {
             correctItem(t, line, TicketItemKind::gift, Quantity(500), std::nullopt, userId, true,
                         std::nullopt);
         }},
        {"a printed void",
         [&](TicketTransaction& t) {
             correctItem(t, line, TicketItemKind::voided, Quantity(500), QStringLiteral("yanlış"), userId,
                         true, std::nullopt);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Gives every operation a later time than the one before it.
        m_clock->advance(1000);
        perform(step.run);
        const auto [kept, read] = keptAndRead(ticket);
        // Stops the test if either side is empty, since both are dereferenced below. An empty kept
        // side would mean the operation left nothing in the cache to compare.
        ASSERT_TRUE(kept && read);
        EXPECT_TRUE(withoutStamps(*kept) == withoutStamps(*read))
            << kept->items.size() << " lines kept, " << read->items.size() << " read";
    }
    // The kebab, the ayran, the outside line, the gift and the void.
    EXPECT_EQ(snapshot(ticket).items.size(), 5);
}

// Each case changes the ticket by a route that is not a ticket service operation, then lets the
// service add the same product again. A service that trusted its earlier snapshot would end at 2 *
// 25000 = 50000 in both cases, which neither expected total matches.
TEST_F(TicketSnapshotCacheTest, AChangeMadeElsewhereIsNeverOverwrittenByAKeptSnapshot)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& ticket, const QString& line)> change;
        qint64 total; // after the change and one more of the same line
    };
    const Case cases[] = {
        {"another device's line through the sync applier",
         [&](const QString& ticket, const QString&) {
             const QString id = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0000000000c1");
             const QString hlc = HlcTimestamp(m_clock->nowMs(), 0, QStringLiteral("device-b")).toString();
             // A complete row under its column names, as a second device would send it. One
             // portion (quantity 1000) at 3000 adds exactly 3000 to the ticket, and the null
             // deleted_at marks the line as live.
             const ValueMap row{{QStringLiteral("id"), id},
                                {QStringLiteral("branch_id"), branchId},
                                {QStringLiteral("created_at"), m_clock->nowMs()},
                                {QStringLiteral("updated_at"), m_clock->nowMs()},
                                {QStringLiteral("hlc"), hlc},
                                {QStringLiteral("origin_device_id"), QStringLiteral("device-b")},
                                {QStringLiteral("deleted_at"), SqlValue()},
                                {QStringLiteral("ticket_id"), ticket},
                                {QStringLiteral("product_id"), ayran.id},
                                {QStringLiteral("product_name_snapshot"), ayran.name},
                                {QStringLiteral("unit_price"), 3000},
                                {QStringLiteral("quantity"), 1000},
                                {QStringLiteral("kdv_rate_bp"), 1000},
                                {QStringLiteral("kind"), QStringLiteral("NORMAL")},
                                {QStringLiteral("kitchen_status"), QStringLiteral("NEW")},
                                {QStringLiteral("created_by"), QStringLiteral("user-2")}};
             RemoteChangeApplier applier(*m_database, *m_writer, false, m_clock);
             const PushResponse applied = awaitTask(applier.applyIncomingChanges(
                 {ChangeRecord{QStringLiteral("c1"), QStringLiteral("ticket_items"), id,
                               QStringLiteral("UPSERT"), hlc, row, std::nullopt}}));
             // A rejected record would leave the ticket unchanged and make the total below
             // misleading. Inside a lambda this assertion leaves only the lambda, so the loop body
             // still goes on after a failure.
             ASSERT_TRUE(applied.rejected.isEmpty());
         },
         2 * 25000 + 3000},
        {"another program's write to the file",
         [&](const QString&, const QString& line) {
             // A second connection opened straight on the file, so neither the app's database
             // object nor its writer takes part in this change.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(AppDatabase::resolveFilePath(m_dir.path()).toUtf8().constData(), &db),
                       SQLITE_OK);
             // Only the quantity changes. The row's hlc and updated_at stay as they were, so the
             // stamps give no hint that the line is different.
             const QByteArray sql =
                 "UPDATE ticket_items SET quantity = 3000 WHERE id = '" + line.toUtf8() + "'";
             // With no transaction open, SQLite commits the statement by itself, so the new
             // quantity is in the file before the service's next operation.
             EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         4 * 25000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ticket per case keeps the totals independent of each other.
        const QString ticket = openTakeaway();
        const QString line = add(ticket, kebab);
        c.change(ticket, line);
        // The service kept the ticket after the first line; this operation must see the change.
        EXPECT_EQ(add(ticket, kebab), line);
        // Sending works on the lines the service believes the ticket has. The other device's line
        // arrived with status NEW, so it must be sent too for the unsent list below to be empty.
        ASSERT_TRUE(awaitTask(m_service->sendToKitchen(ticket, userId)).ok());
        const TicketSnapshot now = snapshot(ticket);
        // The total stored on the ticket row and the snapshot's own totals are checked separately.
        // For the second case the line holds 3000 + 1000 = 4000, four portions, so both must give
        // 100000.
        EXPECT_EQ(now.ticket.total, c.total);
        EXPECT_EQ(now.totals.total().amountMinor(), c.total);
        EXPECT_TRUE(now.unsentItems().isEmpty());
    }
}
