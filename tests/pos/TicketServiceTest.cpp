/*
 * Drives tickets through opening, adding lines, sending to the kitchen, corrections, discounts,
 * billing and cancelling, and watches them live. Most tests open a ticket, call the service, then
 * read a fresh snapshot and compare it with the rows left in events, audit logs and kitchen print
 * jobs. Quantities are in thousandths and money in minor units, so 1500 is one and a half portions
 * and 25000 is 250.00. Where a call must write nothing, the outbox count is taken before and after
 * it. Kitchen jobs pile up, so several tests clear them just before the step they examine.
 */
#include "pos/TicketService.h"

#include "PosFixture.h"
#include "core/errors/FormatError.h"
#include "core/errors/InvalidArgument.h"
#include "pos/TicketLimits.h"

namespace {

// Adds nothing to PosFixture; it only gives these tests a suite name of their own, with helpers
// and seeded products coming from the base.
class TicketServiceTest : public PosFixture
{
};

} // namespace

TEST_F(TicketServiceTest, OpensNumberedTicketsAndSeatsDueReservations)
{
    // Every reservation time below is relative to this reading. The clock stands still until a
    // test advances it, which is why the ticket's opening time can be compared for equality.
    const qint64 seven = m_clock->nowMs();
    const auto reserve = [&](const QString& tableId, qint64 startsAt, const QString& status) {
        return write(m_database->reservations(), {{QStringLiteral("table_id"), tableId},
                                                  {QStringLiteral("customer_name"), QStringLiteral("Ayşe")},
                                                  {QStringLiteral("starts_at"), startsAt},
                                                  {QStringLiteral("status"), status}});
    };
    // The seating window runs from 30 minutes before the opening (1,800,000 ms) to 60 minutes
    // after it (3,600,000 ms), with both ends included. The first two reservations sit exactly on
    // the ends and the next two lie one millisecond outside.
    const QString earliest = reserve(table1, seven - 1'800'000, QStringLiteral("BOOKED"));
    const QString latest = reserve(table1, seven + 3'600'000, QStringLiteral("BOOKED"));
    const QString tooEarly = reserve(table1, seven - 1'800'001, QStringLiteral("BOOKED"));
    const QString tooLate = reserve(table1, seven + 3'600'001, QStringLiteral("BOOKED"));
    // These two start right at the opening time, so only the other table and the status other than
    // BOOKED can keep them from being seated.
    const QString otherTable = reserve(table2, seven, QStringLiteral("BOOKED"));
    const QString noShow = reserve(table1, seven, QStringLiteral("NO_SHOW"));

    const QString first = openTable(table1, 3);
    const QString second = openTakeaway();

    // Dine-in and takeaway tickets draw on one running number, so the second ticket continues the
    // count of the first.
    EXPECT_EQ(snapshot(first).ticket.ticketNo, QStringLiteral("K1-000001"));
    EXPECT_EQ(snapshot(second).ticket.ticketNo, QStringLiteral("K1-000002"));
    const Ticket opened = snapshot(first).ticket;
    EXPECT_EQ(opened.status, QStringLiteral("OPEN"));
    EXPECT_EQ(opened.type, QStringLiteral("DINE_IN"));
    EXPECT_EQ(opened.guestCount, 3);
    EXPECT_EQ(opened.openedAt, seven);
    EXPECT_EQ(opened.waiterId, userId);
    // The opening is the first event. Calling value(0) on an empty list yields a default row, so a
    // missing event fails the comparison instead of reading out of range.
    EXPECT_EQ(events(first).value(0).value(u"payload_json").toText(),
              QStringLiteral(R"({"table":"M-01","guests":3})"));
    // A ticket without a table still writes the key, with null as its value, and counts one guest.
    EXPECT_EQ(events(second).value(0).value(u"payload_json").toText(),
              QStringLiteral(R"({"table":null,"guests":1})"));

    const auto status = [&](const QString& id) {
        return value(QStringLiteral("SELECT status FROM reservations WHERE id = ?"), {id}).toText();
    };
    EXPECT_EQ(status(earliest), QStringLiteral("SEATED"));
    EXPECT_EQ(status(latest), QStringLiteral("SEATED"));
    EXPECT_EQ(status(tooEarly), QStringLiteral("BOOKED"));
    EXPECT_EQ(status(tooLate), QStringLiteral("BOOKED"));
    EXPECT_EQ(status(otherTable), QStringLiteral("BOOKED"));
    EXPECT_EQ(status(noShow), QStringLiteral("NO_SHOW"));
}

TEST_F(TicketServiceTest, AddingTheSameProductRaisesOneUnsentLine)
{
    const QString ticket = openTable(table1);
    const QString line = add(ticket, kebab, 1000);
    // A merge returns the id of the line it raised, so equal ids mean that no second line was
    // made.
    EXPECT_EQ(add(ticket, kebab, 2000), line);
    const ModifierChoice extraCheese = modifier(QStringLiteral("Kaşar"), 500);
    // A note sets the line apart: the same product with a note gets a line of its own, and the
    // note is stored trimmed.
    const QString withNote =
        ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId, QStringLiteral(" acılı ")));
    const QString withModifier = ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId, std::nullopt,
                                                           Quantity(1000), {extraCheese}));
    // The portion costs zero although the product costs 25000, which shows that a portion's own
    // price is used even when it is zero.
    const ProductPortion half = portion(kebab, QStringLiteral("Yarım"), 0);
    const QString halfLine = ok(m_service->addCartItem(half, kebab, ticket, userId));
    // A line with modifiers never takes more; nor does a sent one.
    EXPECT_NE(ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId, std::nullopt, Quantity(1000),
                                        {extraCheese})),
              withModifier);
    // The plain line still takes more after other lines of the same product have come between:
    // 1000 + 2000 + 500 makes the 3500 checked below.
    EXPECT_EQ(add(ticket, kebab, 500), line);

    const TicketSnapshot loaded = snapshot(ticket);
    // The five lines are the plain one, the one with a note, two with cheese that did not merge,
    // and the half portion.
    ASSERT_EQ(loaded.items.size(), 5);
    EXPECT_EQ(loaded.items[0].quantity, 3500);
    EXPECT_EQ(loaded.items[0].kdvRateBp, 800); // the category's rate
    EXPECT_EQ(loaded.item(withNote)->note, QStringLiteral("acılı"));
    EXPECT_EQ(loaded.item(halfLine)->unitPrice, 0); // a free portion stays free
    EXPECT_EQ(loaded.item(halfLine)->portionNameSnapshot, QStringLiteral("Yarım"));
    EXPECT_EQ(loaded.modifiersByItem.value(withModifier).value(0).nameSnapshot, QStringLiteral("Kaşar"));
    // 3.5 + 1 + (1 + 0.5 cheese) x 2 portions of 250.00, and a free half.
    EXPECT_EQ(loaded.totals.subtotal, Money(87500 + 25000 + 2 * 25500));
    // The ticket row stores its own copy of the totals, which must agree with those worked out
    // from the lines.
    EXPECT_EQ(loaded.ticket.subtotal, loaded.totals.subtotal.amountMinor());
    EXPECT_EQ(loaded.ticket.total, loaded.totals.total().amountMinor());

    ok(m_service->sendToKitchen(ticket, userId));
    // Sending freezes the plain line, so the same product now starts a new one.
    EXPECT_NE(add(ticket, kebab), line);
}

