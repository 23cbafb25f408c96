/*
 * Exercises the operations that shift content between tickets: moving lines to another table,
 * moving a whole ticket to a free table and merging two tickets. The tests fill tickets through
 * the service, write some rows directly to the database, then read snapshots and event payloads to
 * see where lines, corrections, discounts and payments ended up. Where a refusal must write
 * nothing, the outbox count is compared before and after. The last test runs a long random mix and
 * keeps its own record of quantities and payments to hold against the stored ones.
 */
#include "PosFixture.h"
#include "pos/TicketService.h"

#include <QRandomGenerator>

namespace {

class TicketServiceMovesTest : public PosFixture
{
protected:
    // Writes the payment row past the service, so the paid total stored on the ticket waits for a
    // later service call to refresh it. The returned id is what allocations refer to.
    QString pay(const QString& ticketId, qint64 amount)
    {
        return write(m_database->payments(), {{QStringLiteral("ticket_id"), ticketId},
                                              {QStringLiteral("method_id"), QStringLiteral("cash")},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("user_id"), QStringLiteral("user-1")}});
    }
    // Events can share one created_at, so the id decides which is newest. The raw JSON text is
    // returned, which makes comparisons depend on key order and spacing.
    QString lastEventPayload(const QString& ticketId, const QString& type)
    {
        return value(QStringLiteral("SELECT payload_json FROM ticket_events WHERE ticket_id = ? AND type = ? "
                                    "ORDER BY created_at DESC, id DESC LIMIT 1"),
                     {ticketId, type})
            .toText();
    }
};

} // namespace

TEST_F(TicketServiceMovesTest, MovingPartOfALineSplitsItAndWholeLinesTakeTheirCorrections)
{
    const QString source = openTable(table1);
    const ModifierChoice cheese = modifier(QStringLiteral("Kaşar"), 500);
    const QString split = ok(m_service->addCartItem(std::nullopt, kebab, source, userId,
                                                    QStringLiteral("acılı"), Quantity(3000), {cheese}));
    const QString whole = add(source, ayran, 3000);
    const QString stays = add(source, kebab, 1000);
    ok(m_service->sendToKitchen(source, userId));
    // The void leaves the stored quantity of the line alone, which is why the snapshot below shows
    // 3000 stored but 2000 effective.
    ok(m_service->correctItem(whole, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));

    // 2 of 3, 5 asked of the 2 left (all of it), and entries that count nothing.
    const QString target = ok(m_service->moveItems({{split, Quantity(2000)},
                                                    {whole, Quantity(5000)},
                                                    {QStringLiteral("nope"), Quantity(1000)},
                                                    {stays, Quantity(0)}},
                                                   source, table2, userId));
    const TicketSnapshot from = snapshot(source);
    const TicketSnapshot to = snapshot(target);
    EXPECT_EQ(to.ticket.tableId, table2);
    EXPECT_EQ(to.ticket.type, QStringLiteral("DINE_IN"));
    EXPECT_EQ(to.ticket.guestCount, 1);
    EXPECT_EQ(from.item(split)->quantity, 1000);
    ASSERT_EQ(to.items.size(), 3); // the whole line, its void and the copy
    EXPECT_EQ(to.item(whole)->quantity, 3000);
    EXPECT_EQ(to.effectiveQuantity(*to.item(whole)), Quantity(2000));
    // A partly moved line stays behind under its own id, and a new row, last in the list, carries
    // the moved units. It has to keep the kitchen status and sent time, or units already sent
    // would look new on the target ticket.
    const TicketItem& copy = to.items.last();
    EXPECT_EQ(copy.quantity, 2000);
    EXPECT_EQ(copy.note, QStringLiteral("acılı"));
    EXPECT_EQ(copy.kitchenStatus, QStringLiteral("SENT"));
    EXPECT_EQ(copy.sentAt, from.item(split)->sentAt);
    EXPECT_EQ(to.modifiersByItem.value(copy.id).value(0).nameSnapshot, QStringLiteral("Kaşar"));
    // Both tickets are priced again after the move: two kebabs with cheese and two ayran here, one
    // kebab with cheese and one without on the source.
    EXPECT_EQ(to.ticket.subtotal, 2 * 25500 + 2 * 3000);
    EXPECT_EQ(from.ticket.subtotal, 25500 + 25000);
    EXPECT_EQ(from.ticket.status, QStringLiteral("OPEN"));
    // The count is 2 although three rows arrived: the void travels with its line and is not
    // counted, nor are the unknown and the zero entry.
    EXPECT_EQ(lastEventPayload(source, QStringLiteral("ITEMS_MOVED_OUT")),
              QStringLiteral(R"({"count":2,"to":"M-02"})"));
    EXPECT_EQ(lastEventPayload(target, QStringLiteral("ITEMS_MOVED_IN")),
              QStringLiteral(R"({"count":2,"from":"M-01","ticketNo":"%1"})").arg(to.ticket.ticketNo));

    // Everything else goes to the same (oldest active) ticket; the emptied source is cancelled.
    EXPECT_EQ(
        ok(m_service->moveItems({{split, Quantity(1000)}, {stays, Quantity(1000)}}, source, table2, userId)),
        target);
    EXPECT_EQ(snapshot(source).ticket.status, QStringLiteral("CANCELLED"));
    // The three kebabs with cheese are on one ticket again, now as two rows: the copy with two
    // units and the original with one.
    EXPECT_EQ(snapshot(target).ticket.subtotal, 3 * 25500 + 25000 + 2 * 3000);
}

