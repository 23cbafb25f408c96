/*
 * Fills the fixture's database with tickets, payments, orders and corrections, loads a
 * SalesSummary for a time range and compares its figures. Tickets are opened and filled through
 * the service, then closed by writing the row directly, so that the closing time can be chosen
 * freely. Payments and collections take their time from the fixture clock instead, so the clock
 * has to be set before they are written. The last test inspects the query plans of the range reads
 * rather than their results.
 */
#include "reports/SalesSummaryLoader.h"

#include "pos/PosFixture.h"

namespace {

class SalesSummaryLoaderTest : public PosFixture
{
protected:
    // Runs the loader through the database's own task and waits for the result. The wait keeps the
    // captured `db` reference valid, while the range is copied into the lambda because the local
    // one was built from moved marks.
    SalesSummary load(qint64 start, qint64 end, std::optional<ReceivedMarks> late = std::nullopt)
    {
        const AppDatabase& db = *m_database;
        const SummaryRange range{start, end, std::move(late)};
        return awaitTask(m_database->run(
            [&db, range](Connection& connection) { return loadSalesSummary(connection, db, range); }));
    }
    // A ticket of the given type and lines, closed at `closedAt` as a synchronised row would be.
    QString closedTicket(qint64 closedAt,
                         const QList<qint64>& prices,
                         TicketType type = TicketType::takeaway,
                         std::optional<QString> deliveryPhone = std::nullopt,
                         std::optional<qint64> discount = std::nullopt)
    {
        const QString id = ok(m_service->openTicket(type, userId));
        // Every line uses the same product and name with a quantity of 1000, which is one whole
        // piece, so the prices of several lines add up under a single product in the summary.
        for (qint64 price : prices)
            ok(m_service->addExternalItem(id, kebab.id, QStringLiteral("Adana"), Quantity(1000), Money(price),
                                          userId));
        if (discount)
            ok(m_service->setDiscount(id, Money(*discount), std::nullopt, userId));
        ValueMap changes{{QStringLiteral("status"), QStringLiteral("CLOSED")},
                         {QStringLiteral("closed_at"), closedAt}};
        if (deliveryPhone)
            changes.append(QStringLiteral("delivery_phone"), *deliveryPhone);
        // Passing the id changes the existing row; without one, as in payment(), a new row is
        // written and its id returned. Writing status and closing time directly lets a ticket
        // close before, on or after a range bound.
        write(m_database->tickets(), changes, id);
        return id;
    }
    QString payment(const QString& ticketId, const QString& methodId, qint64 amount, qint64 at)
    {
        // The payment row carries no time of its own, so the clock decides which range it falls
        // in. The clock stays at `at` afterwards, and a later write that needs another time must
        // set it again.
        m_clock->set(at);
        return write(m_database->payments(), {{QStringLiteral("ticket_id"), ticketId},
                                              {QStringLiteral("method_id"), methodId},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("user_id"), *userId}});
    }
    // The kind doubles as the display name; the returned id is what payments refer to.
    QString method(const QString& kind)
    {
        return write(m_database->paymentMethods(),
                     {{QStringLiteral("name"), kind}, {QStringLiteral("kind"), kind}});
    }

    const qint64 from = 1'700'000'000'000;
    // Exactly 24 hours of milliseconds after `from`. As the end is exclusive, `to - 1` is the last
    // instant inside.
    const qint64 to = from + 86'400'000;
};

} // namespace

TEST_F(SalesSummaryLoaderTest, TheRangeIncludesItsStartAndExcludesItsEnd)
{
    // The prices are chosen so that a wrong bound shows in the sum: 1000 + 2000 + 500 gives 3500,
    // while counting the ticket at `to` would give 7500 and the one at `from - 1` would give
    // 11500.
    closedTicket(from, {1000});
    closedTicket(to - 1, {2000, 500});
    closedTicket(to, {4000});
    closedTicket(from - 1, {8000});
    const SalesSummary s = load(from, to);
    EXPECT_EQ(s.tickets, 2);
    EXPECT_EQ(s.revenue, Money(3500));
    EXPECT_EQ(s.channel(SalesChannel::takeaway).tickets, 2);
}