TEST_F(TicketServiceTest, BadInputIsRefusedAndWritesNothing)
{
    // The ticket holds one unsent kebab worth 25000. The merge and discount cases below measure
    // their limits against it.
    const QString ticket = openTable(table1);
    const QString line = add(ticket, kebab);
    // The Product value in hand stays intact when its row is soft-deleted, so the refusal has to
    // come from what the service reads, not from the argument.
    Product deleted = product(QStringLiteral("Eski"), 100);
    awaitTask(m_writer->softDeleteRow(m_database->products(), deleted.id));
    Product unknown = kebab;
    unknown.id = QStringLiteral("no-such-product");
    // A real portion, but of ayran; passed together with kebab it must count as not found.
    const ProductPortion othersPortion = portion(ayran, QStringLiteral("Büyük"), 4000);
    // The modifier takes 30000 off a kebab of 25000, which would leave the line at -5000.
    const ModifierChoice discount = modifier(QStringLiteral("Sossuz"), -30000);
    const ModifierChoice ghost{QStringLiteral("no-such-modifier"), QStringLiteral("?"), 0};
    // A ticket of another branch, as a peer might have sent it.
    const QString foreign =
        write(m_database->tickets(), {{QStringLiteral("ticket_no"), QStringLiteral("X-000001")},
                                      {QStringLiteral("type"), QStringLiteral("TAKEAWAY")},
                                      {QStringLiteral("status"), QStringLiteral("OPEN")},
                                      {QStringLiteral("opened_at"), 1}});
    // The row is moved to another branch after the insert. It is an open ticket in all other
    // respects, so the branch alone is why it is refused, under the same code as an id that does
    // not exist.
    awaitTask(m_database->execute(QStringLiteral("UPDATE tickets SET branch_id = 'other' WHERE id = ?"),
                                  {foreign}));

    // Eight million characters, built once and shared by the cases that need a text far over its
    // bound.
    const std::optional<QString> huge = QString(8 * 1024 * 1024, u'x');

    // The call is wrapped in a function so that it runs inside the loop, after the baseline is
    // taken and under the trace that names the case. The lambdas capture locals by reference, so
    // those must outlive the loop.
    struct Case
    {
        const char* name;
        std::function<QString()> run;
        const char* code;
    };
    // Fills in the user and leaves the note out, so a case shows only the argument it gets wrong.
    const auto addCart = [&](std::optional<ProductPortion> portion, Product item, QString ticketId,
                             qint64 milli, QList<ModifierChoice> modifiers = {}) {
        return refusal(m_service->addCartItem(portion, item, ticketId, userId, std::nullopt, Quantity(milli),
                                              modifiers));
    };
    // Values sit close to their limits where there is one. The largest quantity is 10,000,000, so
    // 10,000,001 fails by itself, while 10,000,000 fails only because the existing line already
    // holds 1000. In the same way a discount of 25001 is one minor unit more than the ticket is
    // worth.
    const Case cases[] = {
        {"zero quantity", [&] { return addCart(std::nullopt, kebab, ticket, 0); }, "INVALID_QUANTITY"},
        {"negative quantity", [&] { return addCart(std::nullopt, kebab, ticket, -1000); },
         "INVALID_QUANTITY"},
        {"too large a quantity", [&] { return addCart(std::nullopt, kebab, ticket, 10'000'001); },
         "INVALID_QUANTITY"},
        {"a merge beyond the largest quantity",
         [&] { return addCart(std::nullopt, kebab, ticket, 10'000'000); }, "INVALID_QUANTITY"},
        {"unknown product", [&] { return addCart(std::nullopt, unknown, ticket, 1000); },
         "PRODUCT_NOT_FOUND"},
        {"deleted product", [&] { return addCart(std::nullopt, deleted, ticket, 1000); },
         "PRODUCT_NOT_FOUND"},
        {"another product's portion", [&] { return addCart(othersPortion, kebab, ticket, 1000); },
         "PORTION_NOT_FOUND"},
        {"unknown modifier", [&] { return addCart(std::nullopt, kebab, ticket, 1000, {ghost}); },
         "MODIFIER_NOT_FOUND"},
        {"a line worth less than nothing",
         [&] { return addCart(std::nullopt, kebab, ticket, 1000, {discount}); }, "INVALID_PRICE"},
        {"unknown ticket", [&] { return addCart(std::nullopt, kebab, QStringLiteral("nope"), 1000); },
         "TICKET_NOT_FOUND"},
        {"another branch's ticket", [&] { return addCart(std::nullopt, kebab, foreign, 1000); },
         "TICKET_NOT_FOUND"},
        {"negative external price",
         [&] {
             return refusal(m_service->addExternalItem(ticket, kebab.id, QStringLiteral("X"), Quantity(1000),
                                                       Money(-1), userId));
         },
         "INVALID_PRICE"},
        {"external VAT rate above 100 %",
         [&] {
             // Rates are in basis points, so 10001 stands for 100.01 %, the first value past the
             // limit.
             return refusal(m_service->addExternalItem(ticket, kebab.id, QStringLiteral("X"), Quantity(1000),
                                                       Money(100), userId, 10001));
         },
         "INVALID_VAT_RATE"},
        {"negative quantity change",
         [&] { return refusal(m_service->changeItemQuantity(line, Quantity(-1000))); }, "INVALID_QUANTITY"},
        {"change of an unknown line",
         [&] { return refusal(m_service->changeItemQuantity(QStringLiteral("nope"), Quantity(1000))); },
         "ITEM_NOT_FOUND"},
        {"discount below zero",
         [&] { return refusal(m_service->setDiscount(ticket, Money(-1), std::nullopt, userId)); },
         "INVALID_DISCOUNT"},
        {"discount above the total",
         [&] { return refusal(m_service->setDiscount(ticket, Money(25001), std::nullopt, userId)); },
         "INVALID_DISCOUNT"},
        {"percentage above 100",
         [&] { return refusal(m_service->setDiscount(ticket, std::nullopt, std::nullopt, userId, 10001)); },
         "INVALID_DISCOUNT"},
        {"guest count of zero",
         [&] { return refusal(m_service->openTicket(TicketType::dineIn, userId, 0, table2)); },
         "INVALID_GUEST_COUNT"},
        {"unknown table",
         [&] {
             // The guest count is valid here, which leaves the table id as the only thing to
             // refuse.
             return refusal(m_service->openTicket(TicketType::dineIn, userId, 2, QStringLiteral("nope")));
         },
         "TABLE_NOT_FOUND"},
        {"bill of an unknown ticket",
         [&] { return refusal(m_service->requestBill(QStringLiteral("nope"), true, userId)); },
         "TICKET_NOT_FOUND"},
        // Texts a receipt lays out are bounded: 8 MB took a minute per print attempt.
        {"a line note of megabytes",
         [&] {
             return refusal(
                 m_service->addCartItem(std::nullopt, kebab, ticket, userId, huge, Quantity(1000)));
         },
         "NOTE_TOO_LONG"},
        {"an external name of megabytes",
         [&] {
             return refusal(
                 m_service->addExternalItem(ticket, kebab.id, *huge, Quantity(1000), Money(100), userId));
         },
         "NAME_TOO_LONG"},
        {"an external note just over its bound",
         [&] {
             // The bound comes from TicketLimits.h, so the case moves with it. The omitted value
             // before the note is the VAT rate.
             return refusal(m_service->addExternalItem(ticket, kebab.id, QStringLiteral("X"), Quantity(1000),
                                                       Money(100), userId, std::nullopt,
                                                       QString(maxLineNoteLength + 1, u'n')));
         },
         "NOTE_TOO_LONG"},
        {"a correction reason of megabytes",
         [&] {
             // Everything but the reason is acceptable: the line exists and one portion is just
             // what it holds.
             return refusal(m_service->correctItem(line, TicketItemKind::gift, Quantity(1000), huge, userId));
         },
         "REASON_TOO_LONG"},
        {"a discount reason of megabytes",
         [&] { return refusal(m_service->setDiscount(ticket, Money(100), huge, userId)); },
         "REASON_TOO_LONG"},
        {"a delivery address of megabytes",
         [&] {
             return refusal(m_service->setDeliveryDetails(ticket, huge, QStringLiteral("Ali"), std::nullopt));
         },
         "DELIVERY_DETAILS_TOO_LONG"},
        {"a ticket note of megabytes",
         [&] {
             // The ticket note is set inside a transaction handed to the callback, and a refusal
             // raised there comes back as the result of perform.
             return refusal(
                 m_service->perform<void>([&](TicketTransaction& t) { t.setTicketNote(ticket, huge); }));
         },
         "NOTE_TOO_LONG"},
        {"cancel of an unknown ticket",
         [&] { return refusal(m_service->cancelTicket(QStringLiteral("nope"), userId)); },
         "TICKET_NOT_FOUND"},
    };
    // Both baselines are taken after the setup, whose own writes would otherwise be counted
    // against the cases.
    const qint64 outbox = outboxCount();
    const TicketSnapshot before = snapshot(ticket);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), QString::fromLatin1(c.code));
        // Checked after each case, so that a stray write is reported under the name of the case
        // that caused it.
        EXPECT_EQ(outboxCount(), outbox);
    }
    EXPECT_EQ(snapshot(ticket), before);
    // Passing the normal kind as a correction is a caller's mistake, not a user's, so it throws
    // InvalidArgument instead of returning a code.
    EXPECT_THROW(
        ok(m_service->correctItem(line, TicketItemKind::normal, Quantity(1000), std::nullopt, userId)),
        InvalidArgument);
}