TEST_F(TicketServiceMovesTest, MovesRefuseWhatCannotMove)
{
    const QString paid = openTable(table1);
    const QString line = add(paid, kebab);
    // A payment of 100 against a kebab of 25000 is already enough to block moving lines away.
    pay(paid, 100);
    const QString open = openTable(table2);
    const QString other = add(open, kebab);
    // Taken after the setup, so the comparison at the end shows that none of the refused calls
    // added an outbox entry.
    const qint64 outbox = outboxCount();
    EXPECT_EQ(refusal(m_service->moveItems({{line, Quantity(1000)}}, paid, table3, userId)),
              QStringLiteral("TICKET_HAS_PAYMENTS"));
    EXPECT_EQ(refusal(m_service->moveItems({{other, Quantity(1000)}}, open, table2, userId)),
              QStringLiteral("SAME_TABLE"));
    EXPECT_EQ(refusal(m_service->moveItems({{other, Quantity(1000)}}, open, QStringLiteral("nope"), userId)),
              QStringLiteral("TABLE_NOT_FOUND"));
    // A line listed twice is refused, not added up; the two entries together would ask for 2000 of
    // a line that holds 1000.
    EXPECT_EQ(refusal(m_service->moveItems({{other, Quantity(1000)}, {other, Quantity(1000)}}, open, table3,
                                           userId)),
              QStringLiteral("INVALID_SELECTION"));
    // Nothing that qualifies opens no ticket on the target table.
    EXPECT_EQ(refusal(m_service->moveItems({{other, Quantity(0)}}, open, table3, userId)),
              QStringLiteral("NOTHING_TO_MOVE"));
    EXPECT_EQ(refusal(m_service->moveTable(open, table2, userId)), QStringLiteral("SAME_TABLE"));
    EXPECT_EQ(refusal(m_service->moveTable(QStringLiteral("nope"), table3, userId)),
              QStringLiteral("TICKET_NOT_FOUND"));
    EXPECT_EQ(refusal(m_service->mergeTickets(open, QStringLiteral("nope"), userId)),
              QStringLiteral("TICKET_NOT_FOUND"));
    EXPECT_EQ(outboxCount(), outbox);
    // table3 was the target of refused moves, so a ticket opened before the checks were done would
    // show up here.
    EXPECT_FALSE(awaitTask(m_service->activeTicketForTable(table3)).has_value());
}