TEST_F(SalesSummaryLoaderTest, PaymentsCollectionsCorrectionsAndOrdersCountWithoutAnyClosedTicket)
{
    const QString cardId = method(QStringLiteral("CARD"));
    const QString goneId = method(QStringLiteral("MEAL_CARD"));
    // The method is deleted before it is used, yet its payment must still be found under its kind,
    // so the loader cannot limit itself to live methods when it resolves kinds.
    awaitTask(m_writer->softDeleteRow(m_database->paymentMethods(), goneId));
    const QString open = ok(m_service->openTicket(TicketType::takeaway, userId));
    // Set before the line and its correction are written, so that the void falls inside the range
    // although its ticket stays open.
    m_clock->set(from + 10);
    const QString line =
        ok(m_service->addCartItem(std::nullopt, kebab, open, userId, std::nullopt, Quantity(3000)));
    // Two of the three pieces are voided. The expected amount of 50000 is therefore two times a
    // unit price of 25000, not the value of the whole line.
    ok(m_service->correctItem(line, TicketItemKind::voided, Quantity(2000), QStringLiteral("yanlış"), userId,
                              false));
    payment(open, cardId, 1000, from + 20);
    payment(open, goneId, 700, from + 30);
    m_clock->set(from + 35);
    // No method_id is given, so the 400 is expected under a null key in collectionsByMethod
    // instead of being dropped.
    write(m_database->accountTransactions(), {{QStringLiteral("customer_id"), QStringLiteral("c1")},
                                              {QStringLiteral("type"), QStringLiteral("CREDIT")},
                                              {QStringLiteral("amount"), 400},
                                              {QStringLiteral("user_id"), *userId}});
    payment(open, cardId, 900, to); // outside
    m_clock->set(from + 40);
    // The clock is moved back first because the payment above left it at `to`. A refused order
    // counts as both received and refused but brings no ticket and no money, so its total of 1000
    // appears nowhere. Its payload has no platformName, so the platform column supplies the name.
    write(m_database->onlineOrders(), {{QStringLiteral("backend_order_id"), QStringLiteral("b1")},
                                       {QStringLiteral("platform"), QStringLiteral("GETIR")},
                                       {QStringLiteral("external_code"), QStringLiteral("x")},
                                       {QStringLiteral("status"), QStringLiteral("REJECTED")},
                                       {QStringLiteral("total"), 1000},
                                       {QStringLiteral("unified_payload_json"), QStringLiteral("{}")},
                                       {QStringLiteral("received_at"), from + 40}});

    const SalesSummary s = load(from, to);
    EXPECT_EQ(s.tickets, 0);
    EXPECT_EQ(s.paymentsByMethod, (MoneyByKey{{cardId, Money(1000)}, {goneId, Money(700)}}));
    EXPECT_EQ(SalesSummary::valueOf(s.paymentsByKind, QStringLiteral("MEAL_CARD")), Money(700));
    EXPECT_EQ(s.collectionsByMethod, (MoneyByKey{{QString(), Money(400)}}));
    ASSERT_EQ(s.adjustmentLines.size(), 1);
    EXPECT_EQ(s.adjustmentLines[0].quantity, Quantity(2000));
    EXPECT_EQ(s.adjustmentLines[0].amount, Money(50000));
    EXPECT_EQ(s.adjustmentLines[0].voidReason, QStringLiteral("yanlış"));
    EXPECT_EQ(s.waiters.size(), 1);
    // Counts corrections, not pieces: voiding a quantity of 2000 in one step is one void.
    EXPECT_EQ(s.waiters[0].voids, 1);
    EXPECT_EQ(s.platforms, (QList<PlatformSales>{{QStringLiteral("GETIR"), 1, 1, 0, Money::zero}}));
}