// A ticket closed on another device while a screen still shows it takes no more lines,
// corrections, discounts or delivery changes.
TEST_F(TicketServiceTest, ClosedTicketsRefuseChanges)
{
    const QString ticket = openTakeaway();
    const QString line = add(ticket, kebab);
    // Only the kebab is sent. The ayran stays unsent so that changing its quantity would be
    // allowed on an active ticket; a sent line would be refused with ITEM_ALREADY_SENT and prove
    // nothing about the status.
    ok(m_service->sendToKitchen(ticket, userId));
    const QString unsent = add(ticket, ayran);
    const QString customer =
        write(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("Ali")}});
    // The same ticket is put into each status in turn, with the rows written directly, so its
    // lines are identical for every round.
    for (const char* status : {"CLOSED", "CANCELLED", "MERGED", "PAID"}) {
        SCOPED_TRACE(status);
        setStatus(ticket, QString::fromLatin1(status));
        // Taken after the status is set, so the count covers only the calls that must be refused.
        const qint64 outbox = outboxCount();
        const TicketSnapshot before = snapshot(ticket);
        const QString inactive = QStringLiteral("TICKET_NOT_ACTIVE");
        EXPECT_EQ(refusal(m_service->addCartItem(std::nullopt, kebab, ticket, userId)), inactive);
        EXPECT_EQ(refusal(m_service->addExternalItem(ticket, kebab.id, QStringLiteral("X"), Quantity(1000),
                                                     Money(100), userId)),
                  inactive);
        EXPECT_EQ(refusal(m_service->changeItemQuantity(unsent, Quantity(3000))), inactive);
        EXPECT_EQ(refusal(m_service->correctItem(line, TicketItemKind::voided, Quantity(1000), std::nullopt,
                                                 userId)),
                  inactive);
        EXPECT_EQ(refusal(m_service->setDiscount(ticket, Money(100), std::nullopt, userId)), inactive);
        EXPECT_EQ(refusal(m_service->setDeliveryDetails(
                      ticket, QStringLiteral("Adres"), QStringLiteral("Ali"), QStringLiteral("05321234567"))),
                  inactive);
        EXPECT_EQ(refusal(m_service->setTicketDeliveryName(ticket, QStringLiteral("Ali"))), inactive);
        EXPECT_EQ(refusal(m_service->setTicketCustomer(ticket, customer, userId)), inactive);
        // The refusal must come before anything is written for table2. A target ticket opened on
        // the way would show in the outbox count below.
        EXPECT_EQ(refusal(m_service->moveItems({{line, Quantity(1000)}}, ticket, table2, userId)), inactive);
        EXPECT_EQ(outboxCount(), outbox);
        EXPECT_EQ(snapshot(ticket), before);
    }
    // A requested bill does not end the ticket: lines can still be added, unlike in the four
    // statuses above.
    setStatus(ticket, QStringLiteral("BILL_REQUESTED"));
    ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId));
}