TEST_F(TicketServiceMovesTest, MergingCarriesLinesLineDiscountsAndPayments)
{
    const QString source = openTable(table1, 2);
    const QString target = openTable(table2, 3);
    const QString a = add(source, kebab);
    ok(m_service->sendToKitchen(source, userId));
    // Gives away half the kebab, so the line adds 12500 to the merged subtotal and brings a gift
    // row along.
    ok(m_service->correctItem(a, TicketItemKind::gift, Quantity(500), std::nullopt, userId));
    add(source, ayran, 2000);
    add(target, kebab, 2000);
    ok(m_service->setDiscount(source, Money(1000), std::nullopt, userId));
    // The last argument is in basis points, so the target has 10 % off.
    ok(m_service->setDiscount(target, std::nullopt, std::nullopt, userId, 1000));
    // A discount tied to a line must follow that line to the target, unlike the source's
    // ticket-level one. It does not lower the price: 10 % of 68500 is 6850, with nothing more for
    // its 50.
    const QString lineDiscount =
        write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), source},
                                              {QStringLiteral("ticket_item_id"), a},
                                              {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                              {QStringLiteral("value"), 50}});
    const QString payment = pay(source, 5000);
    // Ties half a kebab to the payment. The paid quantity can be found under the same line id on
    // the target only if line and payment move without being recreated.
    write(m_database->paymentItemAllocations(), {{QStringLiteral("payment_id"), payment},
                                                 {QStringLiteral("ticket_item_id"), a},
                                                 {QStringLiteral("quantity"), 500},
                                                 {QStringLiteral("amount"), 5000}});
    // A ticket whose bill has been requested can still be merged, and the target stays open.
    setStatus(source, QStringLiteral("BILL_REQUESTED"));

    EXPECT_TRUE(ok(m_service->mergeTickets(source, target, userId)));
    const TicketSnapshot merged = snapshot(source);
    const TicketSnapshot into = snapshot(target);
    EXPECT_EQ(merged.ticket.status, QStringLiteral("MERGED"));
    EXPECT_EQ(merged.ticket.mergedIntoTicketId, target);
    EXPECT_EQ(merged.ticket.closedAt, m_clock->nowMs());
    EXPECT_TRUE(merged.items.isEmpty());
    EXPECT_TRUE(merged.payments.isEmpty());
    EXPECT_TRUE(merged.discounts.isEmpty()); // its ticket-level discount is gone
    EXPECT_EQ(into.ticket.status, QStringLiteral("OPEN"));
    EXPECT_EQ(into.ticket.guestCount, 5);
    // The source's kebab, its gift and the ayran, plus the target's own kebab.
    EXPECT_EQ(into.items.size(), 4);
    ASSERT_EQ(into.payments.size(), 1);
    EXPECT_EQ(into.paidQuantityByItem.value(a), Quantity(500));
    EXPECT_EQ(into.discounts.size(), 2); // its own percentage and the carried line discount
    EXPECT_TRUE(std::any_of(into.discounts.begin(), into.discounts.end(),
                            [&](const TicketDiscount& d) { return d.id == lineDiscount; }));
    // 2 kebabs + half a kebab + 2 ayran, 10 % off; 50.00 paid.
    EXPECT_EQ(into.ticket.subtotal, 50000 + 12500 + 6000);
    EXPECT_EQ(into.ticket.discountTotal, 6850);
    EXPECT_EQ(into.ticket.paidTotal, 5000);
    EXPECT_EQ(merged.ticket.subtotal, 0);
    EXPECT_EQ(lastEventPayload(source, QStringLiteral("MERGED_INTO")),
              QStringLiteral(R"({"ticketNo":"%1"})").arg(into.ticket.ticketNo));
    EXPECT_EQ(lastEventPayload(target, QStringLiteral("MERGED_FROM")),
              QStringLiteral(R"({"ticketNo":"%1","table":"M-01"})").arg(merged.ticket.ticketNo));

    // Merging into itself or with a finished ticket is refused without writing.
    const qint64 outbox = outboxCount();
    // These calls succeed with the value false, unlike an unknown ticket, which is refused with
    // TICKET_NOT_FOUND. They cover merging into itself, a source already merged and a target
    // already merged.
    EXPECT_FALSE(ok(m_service->mergeTickets(target, target, userId)));
    EXPECT_FALSE(ok(m_service->mergeTickets(source, target, userId)));
    EXPECT_FALSE(ok(m_service->mergeTickets(target, source, userId)));
    EXPECT_EQ(outboxCount(), outbox);
}

