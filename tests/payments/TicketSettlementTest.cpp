// Sequences that once left a ticket that no operation could move (overpaid by a void, discounted
// or gifted to nothing, half paid and discounted the rest), and the allocation of a payment to
// chosen lines. Each must end refused with nothing written, or closed with its CLOSED event; and
// the day must close afterwards.
#include "MoneyFixture.h"
#include "reports/ZReport.h"

namespace {

// Wraps the service calls so that each returns its refusal code, or an empty string when it
// succeeded. A step can then be compared with the expected code directly, whichever operation it
// runs.
class TicketSettlementTest : public MoneyFixture
{
protected:
    QString lastEvent(const QString& ticketId) { return events(ticketId).last().at(0).toText(); }
    qint64 printJobs() { return count(QStringLiteral("print_jobs")); }
    // Quantities are in thousandths, so the default takes back one whole unit.
    QString void_(const QString& line, qint64 milli = 1000)
    {
        return refusal(m_service->correctItem(line, TicketItemKind::voided, Quantity(milli),
                                              QStringLiteral("iade"), userId));
    }
    QString gift(const QString& line, qint64 milli = 1000)
    {
        return refusal(
            m_service->correctItem(line, TicketItemKind::gift, Quantity(milli), std::nullopt, userId));
    }
    // A discount is either an amount in minor units or a percentage in basis points, where 5000 is
    // 50%; the cases give one and leave the other empty.
    QString discount(const QString& ticket, std::optional<qint64> amount, std::optional<qint64> percentBp)
    {
        return refusal(m_service->setDiscount(ticket,
                                              amount ? std::optional<Money>(Money(*amount)) : std::nullopt,
                                              QStringLiteral("müdür"), userId, percentBp));
    }
    // Pays what is still due on every active ticket, then closes the day.
    ZReport payAndCloseTheDay()
    {
        for (const ResultRow& row :
             query(QStringLiteral("SELECT id FROM tickets WHERE status IN ('OPEN', 'BILL_REQUESTED')"))) {
            const QString id = row.at(0).toText();
            const Money due = snapshot(id).remainingDue();
            // An active ticket with nothing due can't be paid, so cancelling is its only way out.
            // If that is refused too, the ticket is stuck and would block the close.
            if (due.isZero()) {
                EXPECT_TRUE(ok(m_service->cancelTicket(id, userId))) << "stuck: " << id.toStdString();
                continue;
            }
            EXPECT_TRUE(pay(card, due.amountMinor(), id).ok());
        }
        const Result<CloseDayResult> closed = awaitTask(m_days->closeDay(std::nullopt, *userId));
        // Throws because ASSERT macros can't be used in a function that returns a value.
        if (!closed.ok())
            throw std::runtime_error(closed.error().code.toStdString());
        // A blocked day is not an error: closeDay succeeds and returns another alternative, so
        // ok() alone doesn't prove that the day closed.
        if (!std::holds_alternative<CloseDayDone>(*closed))
            throw std::runtime_error("the day is blocked");
        return *zReportOf(std::get<CloseDayDone>(*closed).period);
    }
};

PaymentOptions foreignCash(qint64 storeValue)
{
    PaymentOptions options;
    // The division is an integer one, so pass a multiple of 35: 24990 / 35 is 714, which converts
    // back to 24990 exactly.
    options.foreignTender = ForeignTender{Money(storeValue / 35), QStringLiteral("EUR"), 35.0};
    return options;
}

} // namespace