TEST_F(SalesSummaryLoaderTest, TicketsArePricedAgainAndOnlineOnesNamedByTheirOrder)
{
    // The lines come to 3000 and the discount takes 300, leaving 2700. The phone number, once its
    // blanks are ignored, is what moves this takeaway ticket to the delivery channel.
    const QString delivery =
        closedTicket(from + 1, {1000, 2000}, TicketType::takeaway, QStringLiteral(" 0532 "), 300);
    write(m_database->tickets(), {{QStringLiteral("total"), 1}}, delivery); // a stale cache is not used
    const QString named = closedTicket(from + 2, {500}, TicketType::online);
    // No order points at this ticket, so its platform is unknown and its 700 must appear under the
    // dash.
    const QString unnamed = closedTicket(from + 3, {700}, TicketType::online);
    // Linked to the ticket by ticket_id. The blanks around platformName must be trimmed, and the
    // name from the payload wins over the short platform code. The order arrived before the range,
    // so it still names the ticket without counting as received.
    write(m_database->onlineOrders(),
          {{QStringLiteral("backend_order_id"), QStringLiteral("b2")},
           {QStringLiteral("platform"), QStringLiteral("YS")},
           {QStringLiteral("external_code"), QStringLiteral("y")},
           {QStringLiteral("status"), QStringLiteral("DELIVERED")},
           {QStringLiteral("total"), 500},
           {QStringLiteral("unified_payload_json"), QStringLiteral(R"({"platformName":" Yemeksepeti "})")},
           {QStringLiteral("ticket_id"), named},
           {QStringLiteral("received_at"), from - 100}});
    const SalesSummary s = load(from, to);
    EXPECT_EQ(s.revenue, Money(2700 + 500 + 700));
    EXPECT_EQ(s.discount, Money(300));
    EXPECT_EQ(s.channel(SalesChannel::delivery), (ChannelTotals{1, Money(2700)}));
    EXPECT_EQ(s.channel(SalesChannel::online), (ChannelTotals{2, Money(1200)}));
    EXPECT_EQ(s.platforms, (QList<PlatformSales>{{QStringLiteral("—"), 0, 0, 1, Money(700)},
                                                 {QStringLiteral("Yemeksepeti"), 0, 0, 1, Money(500)}}));
    EXPECT_EQ(s.onlineReceived, 0); // received before the range
    ASSERT_EQ(s.products.size(), 1);
    // Two lines from the delivery ticket and one from each online ticket make four pieces, all of
    // the same product.
    EXPECT_EQ(s.products[0].quantity, Quantity(4000));
    EXPECT_EQ(s.categories[0].name, "Ana yemek");
    Q_UNUSED(unnamed);
}

