/*
 * Pins down what loading ticket snapshots costs and returns. Statements are counted on the worker
 * connection around a single load, around a batch of 1201 tickets and around the cases with
 * nothing to read. The batch is also compared with single loads of the same tickets, and the
 * helper that cuts long id lists into slices is tested on its own. A last test, which needs no
 * database, covers reading a platform name out of JSON text.
 */
#include "pos/TicketSnapshotLoader.h"

#include "PosFixture.h"

namespace {

// Adds a statement counter to the shared fixture, so a test can state the exact number of queries
// a load may use.
class TicketSnapshotLoaderTest : public PosFixture
{
protected:
    // Runs `body` on the database worker and returns how many statements it ran.
    template <typename Body> qint64 statementsOf(Body body)
    {
        AppDatabase& db = *m_database;
        std::function<qint64(Connection&)> job = [&db, body](Connection& connection) {
            // The connection's counter keeps running from earlier work, so only the difference
            // around the call counts. Setup statements made before the job do not show up in the
            // result.
            const qint64 before = connection.statementsRun();
            body(connection, db);
            return connection.statementsRun() - before;
        };
        return awaitTask(m_database->run(std::move(job)));
    }
};

} // namespace

// The full ticket has lines, a modifier, a discount, a payment and an allocation, so no query can
// be skipped and the upper limit is reached: one for the ticket and one for each of those five.
TEST_F(TicketSnapshotLoaderTest, OneTicketTakesAtMostSixQueries)
{
    const QString full = openTable(table1);
    const QString line = add(full, kebab, 2000);
    // The modifier keeps this kebab apart from the plain line above. Together with the gift split
    // off that line, it makes the three lines expected below.
    ok(m_service->addCartItem(std::nullopt, kebab, full, userId, std::nullopt, Quantity(1000),
                              {modifier(QStringLiteral("Kaşar"), 500)}));
    ok(m_service->sendToKitchen(full, userId));
    // Takes one of the two portions as a gift: 1000 of 2000 at 25000 each gives the gift total of
    // 25000.
    ok(m_service->correctItem(line, TicketItemKind::gift, Quantity(1000), std::nullopt, userId));
    ok(m_service->setDiscount(full, Money(1000), std::nullopt, userId));
    const QString payment =
        write(m_database->payments(), {{QStringLiteral("ticket_id"), full},
                                       {QStringLiteral("method_id"), QStringLiteral("cash")},
                                       {QStringLiteral("amount"), 1000},
                                       {QStringLiteral("user_id"), QStringLiteral("user-1")}});
    // Refers to the payment by the id returned from the write above, so the payment has to be
    // stored first. It covers half a portion of the line, which is the paid quantity expected
    // below.
    write(m_database->paymentItemAllocations(), {{QStringLiteral("payment_id"), payment},
                                                 {QStringLiteral("ticket_item_id"), line},
                                                 {QStringLiteral("quantity"), 500},
                                                 {QStringLiteral("amount"), 1000}});
    const QString empty = openTakeaway();

    std::optional<TicketSnapshot> loaded;
    EXPECT_EQ(statementsOf([&](Connection& c, AppDatabase& db) { loaded = loadTicketSnapshot(c, db, full); }),
              6);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.size(), 3);
    // Only the line with Kaşar has an entry, since lines without modifiers are left out of the
    // map.
    EXPECT_EQ(loaded->modifiersByItem.size(), 1);
    EXPECT_EQ(loaded->paidQuantityByItem.value(line), Quantity(500));
    EXPECT_EQ(loaded->totals.giftTotal, Money(25000));
    // Without lines there are no modifiers to read, without payments no allocations.
    EXPECT_EQ(
        statementsOf([&](Connection& c, AppDatabase& db) { loaded = loadTicketSnapshot(c, db, empty); }), 4);
    EXPECT_TRUE(loaded->items.isEmpty());
    // An unknown id ends the load after the ticket query, with an empty result.
    EXPECT_EQ(statementsOf([&](Connection& c, AppDatabase& db) {
                  loaded = loadTicketSnapshot(c, db, QStringLiteral("nope"));
              }),
              1);
    EXPECT_FALSE(loaded);

    // A soft-deleted ticket still loads.
    awaitTask(m_writer->softDeleteRow(m_database->tickets(), empty));
    EXPECT_TRUE(snapshot(empty).ticket.deletedAt.has_value());
}

TEST_F(TicketSnapshotLoaderTest, SlicesOfAtMostFiveHundredIds)
{
    QStringList ids;
    for (int i = 0; i < 1201; ++i)
        ids.append(QString::number(i));
    QList<qsizetype> slices;
    // The callback hands each slice back unchanged, so the joined result equals the input only if
    // no id is lost, repeated or moved at a slice border. 1201 ids make two full slices and a rest
    // of 201.
    const QList<QString> echoed = chunkedQuery<QString>(ids, [&](const QStringList& slice) {
        slices.append(slice.size());
        return slice;
    });
    EXPECT_EQ(slices, (QList<qsizetype>{500, 500, 201}));
    EXPECT_EQ(echoed, ids);
    slices.clear();
    // With no ids the callback is not called at all, so no query with an empty id list would be
    // sent.
    EXPECT_TRUE(chunkedQuery<QString>({}, [&](const QStringList& slice) {
                    slices.append(slice.size());
                    return slice;
                }).isEmpty());
    EXPECT_TRUE(slices.isEmpty());
}