TEST_F(TicketSettlementTest, EverySequenceEndsRefusedOrClosedAndTheDayCloses)
{
    PaymentOptions onAccount;
    onAccount.customerId = customerId;
    PaymentOptions halfShare;
    halfShare.splitGroup = QStringLiteral("EQUAL:2");
    // Half of the 3000 ticket this share is used on.
    halfShare.cap = Money(1500);

    struct Case
    {
        const char* name;
        QList<qint64> lines;
        // Everything before the step under test, on the ticket and its line ids.
        std::function<void(const QString&, const QStringList&)> before;
        std::function<QString(const QString&, const QStringList&)> step;
        const char* refusal; // empty: the step succeeds and closes the ticket
    };
    const auto payWith = [&](const PaymentMethod& by, qint64 amount, PaymentOptions options = {}) {
        // Captures by copy, since the step runs long after payWith has returned and its parameters
        // are gone.
        return [this, by, amount, options](const QString& ticket, const QStringList&) {
            ASSERT_TRUE(pay(by, amount, ticket, options).ok());
        };
    };
    // On lines of 24990 and 1999 this leaves a total of 1999: refused after 24990 was paid, but
    // closing the ticket when exactly 1999 was.
    const auto voidFirst = [&](const QString&, const QStringList& lines) { return void_(lines[0]); };
    // The first gift must leave the ticket open, with the second line still due; the second brings
    // the total to zero, equal to the nothing that was paid, and closes it.
    const auto giftEvery = [&](const QString&, const QStringList& lines) {
        EXPECT_EQ(gift(lines[0]), QString());
        return gift(lines[1]);
    };
    // The rule behind the cases is the new total against what was paid. Half off 1000 leaves 500,
    // below the 600 paid, and is refused; 1500 off 3000 leaves exactly the 1500 paid, and closes
    // the ticket whatever the tender was.
    const Case cases[] = {
        {"a line paid by card, then voided",
         {24990, 1999},
         payWith(card, 24990),
         voidFirst,
         "PAID_ABOVE_TOTAL"},
        {"the same paid in foreign cash",
         {24990, 1999},
         payWith(cash, 24990, foreignCash(24990)),
         voidFirst,
         "PAID_ABOVE_TOTAL"},
        {"the same paid on account",
         {24990, 1999},
         payWith(account, 24990, onAccount),
         voidFirst,
         "PAID_ABOVE_TOTAL"},
        {"a discount below what was paid",
         {1000},
         payWith(card, 600),
         [&](const QString& ticket, const QStringList&) { return discount(ticket, std::nullopt, 5000); },
         "PAID_ABOVE_TOTAL"},
        {"a void that leaves exactly what was paid", {24990, 1999}, payWith(card, 1999), voidFirst, ""},
        {"a full discount",
         {2500, 500},
         {},
         [&](const QString& ticket, const QStringList&) { return discount(ticket, std::nullopt, 10000); },
         ""},
        {"half paid, the other half discounted",
         {3000},
         payWith(card, 1500),
         [&](const QString& ticket, const QStringList&) { return discount(ticket, 1500, std::nullopt); },
         ""},
        {"a split share paid, the rest discounted",
         {3000},
         payWith(cash, 1500, halfShare),
         [&](const QString& ticket, const QStringList&) { return discount(ticket, std::nullopt, 5000); },
         ""},
        {"half on account, the other half discounted",
         {3000},
         payWith(account, 1500, onAccount),
         [&](const QString& ticket, const QStringList&) { return discount(ticket, 1500, std::nullopt); },
         ""},
        {"every line gifted", {2500, 500}, {}, giftEvery, ""},
        {"one line paid, the other gifted",
         {2500, 500},
         payWith(card, 500),
         [&](const QString&, const QStringList& lines) { return gift(lines[0]); },
         ""},
        {"a paid line's quantity lowered below the payment",
         {1000, 1000},
         payWith(card, 1500),
         [&](const QString&, const QStringList& lines) {
             // Removes one of two lines at 1000, so 1500 paid would stand against a total of 1000.
             return refusal(m_service->changeItemQuantity(lines[0], Quantity(0)));
         },
         "PAID_ABOVE_TOTAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock->advance(60'000); // after the last close
        const QString ticket = ticketOf(c.lines);
        // The line ids in the order of their prices.
        QStringList lines;
        QList<TicketItem> items = snapshot(ticket).items;
        for (qint64 price : c.lines) {
            const auto line = std::find_if(items.begin(), items.end(), [price](const TicketItem& item) {
                return item.unitPrice == price;
            });
            lines.append(line->id);
            // A matched line is taken out, so two lines at the same price give two different ids.
            items.erase(line);
        }
        // Cases with nothing to prepare hold an empty std::function, and calling that would throw.
        if (c.before)
            c.before(ticket, lines);
        // The preparation must not settle the ticket itself, or the step would prove nothing.
        ASSERT_EQ(status(ticket), "OPEN");
        const TicketSnapshot before = snapshot(ticket);
        // Counted after the preparation, so that a difference can only come from the step.
        const qint64 outbox = outboxCount();
        const qint64 jobs = printJobs();

        const QString refused = c.step(ticket, lines);
        // Tests the first character, not the pointer: an empty string marks a step that must
        // succeed.
        if (*c.refusal) {
            EXPECT_EQ(refused, QString::fromLatin1(c.refusal));
            EXPECT_EQ(outboxCount(), outbox);
            EXPECT_EQ(printJobs(), jobs);
            EXPECT_EQ(snapshot(ticket), before);
        } else {
            EXPECT_EQ(refused, QString());
            EXPECT_EQ(status(ticket), "CLOSED");
            EXPECT_EQ(lastEvent(ticket), "CLOSED");
            // Holds for a ticket discounted or gifted to nothing as well, with zero on both sides.
            EXPECT_EQ(snapshot(ticket).paidTotal(), snapshot(ticket).totals.total());
        }
        // A refused step leaves its ticket open, and here the rest is paid: 1999 after the first
        // case. Closing in every round also keeps each report to the one ticket of its case.
        const ZReport z = payAndCloseTheDay();
        EXPECT_EQ(z.tickets, 1);
    }
}

// 3.750 x 0.87, 1.63 by card, then 1.63 in cash for 3 units: the cash payment settles the ticket,
// but allocates only what it paid and marks only the units that money covers.
TEST_F(TicketSettlementTest, AnItemPaymentAllocatesNoMoreThanItPaid)
{
    const QString ticket = openTakeaway();
    const QString line = ok(m_service->addExternalItem(ticket, kebab.id, QStringLiteral("Zeytin"),
                                                       Quantity(3750), Money(87), userId));
    // 3.2625 rounded to 3.26, which the two payments of 1.63 cover exactly.
    ASSERT_EQ(snapshot(ticket).totals.total(), Money(326));
    ASSERT_TRUE(pay(card, 163, ticket).ok());
    PaymentOptions items;
    items.splitGroup = QStringLiteral("ITEMS");
    items.itemQuantities = {{line, Quantity(3000)}};
    ASSERT_TRUE(pay(cash, 163, ticket, items).ok());

    const QList<ResultRow> rows =
        query(QStringLiteral("SELECT a.quantity, a.amount, p.amount FROM payment_item_allocations a JOIN "
                             "payments p ON p.id = a.payment_id"));
    // The card payment chose no lines and so has no allocation; the only row belongs to the cash
    // payment.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].at(1).toInteger(), 163);
    EXPECT_EQ(rows[0].at(1), rows[0].at(2));
    // 1.63 / 0.87 is 1.8735..., cut to 1.873 rather than rounded up, so no more is marked than was
    // paid for.
    EXPECT_EQ(rows[0].at(0).toInteger(), 1873); // 3 units are worth 2.61; 1.63 covers 1.873
    EXPECT_EQ(status(ticket), "CLOSED");
    EXPECT_EQ(lastEvent(ticket), "CLOSED");
    EXPECT_EQ(payAndCloseTheDay().revenue, 326);
}

// A comped table: every line given away closes the ticket, so the day counts it with its guests and
// its gift figure matches the gifts it lists.
TEST_F(TicketSettlementTest, AComplimentaryTicketCountsInTheDay)
{
    const QString comped = ok(m_service->openTicket(TicketType::dineIn, userId, 4, table1));
    const QString kebabs = add(comped, kebab, 2000);
    const QString drinks = add(comped, ayran, 4000);
    ok(m_service->sendToKitchen(comped, userId));
    ok(m_service->correctItem(kebabs, TicketItemKind::gift, Quantity(2000), std::nullopt, userId));
    ok(m_service->correctItem(drinks, TicketItemKind::gift, Quantity(4000), std::nullopt, userId));
    // Closed by the last gift, without any payment.
    EXPECT_EQ(status(comped), "CLOSED");
    // A paying ticket beside it.
    const QString paid = ticketOf({4000});
    ASSERT_TRUE(pay(cash, 4000, paid).ok());

    const ZReport z = payAndCloseTheDay();
    EXPECT_EQ(z.tickets, 2);
    // Four guests at the comped table and one on the paying ticket.
    EXPECT_EQ(z.guests, 5);
    EXPECT_EQ(z.revenue, 4000);
    EXPECT_EQ(z.gift, 2 * 25000 + 4 * 3000);
    ASSERT_EQ(z.adjustments.size(), 1);
    EXPECT_EQ(z.adjustments[0].kind, "GIFT");
    // Counts the two corrections, not the six units they gave away; both share one GIFT row.
    EXPECT_EQ(z.adjustments[0].count, 2);
    EXPECT_EQ(z.adjustments[0].amount, z.gift);
}