TEST_F(SalesSummaryLoaderTest, TicketsArePricedAsTheirSnapshotsAre)
{
    // Lines with modifiers, corrections of a modified line (a gift is worth its modifiers too),
    // two ticket discounts priced in the order written, a line discount that is never priced, a
    // deleted line and a deleted discount.
    const ModifierChoice cheese = modifier(QStringLiteral("Kaşar"), 750);
    const ModifierChoice spicy = modifier(QStringLiteral("Acı"), 0);
    QStringList ids;
    // Each variant adds to the one before: 0 has no correction, 1 a gift, 2 also a partial void,
    // and 3 also a deleted line and an extra discount.
    for (int variant = 0; variant < 4; ++variant) {
        const QString id = ok(m_service->openTicket(TicketType::takeaway, userId));
        const QString modified = ok(m_service->addCartItem(std::nullopt, kebab, id, userId, std::nullopt,
                                                           Quantity(3000), {cheese, spicy}));
        const QString plain =
            ok(m_service->addCartItem(std::nullopt, ayran, id, userId, std::nullopt, Quantity(2500)));
        ok(m_service->sendToKitchen(id, userId));
        if (variant >= 1)
            ok(m_service->correctItem(modified, TicketItemKind::gift, Quantity(1000), std::nullopt, userId,
                                      false));
        if (variant >= 2)
            ok(m_service->correctItem(modified, TicketItemKind::voided, Quantity(500), QStringLiteral("x"),
                                      userId, false));
        if (variant == 3) {
            awaitTask(m_writer->softDeleteRow(m_database->ticketItems(), plain));
            // An amount far above the ticket's value, written ahead of the other two, so both ways
            // of pricing must agree on what it leaves for the discounts that follow.
            write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), id},
                                                  {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                                  {QStringLiteral("value"), 999'999'999}});
        }
        const QList<std::pair<QString, qint64>> discounts{{QStringLiteral("PERCENT"), 1250},
                                                          {QStringLiteral("AMOUNT"), 4000}};
        // Odd variants write the percentage first, even ones the amount. The order changes the
        // result: 10 percent and 100 off 1000 leave 800 one way and 810 the other. The clock moves
        // on between the writes so that their stamps keep that order.
        for (const auto& [type, amount] : variant % 2 ? discounts : QList{discounts[1], discounts[0]}) {
            m_clock->advance(1);
            write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), id},
                                                  {QStringLiteral("type"), type},
                                                  {QStringLiteral("value"), amount}});
        }
        // The ticket_item_id is what sets this line discount apart from the ticket discounts
        // above; taking it for one of them would lower the revenue by up to 100.
        write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), id},
                                              {QStringLiteral("ticket_item_id"), plain},
                                              {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                              {QStringLiteral("value"), 100}});
        const QString gone =
            write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), id},
                                                  {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                                  {QStringLiteral("value"), 50}});
        awaitTask(m_writer->softDeleteRow(m_database->ticketDiscounts(), gone));
        write(m_database->tickets(),
              {{QStringLiteral("status"), QStringLiteral("CLOSED")},
               {QStringLiteral("closed_at"), from + variant}},
              id);
        ids.append(id);
    }

    // The expected figures are summed from each ticket's snapshot instead of being written out, so
    // the test holds the loader and the snapshot pricing to the same rules.
    Money revenue;
    Money discount;
    Money gift;
    Quantity kebabs;
    Money kebabAmount;
    for (const QString& id : ids) {
        const TicketSnapshot priced = snapshot(id);
        revenue = revenue.plus(priced.totals.total());
        discount = discount.plus(priced.totals.discountTotal);
        gift = gift.plus(priced.totals.giftTotal);
        // Relies on the kebab line having been added before the ayran line; in another order the
        // sums would describe the wrong product.
        const QString line = priced.normalItems().first().id;
        kebabs = kebabs.plus(priced.totals.effectiveQuantityByItem.value(line));
        kebabAmount = kebabAmount.plus(priced.totals.lineAmountByItem.value(line));
    }
    const SalesSummary s = load(from, to);
    EXPECT_EQ(s.tickets, 4);
    EXPECT_EQ(s.revenue, revenue);
    EXPECT_EQ(s.discount, discount);
    EXPECT_EQ(s.gift, gift);
    // Without this the gift comparison would also pass if both sides were zero.
    EXPECT_GT(gift, Money::zero);
    // Looked up by name because the summary also holds the ayran lines. The assertion below must
    // come before the iterator is used.
    const auto adana = std::find_if(s.products.begin(), s.products.end(), [](const ItemSales& item) {
        return item.name == QLatin1String("Adana");
    });
    ASSERT_NE(adana, s.products.end());
    EXPECT_EQ(adana->quantity, kebabs);
    EXPECT_EQ(adana->amount, kebabAmount);
}