TEST_F(TicketServiceTest, QuantityOfUnsentLinesChangesAndZeroRemoves)
{
    const QString ticket = openTable(table1);
    const QString line = add(ticket, kebab);
    // The new quantity replaces the old one and is not added to it: 2.5 portions of 25000 give the
    // 62500 checked next.
    ok(m_service->changeItemQuantity(line, Quantity(2500)));
    EXPECT_EQ(snapshot(ticket).totals.subtotal, Money(62500));
    ok(m_service->changeItemQuantity(line, Quantity(0)));
    EXPECT_TRUE(snapshot(ticket).items.isEmpty());
    // The stored subtotal has to follow the removal too, not only the list of lines.
    EXPECT_EQ(snapshot(ticket).ticket.subtotal, 0);

    const QString sent = add(ticket, kebab);
    ok(m_service->sendToKitchen(ticket, userId));
    // Once sent, a line keeps its quantity; reducing it takes a correction, as the void tests
    // below do.
    EXPECT_EQ(refusal(m_service->changeItemQuantity(sent, Quantity(2000))),
              QStringLiteral("ITEM_ALREADY_SENT"));
    EXPECT_EQ(snapshot(ticket).item(sent)->quantity, 1000);
}

TEST_F(TicketServiceTest, VoidOfASentLineAuditsRecordsAndPrintsTheCancelledPart)
{
    const QString ticket = openTable(table1);
    const QString line = add(ticket, kebab, 3000);
    add(ticket, ayran);
    ok(m_service->sendToKitchen(ticket, userId));
    // Drops the job of the sending, so that the only job left to examine is the one the void
    // prints.
    clearKitchen();

    // The last two arguments ask for the void to be printed and name the person who approved it.
    ok(m_service->correctItem(line, TicketItemKind::voided, Quantity(1000), QStringLiteral("yanlış"), userId,
                              true, QStringLiteral("manager-1")));
    const TicketSnapshot after = snapshot(ticket);
    // A correction is a row of its own that points back to the line it corrects. This is a
    // reference into the snapshot, which therefore has to stay alive until the last use at the end
    // of the test.
    const TicketItem& voided = after.items.last();
    EXPECT_EQ(voided.kind, QStringLiteral("VOID"));
    EXPECT_EQ(voided.kitchenStatus, QStringLiteral("SENT"));
    EXPECT_EQ(voided.sourceItemId, line);
    EXPECT_EQ(voided.voidReason, QStringLiteral("yanlış"));
    EXPECT_EQ(voided.voidApprovedBy, QStringLiteral("manager-1"));
    // The line started at 3000 and the void takes 1000 of it, which leaves two kebabs at 25000
    // each plus one ayran at 3000.
    EXPECT_EQ(after.effectiveQuantity(*after.item(line)), Quantity(2000));
    EXPECT_EQ(after.ticket.subtotal, 2 * 25000 + 3000);

    const QList<ResultRow> audit = query(QStringLiteral("SELECT action, entity_type, entity_id, approver_id, "
                                                        "reason, payload_json FROM audit_logs"));
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].value(u"action").toText(), QStringLiteral("item.void"));
    EXPECT_EQ(audit[0].value(u"entity_type").toText(), QStringLiteral("ticket_item"));
    // The audit entry is about the void row and names the corrected line in its payload. The event
    // on the ticket differs: there the item id is that of the corrected line.
    EXPECT_EQ(audit[0].value(u"entity_id").toText(), voided.id);
    EXPECT_EQ(audit[0].value(u"approver_id").toText(), QStringLiteral("manager-1"));
    EXPECT_EQ(audit[0].value(u"payload_json").toText(),
              QStringLiteral(R"({"sourceItemId":"%1","quantity":1000})").arg(line));
    EXPECT_EQ(events(ticket).last().value(u"type").toText(), QStringLiteral("ITEM_VOID"));
    EXPECT_EQ(events(ticket).last().value(u"payload_json").toText(),
              QStringLiteral(R"({"itemId":"%1","quantity":1000})").arg(line));

    // The kitchen hears only of the voided part: one item marked cancelled with quantity 1000, not
    // the 2000 that remain. Because the order lives on, the job is an update.
    ASSERT_EQ(kitchen().size(), 1);
    EXPECT_EQ(kitchen()[0].event, QStringLiteral("ORDER_UPDATED"));
    ASSERT_EQ(kitchen()[0].items.size(), 1);
    EXPECT_EQ(kitchen()[0].items[0].quantity, 1000);
    EXPECT_TRUE(kitchen()[0].items[0].cancelled);

    // What is left bounds the next correction, in the quantity's own text.
    const Result<void> tooMuch =
        awaitTask(m_service->correctItem(line, TicketItemKind::voided, Quantity(2500), std::nullopt, userId));
    ASSERT_FALSE(tooMuch.ok());
    // Of 3000, 1000 is voided already, so 2500 is refused and the message gives 2 as the limit.
    // The waste of 500 then lowers that limit to 1.5.
    EXPECT_EQ(tooMuch.error().turkish, QStringLiteral("Düzeltme miktarı 0 ile 2 arasında olmalı"));
    ok(m_service->correctItem(line, TicketItemKind::waste, Quantity(500), std::nullopt, userId));
    // Zero is refused as well, although the message names it as the lower end of the range.
    EXPECT_EQ(awaitTask(m_service->correctItem(line, TicketItemKind::gift, Quantity(0), std::nullopt, userId))
                  .error()
                  .turkish,
              QStringLiteral("Düzeltme miktarı 0 ile 1.5 arasında olmalı"));
    // A waste prints nothing; corrections of corrections are refused.
    EXPECT_EQ(kitchen().size(), 1);
    // The id of a correction row is treated as if no such line existed.
    EXPECT_EQ(refusal(m_service->correctItem(voided.id, TicketItemKind::voided, Quantity(100), std::nullopt,
                                             userId)),
              QStringLiteral("ITEM_NOT_FOUND"));
}

