// Ticket numbers: per-device prefix, six-digit zero padding, the numerically highest number of a
// prefix (not the highest text), and prefixes that share a start.
#include "pos/TicketNumbers.h"

#include "data/AppDatabase.h"
#include "data/EnvelopeValues.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The row id is derived from the number, so numbers must be unique within one database. The hint
// test rebuilds the same id for taken(), so the two forms have to stay equal. A deletedAt value
// makes the row a deleted ticket that is still stored.
void addTicket(Connection& c,
               const TicketsTable& tickets,
               const QString& number,
               std::optional<qint64> deletedAt = {})
{
    TicketsCompanion values;
    stampEnvelope(values, QStringLiteral("id-") + number);
    values.deletedAt = deletedAt;
    values.ticketNo = number;
    values.type = QStringLiteral("TAKEAWAY");
    values.status = QStringLiteral("OPEN");
    values.openedAt = qint64(1);
    c.insert(tickets, values);
}

} // namespace

TEST(TicketNumbersTest, NextNumberFollowsTheNumericallyHighestOfThePrefix)
{
    // The cases separate order by value from order by text. As text, K1-999999 sorts above
    // K1-1000000 because 9 is greater than 1; by value the latter is higher and the next number is
    // K1-1000001. Likewise K1-99 loses to K1-000100, giving K1-000101. Six digits are a minimum
    // width, not a limit. In the K_ case, a LIKE pattern would let the underscore match the A of
    // KA-000008 and continue from 8.
    const struct
    {
        const char* name;
        QStringList existing;
        QString prefix;
        QString expected;
    } cases[] = {
        {"first ticket of a prefix", {}, "K1", "K1-000001"},
        {"one above the highest", {"K1-000001"}, "K1", "K1-000002"},
        {"order of insertion does not matter", {"K2-000041", "K2-000007"}, "K2", "K2-000042"},
        {"past 999999 the numbers keep growing", {"K1-999999"}, "K1", "K1-1000000"},
        {"a seven-digit number is higher than any six-digit one",
         {"K1-999999", "K1-1000000"},
         "K1",
         "K1-1000001"},
        {"a shorter unpadded number is read by value", {"K1-000100", "K1-99"}, "K1", "K1-000101"},
        {"K10 is not K1", {"K10-000500", "K1-000003"}, "K1", "K1-000004"},
        {"K1 is not K10", {"K10-000500", "K1-000003"}, "K10", "K10-000501"},
        {"other prefixes alone count as none", {"G1-000009"}, "K1", "K1-000001"},
        {"a rest that is no whole number is left out",
         {"K1-000005", "K1-ABC", "K1-00x9", "K1-"},
         "K1",
         "K1-000006"},
        {"only rests that are no number give the first", {"K1-XYZ"}, "K1", "K1-000001"},
        {"like-wildcards in a prefix match nothing else", {"KA-000008"}, "K_", "K_-000001"},
        {"lower case is a different prefix", {"k1-000050"}, "K1", "K1-000001"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new directory and database for each case keep the tickets of one case from raising the
        // numbers of the next.
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        const QString number =
            awaitTask(db.transaction([&db, existing = each.existing, prefix = each.prefix](Connection& c) {
                for (const QString& ticketNo : existing)
                    addTicket(c, db.tickets(), ticketNo);
                return TicketNumbers::next(c, prefix);
            }));
        EXPECT_EQ(number, each.expected);
    }
}

TEST(TicketNumbersTest, DeletedTicketsStillCountAndTheDevicePrefixComesFromItsOwnRow)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    // Everything runs in one transaction, so each draw must see the rows inserted before it
    // although nothing is committed yet.
    const auto [ownDevice, unknownDevice, afterDeleted] = awaitTask(db.transaction([&db](Connection& c) {
        DevicesCompanion device;
        stampEnvelope(device, QStringLiteral("dev2"), 1, QStringLiteral("h"), QStringLiteral("dev2"));
        device.name = QStringLiteral("Kasa 2");
        device.mode = QStringLiteral("TERMINAL");
        device.devicePrefix = QStringLiteral("K2");
        c.insert(db.devices(), device);
        // Marked as deleted, yet it is the highest K2 number, so the next draw must go on from 41.
        addTicket(c, db.tickets(), QStringLiteral("K2-000041"), qint64(99));
        const QString own = TicketNumbers::nextForDevice(c, QStringLiteral("dev2"));
        const QString unknown = TicketNumbers::nextForDevice(c, QStringLiteral("no-such-device"));
        // TicketNumbers works from the stored rows, so the drawn number has to be inserted before
        // the next draw; otherwise K2-000042 would come out again.
        addTicket(c, db.tickets(), own);
        return std::make_tuple(own, unknown, TicketNumbers::nextForDevice(c, QStringLiteral("dev2")));
    }));
    EXPECT_EQ(ownDevice, QStringLiteral("K2-000042")) << "a deleted ticket keeps its number taken";
    EXPECT_EQ(unknownDevice, QStringLiteral("K1-000001")) << "without a devices row the prefix is K1";
    EXPECT_EQ(afterDeleted, QStringLiteral("K2-000043"));
}

// The service's hint hands out what a fresh read would: after its own tickets it goes on from
// memory, and any ticket row it did not insert, or a draw whose row was never stored or was
// rolled back, makes it read the numbers again.
TEST(TicketNumbersTest, TheHintNeverHandsOutANumberAFreshReadWouldNot)
{
    QTemporaryDir dir;
    AppDatabase db(dir.path());
    // One hint serves all the transactions below, so what it remembers outlives the rollback
    // further down.
    TicketNumberHint hint;
    const QString prefix = QStringLiteral("K1");
    // The order is draw, insert, then report: taken() tells the hint that the row with this id
    // carries the number it handed out. A draw without the last two steps counts as never stored.
    const auto drawAndStore = [&](Connection& c) {
        const QString number = hint.next(c, prefix);
        addTicket(c, db.tickets(), number);
        hint.taken(QStringLiteral("id-") + number);
        return number;
    };
    const QStringList drawn = awaitTask(db.transaction([&](Connection& c) {
        QStringList numbers;
        numbers << drawAndStore(c) << drawAndStore(c);
        // Inserted without telling the hint. After 1 and 2 it would go on with 3, but this row
        // makes the next number 41.
        addTicket(c, db.tickets(), QStringLiteral("K1-000040")); // pulled from another device's copy
        numbers << drawAndStore(c);
        addTicket(c, db.tickets(), QStringLiteral("G1-000090")); // another prefix
        numbers << drawAndStore(c);
        // Draws 43 and stores nothing, so the draw after it has to return 43 again instead of 44.
        numbers << hint.next(c, prefix); // its row never stored
        numbers << drawAndStore(c);
        return numbers;
    }));
    EXPECT_EQ(drawn,
              (QStringList{"K1-000001", "K1-000002", "K1-000041", "K1-000042", "K1-000043", "K1-000043"}));

    // Inside this transaction the hint hands out K1-000044 and is told that it was stored; the
    // exception then removes the row, leaving the hint's memory ahead of the database.
    EXPECT_THROW(awaitTask(db.transaction([&](Connection& c) {
                     drawAndStore(c);
                     throw std::runtime_error("rolled back");
                 })),
                 std::runtime_error);
    // Going on from memory would give 45. The highest stored number is still 43, so a fresh read
    // gives 44.
    const QString afterRollback = awaitTask(db.transaction([&](Connection& c) { return drawAndStore(c); }));
    EXPECT_EQ(afterRollback, QStringLiteral("K1-000044")) << "the rolled-back number is free again";
}