TEST_F(SalesSummaryLoaderTest, ManyTicketsAreReadInSlicesAndAllCounted)
{
    // More than two slices of tickets and more than a page of payments.
    const QString cardId = method(QStringLiteral("CARD"));
    const AppDatabase& db = *m_database;
    SyncWriteContext& writer = *m_writer;
    const QString productId = kebab.id;
    const qint64 start = from;
    // All rows go into one transaction. The lambda holds references to `db` and `writer`, which is
    // sound because awaitTask returns only once it has finished.
    awaitTask(m_database->transaction([&db, &writer, productId, cardId, start](Connection& c) {
        for (int i = 0; i < 1234; ++i) {
            const QString ticket =
                writer.recordUpsert(c, db.tickets(),
                                    ValueMap{{QStringLiteral("ticket_no"), QStringLiteral("T-%1").arg(i)},
                                             {QStringLiteral("type"), QStringLiteral("DINE_IN")},
                                             {QStringLiteral("status"), QStringLiteral("CLOSED")},
                                             {QStringLiteral("opened_at"), start},
                                             {QStringLiteral("closed_at"), start + i}});
            // The price grows with `i`, so no two tickets are worth the same, and a slice that is
            // skipped or read twice changes the revenue as well as the count.
            writer.recordUpsert(c, db.ticketItems(),
                                ValueMap{{QStringLiteral("ticket_id"), ticket},
                                         {QStringLiteral("product_id"), productId},
                                         {QStringLiteral("product_name_snapshot"), QStringLiteral("Adana")},
                                         {QStringLiteral("unit_price"), 100 + i},
                                         {QStringLiteral("quantity"), 1000},
                                         {QStringLiteral("kdv_rate_bp"), 1000},
                                         {QStringLiteral("created_by"), QStringLiteral("u")}});
            for (int p = 0; p < 2; ++p)
                writer.recordUpsert(c, db.payments(),
                                    ValueMap{{QStringLiteral("ticket_id"), ticket},
                                             {QStringLiteral("method_id"), cardId},
                                             {QStringLiteral("amount"), 1},
                                             {QStringLiteral("user_id"), QStringLiteral("u")}});
        }
    }));
    m_clock->set(from);
    // Starts at 0 because the payments were stamped with whatever time the fixture clock held, not
    // with `from`, and a later start could leave them out.
    const SalesSummary s = load(0, to);
    EXPECT_EQ(s.tickets, 1234);
    // Prices run from 100 to 1333: 123400 for the fixed part plus 760761 for the sum of 0 to 1233,
    // together 884161.
    EXPECT_EQ(s.revenue, Money(1234 * 100 + 1233 * 1234 / 2));
    // Two payments of 1 for each of the 1234 tickets.
    EXPECT_EQ(s.paymentsTotal(), Money(2468));
    EXPECT_EQ(s.channel(SalesChannel::dineIn).tickets, 1234);
}

TEST_F(SalesSummaryLoaderTest, RowsStampedBeforeTheRangeCountWhenTheyArrivedAfterTheMarks)
{
    const QString cardId = method(QStringLiteral("CARD"));
    const QString counted = closedTicket(from - 500, {1000});
    payment(counted, cardId, 1000, from - 500);
    // Must be read after the first payment and before the late rows. That payment is the last
    // write so far, so its stamp marks everything up to this point as already received; the mark
    // is kept under the device that wrote it.
    const QString hlc = value(QStringLiteral("SELECT MAX(hlc) FROM payments")).toText();
    const ReceivedMarks marks{{clockNode(hlc), hlc}};
    // Stamped before the range too, but written after the marks were taken.
    const QString late = closedTicket(from - 400, {2500});
    payment(late, cardId, 2500, from - 400);

    // Without marks only the closing time decides, and both tickets closed before `from`.
    EXPECT_EQ(load(from, to).tickets, 0);
    const SalesSummary s = load(from, to, marks);
    EXPECT_EQ(s.tickets, 1);
    EXPECT_EQ(s.revenue, Money(2500));
    // The late figures repeat the share of the totals that comes from before the range, here one
    // ticket and its payment, both 2500.
    EXPECT_EQ(s.late, (LateFigures{1, Money(2500), Money(2500), Money::zero}));
    // A device the marks do not know at all: everything it stamped before is new.
    EXPECT_EQ(load(from, to, ReceivedMarks{{QStringLiteral("other"), hlc}}).tickets, 2);
}

TEST(SalesChannelTest, TheChannelFollowsTheTypeThenTheDeliveryDetails)
{
    struct Case
    {
        const char* type;
        std::optional<QString> address;
        std::optional<QString> phone;
        SalesChannel channel;
    };
    // Online and dine-in types win even when delivery details are filled in, and a delivery type
    // needs none. Only takeaway looks at the details: a phone alone makes it a delivery, while
    // blank or empty texts count as absent.
    const QList<Case> cases{
        {"ONLINE", QStringLiteral("x"), std::nullopt, SalesChannel::online},
        {"DINE_IN", QStringLiteral("Kadıköy"), QStringLiteral("0532"), SalesChannel::dineIn},
        {"DELIVERY", std::nullopt, std::nullopt, SalesChannel::delivery},
        {"TAKEAWAY", std::nullopt, QStringLiteral("0532"), SalesChannel::delivery},
        {"TAKEAWAY", QStringLiteral("   "), QStringLiteral(""), SalesChannel::takeaway},
        {"TAKEAWAY", std::nullopt, std::nullopt, SalesChannel::takeaway},
    };
    for (const Case& c : cases) {
        Ticket ticket;
        ticket.type = QString::fromLatin1(c.type);
        ticket.deliveryAddress = c.address;
        ticket.deliveryPhone = c.phone;
        EXPECT_EQ(salesChannelOf(ticket), c.channel) << c.type;
    }
}