TEST_F(TicketServiceTest, VoidingTheWholeOrderCancelsOnlyWhatTheKitchenStillHas)
{
    const QString ticket = openTable(table1);
    const QString kebabs = add(ticket, kebab, 3000);
    const QString drink = add(ticket, ayran, 2000);
    ok(m_service->sendToKitchen(ticket, userId));
    // Both voids are printed at once, so the kitchen already knows of one cancelled kebab and of
    // both drinks when its jobs are cleared.
    ok(m_service->correctItem(kebabs, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));
    ok(m_service->correctItem(drink, TicketItemKind::voided, Quantity(2000), std::nullopt, userId));
    clearKitchen();

    // The last void leaves nothing of value: every sent line is cancelled, each for the part the
    // kitchen has not yet been told about.
    ok(m_service->correctItem(kebabs, TicketItemKind::voided, Quantity(2000), std::nullopt, userId));
    // The cancellation lists just the two kebabs of this last void. The drinks are missing because
    // they were reported before, and repeating them would cancel them twice.
    ASSERT_EQ(kitchen().size(), 1);
    EXPECT_EQ(kitchen()[0].event, QStringLiteral("ORDER_CANCELLED"));
    ASSERT_EQ(kitchen()[0].items.size(), 1);
    EXPECT_EQ(kitchen()[0].items[0].name, QStringLiteral("Adana"));
    EXPECT_EQ(kitchen()[0].items[0].quantity, 2000);
    EXPECT_TRUE(kitchen()[0].items[0].cancelled);
    EXPECT_EQ(snapshot(ticket).totals.subtotal, Money::zero);
    // With every line voided the ticket is worth nothing and has no payment, so it can be
    // cancelled even though it was sent.
    EXPECT_TRUE(ok(m_service->cancelTicket(ticket, userId)));
}

TEST_F(TicketServiceTest, CancellationPrintingFollowsGiftsAndUnprintedVoids)
{
    // With a gift on the ticket the last void prints only itself.
    const QString gifted = openTable(table1);
    const QString a = add(gifted, kebab, 2000);
    ok(m_service->sendToKitchen(gifted, userId));
    // The gifted portion has no price but was still served, so voiding the other one leaves an
    // order that is not cancelled as a whole.
    ok(m_service->correctItem(a, TicketItemKind::gift, Quantity(1000), std::nullopt, userId));
    clearKitchen();
    ok(m_service->correctItem(a, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));
    ASSERT_EQ(kitchen().size(), 1);
    EXPECT_EQ(kitchen()[0].event, QStringLiteral("ORDER_UPDATED"));

    // Voids made without printing stay unknown to the kitchen until the cancellation is printed.
    const QString online = openTakeaway();
    const QString b = add(online, kebab, 2000);
    add(online, ayran);
    ok(m_service->sendToKitchen(online, userId));
    clearKitchen();
    // The final false turns printing off for this void.
    ok(m_service->correctItem(b, TicketItemKind::voided, Quantity(2000), std::nullopt, userId, false));
    EXPECT_TRUE(kitchen().isEmpty());
    // The void row stays NEW, in contrast to the SENT of a printed void, and so marks what the
    // kitchen has not been told.
    EXPECT_EQ(snapshot(online).items.last().kitchenStatus, QStringLiteral("NEW"));
    ok(m_service->printTicketCancellation(online, userId));
    ASSERT_EQ(kitchen().size(), 1);
    EXPECT_EQ(kitchen()[0].event, QStringLiteral("ORDER_CANCELLED"));
    // Both lines appear: the kebabs at their full 2000, since their void was never printed, and
    // the ayran, which was not voided at all.
    EXPECT_EQ(kitchen()[0].items.size(), 2);
    EXPECT_EQ(kitchen()[0].items[0].quantity, 2000);

    // Unsent lines print nothing when voided.
    const QString fresh = openTable(table2);
    const QString c = add(fresh, kebab);
    // Removes the cancellation printed for the ticket before, so an empty list speaks for this
    // void alone.
    clearKitchen();
    ok(m_service->correctItem(c, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));
    EXPECT_TRUE(kitchen().isEmpty());
}