TEST_F(TicketServiceMovesTest, MovingATicketToAFreeTable)
{
    const QString takeaway = openTakeaway();
    // A takeaway has no table, hence the null in the event, and being given one turns it into
    // DINE_IN.
    EXPECT_TRUE(ok(m_service->moveTable(takeaway, table1, userId)));
    const Ticket moved = snapshot(takeaway).ticket;
    EXPECT_EQ(moved.tableId, table1);
    EXPECT_EQ(moved.type, QStringLiteral("DINE_IN"));
    EXPECT_EQ(lastEventPayload(takeaway, QStringLiteral("TABLE_MOVED")),
              QStringLiteral(R"({"from":null,"to":"M-01"})"));

    openTable(table2);
    // An occupied table, like the closed ticket below, gives the value false, whereas moving a
    // ticket to the table it already has is refused with an error code.
    EXPECT_FALSE(ok(m_service->moveTable(takeaway, table2, userId))); // occupied
    setStatus(takeaway, QStringLiteral("CLOSED"));
    EXPECT_FALSE(ok(m_service->moveTable(takeaway, table3, userId)));
    EXPECT_EQ(snapshot(takeaway).ticket.tableId, table1);
}

// Random moves, merges and table moves over a busy floor: every line's quantity and every payment
// stays on exactly one ticket, merged tickets keep nothing, and the stored figures stay priced.
TEST_F(TicketServiceMovesTest, RandomMovesAndMergesKeepEveryLineAndPaymentOnce)
{
    QRandomGenerator random(1712);
    // Eight tables in all, so moves can meet both free and occupied ones.
    QStringList tables{table1, table2, table3};
    for (int i = 4; i <= 8; ++i)
        tables.append(table(QStringLiteral("M-0%1").arg(i)));
    const QList<Product> menu{kebab, ayran, product(QStringLiteral("Künefe"), 9000)};
    // Kept by product and not by line, because splitting a line creates a row with a new id while
    // the product's sum stays the same.
    QHash<QString, qint64> expected; // effective quantity by product over every ticket
    QHash<QString, qint64> payments; // id -> amount
    const auto seat = [&](const QString& tableId) {
        const QString ticket = openTable(tableId);
        for (int l = int(random.bounded(1, 5)); l > 0; --l) {
            const Product& item = menu[random.bounded(0, 3)];
            const qint64 milli = random.bounded(1, 5) * 1000;
            const QString line = add(ticket, item, milli);
            expected[item.id] += milli;
            if (random.bounded(0, 3) == 0) {
                ok(m_service->sendToKitchen(ticket, userId));
                // Lines hold at least 1000, so a void of 500 never uses one up.
                ok(m_service->correctItem(line, TicketItemKind::voided, Quantity(500), std::nullopt, userId));
                expected[item.id] -= 500;
            }
        }
        // The cheapest ticket possible is one ayran less half, worth 1500, so the cap of one below
        // the total still leaves a positive payment.
        if (random.bounded(0, 4) == 0) {
            // Part of what the ticket is worth: a ticket is never paid above its total.
            const qint64 amount = std::min<qint64>(random.bounded(100, 5000),
                                                   snapshot(ticket).totals.total().amountMinor() - 1);
            payments.insert(pay(ticket, amount), amount);
            ok(m_service->setDiscount(ticket, std::nullopt, std::nullopt, userId)); // store the paid total
        }
    };
    // Adds up tickets of every status, so a line that got lost, or was left on two tickets, shows
    // as a difference from expected.
    const auto quantities = [&] {
        QHash<QString, qint64> byProduct;
        for (const ResultRow& row : query(QStringLiteral("SELECT id FROM tickets"))) {
            const TicketSnapshot s = snapshot(row.at(0).toText());
            for (const TicketItem& line : s.normalItems())
                byProduct[line.productId] += s.effectiveQuantity(line).milli();
        }
        return byProduct;
    };

    QHash<QString, int> done;
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        const auto active = query(QStringLiteral("SELECT id, table_id FROM tickets WHERE status IN ('OPEN', "
                                                 "'BILL_REQUESTED') ORDER BY opened_at, id"));
        // Merging and emptying use up active tickets, so new ones are seated. At most three active
        // tickets on eight tables leave a free one, so the draw below has something to pick. A
        // seating step skips the checks, and the next step of another kind makes up for it.
        if (active.size() < 4) {
            const auto free =
                query(QStringLiteral("SELECT id FROM dining_tables d WHERE NOT EXISTS (SELECT 1 FROM "
                                     "tickets t WHERE t.table_id = d.id AND t.status IN ('OPEN', "
                                     "'BILL_REQUESTED'))"));
            seat(free[random.bounded(0, int(free.size()))].at(0).toText());
            continue;
        }
        const QString ticket = active[random.bounded(0, int(active.size()))].at(0).toText();
        const QString otherTable = tables[random.bounded(0, int(tables.size()))];
        // Four of the six values move lines, one merges and one moves the ticket to another table.
        const int kind = int(random.bounded(0, 6));
        bool changed = false;
        if (kind < 4) {
            ItemQuantities chosen;
            for (const TicketItem& line : snapshot(ticket).normalItems()) {
                // Takes about half the lines with 0 to 2500 in steps of 500, so empty, partial and
                // excessive requests can all occur.
                if (random.bounded(0, 2) == 0)
                    chosen.append({line.id, Quantity(random.bounded(0, 6) * 500)});
            }
            // Refusals are normal here, for instance for a paid ticket or the same table, so they
            // are not counted and do not fail the test.
            changed = awaitTask(m_service->moveItems(chosen, ticket, otherTable, userId)).ok();
            done[QStringLiteral("move")] += changed;
        } else if (kind == 4) {
            const QString into = active[random.bounded(0, int(active.size()))].at(0).toText();
            // Both ids come from the active list, so a value is expected; drawing the same ticket
            // twice gives false and is not counted.
            changed = awaitTask(m_service->mergeTickets(ticket, into, userId)).value();
            done[QStringLiteral("merge")] += changed;
        } else {
            changed = awaitTask(m_service->moveTable(ticket, otherTable, userId)).ok();
            done[QStringLiteral("table")] += changed;
        }

        EXPECT_EQ(quantities(), expected);
        const auto stored =
            query(QStringLiteral("SELECT p.id, p.amount, t.status FROM payments p JOIN "
                                 "tickets t ON t.id = p.ticket_id WHERE p.deleted_at IS NULL"));
        // With equal sizes, matching each stored id and amount below shows that no payment was
        // lost, doubled or altered.
        ASSERT_EQ(stored.size(), payments.size());
        for (const ResultRow& row : stored) {
            EXPECT_EQ(payments.value(row.at(0).toText()), row.at(1).toInteger());
            EXPECT_NE(row.at(2).toText(), QStringLiteral("MERGED"));
        }
        // The quantity check cannot show a line left behind on a merged ticket, since it sums over
        // every status.
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM ticket_items i JOIN tickets t ON t.id = i.ticket_id "
                                 "WHERE t.status = 'MERGED' AND i.deleted_at IS NULL"))
                .toInteger(),
            0);
        for (const ResultRow& row : query(QStringLiteral("SELECT id FROM tickets"))) {
            const TicketSnapshot s = snapshot(row.at(0).toText());
            // Compares the stored columns with figures priced from the current rows, on finished
            // tickets too, so a move that updates only one side fails.
            EXPECT_EQ(s.ticket.subtotal, s.totals.subtotal.amountMinor());
            EXPECT_EQ(s.ticket.paidTotal, s.paidTotal().amountMinor());
        }
    }
    // The walk really moved and merged.
    EXPECT_GE(done.value(QStringLiteral("move")), 10);
    EXPECT_GE(done.value(QStringLiteral("merge")), 5);
}