TEST_F(SalesSummaryLoaderTest, AProductIsNamedByTheFirstLineThatCountsItAndTicketsWithoutLinesCount)
{
    const QString first = ok(m_service->openTicket(TicketType::takeaway, userId));
    // Voided in full further down, so although this line comes first, its name must not become the
    // product's name.
    const QString voided = ok(m_service->addExternalItem(first, kebab.id, QStringLiteral("Eski Adana"),
                                                         Quantity(1000), Money(900), userId));
    ok(m_service->addExternalItem(first, kebab.id, QStringLiteral("Adana"), Quantity(1000), Money(1000),
                                  userId));
    ok(m_service->sendToKitchen(first, userId));
    ok(m_service->correctItem(voided, TicketItemKind::voided, Quantity(1000), QStringLiteral("x"), userId,
                              false));
    write(m_database->tickets(),
          {{QStringLiteral("status"), QStringLiteral("CLOSED")}, {QStringLiteral("closed_at"), from + 1}},
          first);
    // Tickets without lines stand between two filled ones and again at the end, so pairing tickets
    // with their lines must step over a gap and also finish the tickets left once the lines run
    // out.
    closedTicket(from + 2, {});
    const QString last = ok(m_service->openTicket(TicketType::takeaway, userId));
    ok(m_service->addExternalItem(last, kebab.id, QStringLiteral("Yeni Adana"), Quantity(1000), Money(1000),
                                  userId));
    write(m_database->tickets(),
          {{QStringLiteral("status"), QStringLiteral("CLOSED")}, {QStringLiteral("closed_at"), from + 3}},
          last);
    closedTicket(from + 4, {});

    const SalesSummary s = load(from, to);
    EXPECT_EQ(s.tickets, 4);
    EXPECT_EQ(s.revenue, Money(2000));
    ASSERT_EQ(s.products.size(), 1);
    // The voided line is left out and the two others merge under the name of the earlier one: 1000
    // + 1000 for both quantity and amount.
    EXPECT_EQ(s.products[0], (ItemSales{"Adana", Quantity(2000), Money(2000)}));
}

// A day of a long-running register: its reads by time go through the indexes made for them, not
// through every payment, collection and ticket ever written.
TEST_F(SalesSummaryLoaderTest, ADaysReadsByTimeGoThroughTheirIndexes)
{
    // Takes the statements from summaryRangeReads() instead of copying their text, so a change to
    // a query is checked against its index here.
    const SummaryRangeReads reads = summaryRangeReads(SummaryRange{from, to, std::nullopt});
    const SqlParams range = rangeParams(SummaryRange{from, to, std::nullopt});
    const struct
    {
        QString sql;
        SqlParams params;
        QString table;
        QString index;
    } cases[] = {
        {reads.payments, range, QStringLiteral("payments"), QStringLiteral("idx_payments_created")},
        {reads.collections, range, QStringLiteral("account_transactions"),
         QStringLiteral("idx_account_txn_type_created")},
        {reads.closedTickets,
         {from, to},
         QStringLiteral("tickets"),
         QStringLiteral("idx_tickets_status_closed")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.table.toStdString());
        const QString plan = awaitTask(m_database->run([&each](Connection& c) {
            QStringList steps;
            // SQLite returns id, parent, an unused column and the detail text for each plan step,
            // so column 3 holds the wording tested below.
            for (const ResultRow& row :
                 c.query(QStringLiteral("EXPLAIN QUERY PLAN ") + each.sql, each.params))
                steps.append(row.at(3).toText());
            return steps.join(QLatin1Char('\n'));
        }));
        // The index name is part of the expected text, so a search through some other index fails
        // too.
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH ") + each.table + QStringLiteral(" USING INDEX ") +
                                  each.index))
            << plan.toStdString();
        // Needed besides the check above, because a plan could search the table in one step and
        // still scan it in another.
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN ") + each.table)) << plan.toStdString();
    }
}