TEST_F(TicketServiceTest, SendingMarksNewLinesAndTellsTheKitchenOnce)
{
    const QString ticket = openTable(table1);
    const QString first = add(ticket, kebab, 2000);
    const ModifierChoice cheese = modifier(QStringLiteral("Kaşar"), 500);
    // The note and the modifier keep this from merging into the first kebab line, which gives
    // three lines to send.
    ok(m_service->addCartItem(std::nullopt, kebab, ticket, userId, QStringLiteral("az pişmiş"),
                              Quantity(1000), {cheese}));
    add(ticket, ayran);
    // Moves the clock past the opening, so the sent time can be told apart from the time the lines
    // were added.
    m_clock->advance(5000);

    // The result is the number of lines sent, not of portions: the four portions here are on three
    // lines.
    EXPECT_EQ(ok(m_service->sendToKitchen(ticket, userId)), 3);
    const TicketSnapshot sent = snapshot(ticket);
    for (const TicketItem& line : sent.items) {
        EXPECT_EQ(line.kitchenStatus, QStringLiteral("SENT"));
        EXPECT_EQ(line.sentAt, m_clock->nowMs());
    }
    ASSERT_EQ(kitchen().size(), 1);
    EXPECT_EQ(kitchen()[0].event, QStringLiteral("ORDER_CREATED"));
    EXPECT_EQ(kitchen()[0].sentAt, m_clock->nowMs());
    EXPECT_EQ(kitchen()[0].ticketNo, sent.ticket.ticketNo);
    ASSERT_EQ(kitchen()[0].items.size(), 3);
    // Compares the stored text itself, which pins the order of the keys and that a missing portion
    // or note is written as null, not left out.
    EXPECT_TRUE(
        value(QStringLiteral("SELECT payload_json FROM print_jobs"))
            .toText()
            .contains(QStringLiteral(R"({"productId":"%1","name":"Adana","portion":null,"quantity":2000,)"
                                     R"("note":null,"modifiers":[]})")
                          .arg(kebab.id)));
    EXPECT_EQ(kitchen()[0].items[1].note, QStringLiteral("az pişmiş"));
    EXPECT_EQ(kitchen()[0].items[1].modifiers, QStringList{QStringLiteral("Kaşar")});
    EXPECT_EQ(events(ticket).last().value(u"payload_json").toText(), QStringLiteral(R"({"count":3})"));

    // Nothing new: nothing sent, printed or recorded.
    const qint64 outbox = outboxCount();
    // A repeated send is a success that returns zero, so pressing it twice does not print the
    // order twice.
    EXPECT_EQ(ok(m_service->sendToKitchen(ticket, userId)), 0);
    EXPECT_EQ(outboxCount(), outbox);
    EXPECT_EQ(kitchen().size(), 1);

    add(ticket, ayran);
    EXPECT_EQ(ok(m_service->sendToKitchen(ticket, userId)), 1);
    EXPECT_EQ(kitchen().last().event, QStringLiteral("ORDER_UPDATED"));
    // The update carries only the new ayran, not the lines the kitchen already has.
    EXPECT_EQ(kitchen().last().items.size(), 1);

    // A ticket whose only sent line was voided away still counts as sent before.
    const QString other = openTable(table2);
    const QString only = add(other, kebab);
    ok(m_service->sendToKitchen(other, userId));
    // The void leaves this ticket without value, but its order was created in the kitchen once, so
    // the next send must not create it again.
    ok(m_service->correctItem(only, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));
    add(other, ayran);
    ok(m_service->sendToKitchen(other, userId));
    EXPECT_EQ(kitchen().last().event, QStringLiteral("ORDER_UPDATED"));
    Q_UNUSED(first);
}

TEST_F(TicketServiceTest, AFailedKitchenRoutingLeavesTheLinesUnsent)
{
    const QString ticket = openTable(table1);
    add(ticket, kebab);
    // Breaks the route's stored setting: an array holding a number is valid JSON, but routing
    // cannot read it and throws FormatError.
    awaitTask(m_database->execute(QStringLiteral("UPDATE settings SET value = '[1]' WHERE key = ?"),
                                  {QStringLiteral("print.route.") + routeId}));
    const qint64 outbox = outboxCount();
    // The failure leaves as an exception and not as a refusal code, so the await itself throws.
    EXPECT_THROW((void)awaitTask(m_service->sendToKitchen(ticket, userId)), FormatError);
    // The line must not be marked as sent without a print job. As it stays unsent, a later send
    // can still pick it up.
    EXPECT_EQ(snapshot(ticket).unsentItems().size(), 1);
    EXPECT_EQ(outboxCount(), outbox);
    EXPECT_TRUE(kitchen().isEmpty());
}

TEST_F(TicketServiceTest, BillRequestsFollowTheTransitionTable)
{
    struct Case
    {
        const char* from;
        bool requested;
        const char* to;       // the status afterwards
        const char* recorded; // the event written, or none
    };
    // Asking for a bill twice, or withdrawing one that was not asked for, changes and records
    // nothing. Withdrawing on a CLOSED ticket opens it again, while CANCELLED and MERGED stay as
    // they are.
    const Case cases[] = {
        {"OPEN", true, "BILL_REQUESTED", "BILL_REQUESTED"},
        {"BILL_REQUESTED", true, "BILL_REQUESTED", nullptr},
        {"BILL_REQUESTED", false, "OPEN", "BILL_CANCELLED"},
        {"OPEN", false, "OPEN", nullptr},
        {"CLOSED", false, "OPEN", "BILL_CANCELLED"},
        {"CANCELLED", false, "CANCELLED", nullptr},
        {"MERGED", true, "MERGED", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.requested ? " request" : " withdraw"));
        // Each case gets a ticket of its own, so no earlier transition can influence it.
        const QString ticket = openTakeaway();
        setStatus(ticket, QString::fromLatin1(c.from));
        const qsizetype before = events(ticket).size();
        // The returned flag and the event go together: true exactly when something was recorded. A
        // transition that does not apply returns false and is not an error.
        EXPECT_EQ(ok(m_service->requestBill(ticket, c.requested, userId)), c.recorded != nullptr);
        EXPECT_EQ(snapshot(ticket).ticket.status, QString::fromLatin1(c.to));
        const QList<ResultRow> after = events(ticket);
        EXPECT_EQ(after.size(), before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(after.last().value(u"type").toText(), QString::fromLatin1(c.recorded));
        }
    }
}