TEST_F(TicketSnapshotLoaderTest, BatchMatchesSingleLoadsInTheGivenOrder)
{
    // 1 201 tickets, written in one transaction; every tenth has a line, every hundredth a payment.
    SyncWriteContext& writer = *m_writer;
    const QString productId = kebab.id;
    std::function<void(Connection&)> seed = [&writer, productId](Connection& connection) {
        const AppDatabase& db = writer.database();
        for (int i = 0; i < 1201; ++i) {
            TicketsCompanion ticket;
            // Padded to six digits, so ticket 37 becomes B-000037. The B- prefix is what the
            // select below uses to pick out these tickets.
            ticket.ticketNo = QStringLiteral("B-%1").arg(i, 6, 10, QLatin1Char('0'));
            ticket.type = QStringLiteral("TAKEAWAY");
            ticket.status = QStringLiteral("CLOSED");
            // A different time for each ticket makes the descending order below unambiguous:
            // B-001200 comes first and B-000000 last.
            ticket.openedAt = 1000 + i;
            const QString id = writer.recordUpsert(connection, db.tickets(), ticket);
            if (i % 10 != 0)
                continue;
            TicketItemsCompanion line;
            line.ticketId = id;
            line.productId = productId;
            line.productNameSnapshot = QStringLiteral("Adana");
            line.unitPrice = 100 + i;
            line.quantity = 2000;
            line.kdvRateBp = 1000;
            line.createdBy = QString();
            const QString lineId = writer.recordUpsert(connection, db.ticketItems(), line);
            TicketItemModifiersCompanion extra;
            extra.ticketItemId = lineId;
            extra.modifierId = QStringLiteral("m");
            extra.nameSnapshot = QStringLiteral("Kaşar");
            extra.priceDelta = 50;
            writer.recordUpsert(connection, db.ticketItemModifiers(), extra);
            // Reached only by tickets that already have a line, so every payment has a line for
            // its allocation to point to.
            if (i % 100 != 0)
                continue;
            PaymentsCompanion payment;
            payment.ticketId = id;
            payment.methodId = QStringLiteral("cash");
            payment.amount = 100;
            payment.userId = QStringLiteral("u");
            const QString paymentId = writer.recordUpsert(connection, db.payments(), payment);
            PaymentItemAllocationsCompanion allocation;
            allocation.paymentId = paymentId;
            allocation.ticketItemId = lineId;
            allocation.quantity = 1000;
            allocation.amount = 100;
            writer.recordUpsert(connection, db.paymentItemAllocations(), allocation);
        }
    };
    awaitTask(m_database->transaction(std::move(seed)));
    // Given newest first, so the order is the caller's, not the table's.
    QList<Ticket> tickets = awaitTask(m_database->select(
        m_database->tickets(), QStringLiteral("WHERE ticket_no LIKE 'B-%' ORDER BY opened_at DESC")));
    ASSERT_EQ(tickets.size(), 1201);

    QList<TicketSnapshot> batch;
    // Items, discounts and payments in 3 slices each; 121 lines and modifiers and 13 payments and
    // allocations in one slice each.
    EXPECT_EQ(
        statementsOf([&](Connection& c, AppDatabase& db) { batch = loadTicketSnapshots(c, db, tickets); }),
        3 + 1 + 3 + 3 + 1);
    ASSERT_EQ(batch.size(), 1201);
    // Compares 33 tickets, since the last index reached is 32 * 37 = 1184. Indexes 0, 370, 740 and
    // 1110 fall on tickets with a line, and index 0, B-001200, also has a payment; the others are
    // bare tickets.
    for (qsizetype i = 0; i < batch.size(); i += 37) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch[i], snapshot(tickets[i].id));
    }
    EXPECT_EQ(batch.last().ticket.ticketNo, QStringLiteral("B-000000"));
    // Ticket 0 has two portions at 100, each with a modifier of 50.
    EXPECT_EQ(batch.last().totals.subtotal, Money(2 * 150));
    EXPECT_EQ(batch.last().paidQuantityByItem.size(), 1);

    // An empty list costs no statement and gives an empty result.
    EXPECT_EQ(statementsOf([&](Connection& c, AppDatabase& db) { batch = loadTicketSnapshots(c, db, {}); }),
              0);
    EXPECT_TRUE(batch.isEmpty());
}

TEST(ReadPlatformNameTest, TrimmedNameOrTheFallback)
{
    const QString fallback = QStringLiteral("YEMEKSEPETI");
    struct Case
    {
        const char* json;
        const char* expected;
    };
    // Only a string that still has text after trimming is used. A missing key, a blank or
    // non-string value, a root that is not an object and text that does not parse all lead to the
    // fallback.
    const Case cases[] = {
        {R"({"platformName":"  Getir Yemek "})", "Getir Yemek"},
        {R"({"platform":"x"})", "YEMEKSEPETI"},
        {R"({"platformName":"   "})", "YEMEKSEPETI"},
        {R"({"platformName":42})", "YEMEKSEPETI"},
        {R"(["platformName"])", "YEMEKSEPETI"},
        {"not json", "YEMEKSEPETI"},
        {"", "YEMEKSEPETI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(readPlatformName(QString::fromUtf8(c.json), fallback), QString::fromUtf8(c.expected));
    }
}