TEST_F(TicketServiceTest, CancelOnlyEmptiesUnpaidTickets)
{
    // Nothing of value: its unsent free line goes, the ticket is cancelled.
    const QString empty = openTable(table1);
    // A product priced at zero gives the ticket a line without giving it any value.
    const QString free = add(empty, product(QStringLiteral("Su"), 0));
    EXPECT_TRUE(ok(m_service->cancelTicket(empty, userId)));
    const TicketSnapshot cancelled = snapshot(empty);
    EXPECT_EQ(cancelled.ticket.status, QStringLiteral("CANCELLED"));
    EXPECT_EQ(cancelled.ticket.closedAt, m_clock->nowMs());
    EXPECT_TRUE(cancelled.items.isEmpty());
    // The line is only soft-deleted: the snapshot no longer shows it, but its row is still there
    // with a deletion time.
    EXPECT_FALSE(value(QStringLiteral("SELECT deleted_at FROM ticket_items WHERE id = ?"), {free}).isNull());
    EXPECT_EQ(events(empty).last().value(u"type").toText(), QStringLiteral("CANCELLED"));

    // A sent line voided away leaves the line in place and cancels.
    const QString voided = openTable(table2);
    const QString line = add(voided, kebab);
    ok(m_service->sendToKitchen(voided, userId));
    ok(m_service->correctItem(line, TicketItemKind::voided, Quantity(1000), std::nullopt, userId));
    EXPECT_TRUE(ok(m_service->cancelTicket(voided, userId)));
    // The sent line and its void row both remain, unlike the unsent line above, which was removed.
    EXPECT_EQ(snapshot(voided).items.size(), 2);

    // Value, a payment or a final status: false and nothing written.
    const QString valued = openTable(table3);
    add(valued, kebab);
    const QString paid = openTakeaway();
    // The ticket has no lines, so this payment is the only thing that can stop its cancellation.
    write(m_database->payments(), {{QStringLiteral("ticket_id"), paid},
                                   {QStringLiteral("method_id"), QStringLiteral("cash")},
                                   {QStringLiteral("amount"), 100},
                                   {QStringLiteral("user_id"), QStringLiteral("user-1")}});
    const QString closed = openTakeaway();
    setStatus(closed, QStringLiteral("CLOSED"));
    // The last one is the ticket cancelled at the start of the test, so a second cancel is covered
    // as well.
    for (const QString& ticket : {valued, paid, closed, empty}) {
        const qint64 outbox = outboxCount();
        // The ticket exists, so the answer is false; an unknown id is refused with
        // TICKET_NOT_FOUND instead.
        EXPECT_FALSE(ok(m_service->cancelTicket(ticket, userId)));
        EXPECT_EQ(outboxCount(), outbox);
    }
}

TEST_F(TicketServiceTest, DiscountReplacesTheTicketLevelRowAndAudits)
{
    const QString ticket = openTable(table1);
    add(ticket, kebab, 2000);
    // This discount belongs to a line and not to the ticket, so it must survive each of the
    // setDiscount calls below.
    const QString lineDiscount =
        write(m_database->ticketDiscounts(), {{QStringLiteral("ticket_id"), ticket},
                                              {QStringLiteral("ticket_item_id"), QStringLiteral("x")},
                                              {QStringLiteral("type"), QStringLiteral("AMOUNT")},
                                              {QStringLiteral("value"), 100}});
    ok(m_service->setDiscount(ticket, Money(5000), QStringLiteral("müdavim"), userId));
    // Gives both an amount and a percentage; 1000 basis points are 10 %.
    ok(m_service->setDiscount(ticket, Money(999), std::nullopt, userId, 1000, QStringLiteral("manager-1")));

    const TicketSnapshot discounted = snapshot(ticket);
    ASSERT_EQ(discounted.discounts.size(), 2);
    const auto live = query(QStringLiteral("SELECT type, value, approved_by FROM ticket_discounts WHERE "
                                           "ticket_item_id IS NULL AND deleted_at IS NULL"));
    // One live row without a line means that the second discount replaced the first instead of
    // adding to it.
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live[0].value(u"type").toText(), QStringLiteral("PERCENT")); // the percentage wins
    EXPECT_EQ(live[0].value(u"value").toInteger(), 1000);
    // 10 % of 50000 is 5000, the same figure as the first discount. Only the type and value
    // checked above tell the two apart, while an amount of 999 would show here at once.
    EXPECT_EQ(discounted.totals.discountTotal, Money(5000));
    EXPECT_EQ(discounted.ticket.discountTotal, 5000);
    EXPECT_EQ(discounted.ticket.total, 45000);
    const auto audits =
        query(QStringLiteral("SELECT action, entity_type, entity_id, reason, approver_id FROM "
                             "audit_logs ORDER BY created_at, id"));
    ASSERT_EQ(audits.size(), 2);
    EXPECT_EQ(audits[0].value(u"action").toText(), QStringLiteral("payment.discount"));
    EXPECT_EQ(audits[0].value(u"entity_id").toText(), ticket);
    EXPECT_EQ(audits[0].value(u"reason").toText(), QStringLiteral("müdavim"));
    EXPECT_EQ(audits[1].value(u"approver_id").toText(), QStringLiteral("manager-1"));

    // With neither amount nor percentage the ticket's own discount is removed.
    ok(m_service->setDiscount(ticket, std::nullopt, std::nullopt, userId));
    const TicketSnapshot cleared = snapshot(ticket);
    EXPECT_EQ(cleared.totals.discountTotal, Money::zero);
    EXPECT_EQ(cleared.ticket.total, 50000);
    EXPECT_EQ(cleared.discounts.size(), 1);
    EXPECT_EQ(cleared.discounts[0].id, lineDiscount);
    // Setting a discount is audited, clearing one is not: the count stays at two.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM audit_logs")).toInteger(), 2);
    // No event for discounts.
    for (const ResultRow& row : events(ticket))
        EXPECT_NE(row.value(u"type").toText(), QStringLiteral("DISCOUNT"));
}

TEST_F(TicketServiceTest, StoredTotalsAreWrittenOnlyWhenTheyChange)
{
    const QString ticket = openTable(table1);
    add(ticket, kebab);
    const qint64 outbox = outboxCount();
    // Replacing no discount by none changes no figure: no ticket row is written.
    ok(m_service->setDiscount(ticket, std::nullopt, std::nullopt, userId));
    EXPECT_EQ(outboxCount(), outbox);
    ok(m_service->setDiscount(ticket, Money(100), std::nullopt, userId));
    // The discount row goes to the outbox too, so the query counts entries of the tickets table
    // alone, and only those after the earlier reading. A single entry means the new totals were
    // stored in one write.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'tickets' AND seq > ?"),
                    {outbox})
                  .toInteger(),
              1);
}

TEST_F(TicketServiceTest, DeliveryDetailsAndCustomer)
{
    const QString ticket = openTakeaway();
    ok(m_service->setDeliveryDetails(ticket, std::nullopt, QStringLiteral("  Ali Veli "),
                                     QStringLiteral("   ")));
    Ticket row = snapshot(ticket).ticket;
    EXPECT_EQ(row.deliveryName, QStringLiteral("Ali Veli"));
    EXPECT_EQ(row.deliveryPhone, std::nullopt);
    EXPECT_EQ(row.deliveryAddress, std::nullopt);
    // A name without phone and address is not enough to save a contact.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM delivery_contacts")).toInteger(), 0);

    ok(m_service->setTicketDeliveryName(ticket, QStringLiteral(" Ayşe ")));
    EXPECT_EQ(snapshot(ticket).ticket.deliveryName, QStringLiteral("Ayşe"));

    // A customer fills the details of a takeaway ticket without a delivery name, and is saved as a
    // contact; a dine-in ticket only records the customer.
    const QString customer =
        write(m_database->customers(), {{QStringLiteral("name"), QStringLiteral("Cem")},
                                        {QStringLiteral("phone"), QStringLiteral("0532 111 22 33")},
                                        {QStringLiteral("address"), QStringLiteral("Moda")}});
    const QString takeaway = openTakeaway();
    ok(m_service->setTicketCustomer(takeaway, customer, userId));
    row = snapshot(takeaway).ticket;
    EXPECT_EQ(row.customerId, customer);
    EXPECT_EQ(row.deliveryName, QStringLiteral("Cem"));
    EXPECT_EQ(row.deliveryAddress, QStringLiteral("Moda"));
    // The key is the bare number: spaces and the leading zero of 0532 111 22 33 are dropped.
    EXPECT_EQ(value(QStringLiteral("SELECT phone_key FROM delivery_contacts")).toText(),
              QStringLiteral("5321112233"));
    EXPECT_EQ(events(takeaway).last().value(u"payload_json").toText(),
              QStringLiteral(R"({"customer":"Cem"})"));

    const QString dineIn = openTable(table1);
    ok(m_service->setTicketCustomer(dineIn, customer, userId));
    EXPECT_EQ(snapshot(dineIn).ticket.deliveryName, std::nullopt);
    // Passing no customer clears the one that was set and records an event of its own, without a
    // payload.
    ok(m_service->setTicketCustomer(dineIn, std::nullopt, userId));
    EXPECT_EQ(snapshot(dineIn).ticket.customerId, std::nullopt);
    EXPECT_EQ(events(dineIn).last().value(u"type").toText(), QStringLiteral("CUSTOMER_CLEARED"));
    EXPECT_TRUE(events(dineIn).last().value(u"payload_json").isNull());
}

TEST_F(TicketServiceTest, LiveSnapshotFollowsEveryTicketTable)
{
    const QString ticket = openTable(table1);
    const QString line = add(ticket, kebab);
    QObject receiver;
    QList<std::optional<TicketSnapshot>> seen;
    m_service->watchTicketSnapshot(
        ticket, &receiver, [&](const std::optional<TicketSnapshot>& snapshot) { seen.append(snapshot); });
    // The first snapshot arrives asynchronously, so it has to be waited for. Checking the exact
    // count also shows later on that each write brought one delivery.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(seen[0].has_value());
    EXPECT_EQ(seen[0]->items.size(), 1);

    // An allocation row alone reloads the snapshot.
    const QString payment =
        write(m_database->payments(), {{QStringLiteral("ticket_id"), ticket},
                                       {QStringLiteral("method_id"), QStringLiteral("cash")},
                                       {QStringLiteral("amount"), 25000},
                                       {QStringLiteral("user_id"), QStringLiteral("user-1")}});
    // Waiting here keeps the two writes apart. If the allocation followed at once, both might be
    // covered by one reload and its own effect could not be seen.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    write(m_database->paymentItemAllocations(), {{QStringLiteral("payment_id"), payment},
                                                 {QStringLiteral("ticket_item_id"), line},
                                                 {QStringLiteral("quantity"), 1000},
                                                 {QStringLiteral("amount"), 25000}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last()->paidQuantityByItem.value(line), Quantity(1000));
    // The payment of 25000 covers the single kebab in full.
    EXPECT_EQ(seen.last()->remainingDue(), Money::zero);

    QList<TicketEvent> history;
    // Each delivery carries the whole history and replaces the list, so its size is the number of
    // events and not of calls.
    m_service->watchTicketEvents(ticket, &receiver, [&](const QList<TicketEvent>& rows) { history = rows; });
    ASSERT_TRUE(waitUntil([&] { return history.size() == 1; }));
    ok(m_service->sendToKitchen(ticket, userId));
    ASSERT_TRUE(waitUntil([&] { return history.size() == 2; }));
    EXPECT_EQ(history.last().type, QStringLiteral("SENT_TO_KITCHEN"));

    // An operation's own result shows as a read would show it; a write after it is read, never
    // hidden behind the operation's result.
    add(ticket, ayran);
    // Waits for the content and not for a number of deliveries, since sending to the kitchen has
    // brought updates of its own in between.
    ASSERT_TRUE(waitUntil([&] { return seen.last()->items.size() == 2; }));
    // The snapshot after the operation must still hold the payment that was written outside the
    // service.
    EXPECT_TRUE(seen.last()->unsentItems().size() == 1 && seen.last()->paidTotal() == Money(25000));
    write(m_database->payments(), {{QStringLiteral("ticket_id"), ticket},
                                   {QStringLiteral("method_id"), QStringLiteral("cash")},
                                   {QStringLiteral("amount"), 3000},
                                   {QStringLiteral("user_id"), QStringLiteral("user-1")}});
    ASSERT_TRUE(waitUntil([&] { return seen.last()->payments.size() == 2; }));
    // 25000 and 3000 add up to 28000, and the ayran added before must still be there.
    EXPECT_EQ(seen.last()->paidTotal(), Money(28000));
    EXPECT_EQ(seen.last()->items.size(), 2);

    QList<std::optional<TicketSnapshot>> missing;
    m_service->watchTicketSnapshot(
        QStringLiteral("nope"), &receiver,
        [&](const std::optional<TicketSnapshot>& snapshot) { missing.append(snapshot); });
    // An unknown id still gets a delivery, an empty one, so a watcher can tell a missing ticket
    // from one not loaded yet.
    ASSERT_TRUE(waitUntil([&] { return !missing.isEmpty(); }));
    EXPECT_FALSE(missing[0].has_value());
}
