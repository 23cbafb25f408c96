/*
 * Drives PaymentService against a real database and checks what each payment leaves behind: the
 * payment row, ticket status, ticket events, account debit and item allocations. A payment is
 * split into an applied part and change, and the ticket closes once the applied parts cover what
 * it owes. Refused payments are checked by their code and by an outbox that has not grown. The
 * later tests follow a payment charged to a customer, one made for chosen lines, and one made in
 * foreign cash.
 */
#include "payments/PaymentService.h"

#include "MoneyFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PaymentServiceTest : public MoneyFixture
{
protected:
    // The payment rows of a ticket: amount, tendered, change.
    QList<QList<SqlValue>> payments(const QString& ticketId)
    {
        QList<QList<SqlValue>> rows;
        // Rows with the same created_at, possible while the hand-driven clock stands still, are
        // ordered by id.
        for (const ResultRow& row :
             query(QStringLiteral("SELECT amount, tendered, change FROM payments WHERE "
                                  "ticket_id = ? ORDER BY created_at, id"),
                   {ticketId}))
            rows.append(row.values());
        return rows;
    }
    // Column 0 of an event row is its type, and column 1, used further down, is its JSON payload.
    // The tests rely on the events coming in the order they were written.
    QStringList eventTypes(const QString& ticketId)
    {
        QStringList types;
        for (const ResultRow& row : events(ticketId))
            types.append(row.at(0).toText());
        return types;
    }
};

} // namespace

TEST_F(PaymentServiceTest, TendersSplitIntoAppliedAndChangeAsTheWorkedExamplesSay)
{
    struct Case
    {
        const char* name;
        bool isCash;
        qint64 due;
        qint64 tendered;
        // The most this payment may apply to the ticket; without it the limit is the whole amount
        // due.
        std::optional<qint64> cap;
        qint64 applied; // -1: refused
        qint64 change;
        QString refusal;
    };
    // Cash of 5000 on 3240 applies 3240 and returns 1760; a card has no change to give, so the
    // same tender is refused. With a cap of 1000, cash of 1500 applies 1000 and returns 500,
    // although the ticket still owes 2000.
    const QList<Case> cases{
        {"cash above due gives change", true, 3240, 5000, std::nullopt, 3240, 1760, {}},
        {"card above due is refused", false, 3240, 5000, std::nullopt, -1, 0, "TENDER_ABOVE_DUE"},
        {"card below due leaves the rest", false, 3240, 2000, std::nullopt, 2000, 0, {}},
        {"a cap limits cash", true, 3000, 1000, 1000, 1000, 0, {}},
        {"a cap turns the rest into change", true, 3000, 1500, 1000, 1000, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ticket = ticketOf({c.due});
        PaymentOptions options;
        options.cap = c.cap ? std::optional<Money>(Money(*c.cap)) : std::nullopt;
        const qint64 outboxBefore = outboxCount();
        const Result<TenderSplit> split = pay(c.isCash ? cash : card, c.tendered, ticket, options);
        if (c.applied < 0) {
            ASSERT_FALSE(split.ok());
            EXPECT_EQ(split.error().code, c.refusal);
            EXPECT_EQ(outboxCount(), outboxBefore);
            continue;
        }
        ASSERT_TRUE(split.ok()) << split.error().code.toStdString();
        EXPECT_EQ(*split, (TenderSplit{Money(c.applied), Money(c.change)}));
        const QList<QList<SqlValue>> rows = payments(ticket);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0], SqlValue(c.applied));
        // Only cash stores the tendered amount and the change. A card row leaves both empty, which
        // differs from a change of 0.
        EXPECT_EQ(rows[0][1], c.isCash ? SqlValue(c.tendered) : SqlValue());
        EXPECT_EQ(rows[0][2], c.isCash ? SqlValue(c.change) : SqlValue());
        // What counts is the whole ticket, not the cap: a capped payment of 1000 on 3000 leaves it
        // open with 2000 due.
        const bool settled = c.applied == c.due;
        EXPECT_EQ(status(ticket), settled ? "CLOSED" : "OPEN");
        EXPECT_EQ(snapshot(ticket).remainingDue(), Money(c.due - c.applied));
    }
}

TEST_F(PaymentServiceTest, TheSettlingPaymentClosesTheTicketInTheSameTransaction)
{
    const QString ticket = ticketOf({2000, 1240});
    ASSERT_TRUE(pay(card, 2000, ticket).ok());
    EXPECT_EQ(eventTypes(ticket).filter("PAYMENT").size(), 1);
    EXPECT_FALSE(eventTypes(ticket).contains("CLOSED"));
    // The clock moves between the payments, so closed_at can match only if it is taken from the
    // settling one.
    m_clock->advance(5000);
    ASSERT_TRUE(pay(cash, 1240, ticket).ok());
    const QStringList types = eventTypes(ticket);
    // The payment event must come before the closing event; the account test below finds it by
    // that position.
    EXPECT_EQ(types.mid(types.size() - 2), (QStringList{"PAYMENT", "CLOSED"}));
    EXPECT_EQ(status(ticket), "CLOSED");
    EXPECT_EQ(value(QStringLiteral("SELECT closed_at FROM tickets WHERE id = ?"), {ticket}).toInteger(),
              m_clock->nowMs());
    EXPECT_EQ(value(QStringLiteral("SELECT paid_total FROM tickets WHERE id = ?"), {ticket}).toInteger(),
              3240);
    // A closed ticket takes no more payments.
    EXPECT_EQ(pay(cash, 100, ticket).error().code, "TICKET_NOT_ACTIVE");
}

TEST_F(PaymentServiceTest, RefusalsWriteNothing)
{
    // Most cases share this ticket, which works only because a refused payment leaves it
    // unchanged.
    const QString open = ticketOf({3000});
    const PaymentMethod inactive = method(QStringLiteral("Eski kart"), QStringLiteral("CARD"), false);
    // A copy of a valid card method with an id that is not stored, so the refusal has to come from
    // looking up the id and not from the fields passed in.
    PaymentMethod unknown = card;
    unknown.id = QStringLiteral("no-such-method");
    PaymentOptions noCustomer;
    PaymentOptions strangerCustomer;
    strangerCustomer.customerId = QStringLiteral("no-such-customer");
    PaymentOptions badForeign;
    badForeign.foreignTender = ForeignTender{Money(2000), QStringLiteral("eu"), 35.5};
    PaymentOptions twice;
    twice.itemQuantities = {{QStringLiteral("a"), Quantity(1000)}, {QStringLiteral("a"), Quantity(1000)}};

    const QString closed = ticketOf({3000});
    ASSERT_TRUE(pay(cash, 3000, closed).ok());
    const QString cancelled = openTakeaway();
    ASSERT_TRUE(awaitTask(m_service->cancelTicket(cancelled, userId)).ok());
    const QString merged = ticketOf({3000});
    setStatus(merged, QStringLiteral("MERGED"));

    struct Case
    {
        const char* name;
        PaymentMethod method;
        qint64 amount;
        QString ticket;
        PaymentOptions options;
        QString code;
    };
    // Each row breaks one rule, so the expected code does not depend on the order of the checks.
    // In the last row the options are filled by position and the fourth is the cap, so adding or
    // moving a member of PaymentOptions affects it. A cap of zero is refused as nothing due, not
    // treated as no cap.
    const QList<Case> cases{
        {"a zero tender", cash, 0, open, {}, "INVALID_AMOUNT"},
        {"a negative tender", cash, -500, open, {}, "INVALID_AMOUNT"},
        {"an overflowing tender", cash, std::numeric_limits<qint64>::max(), open, {}, "INVALID_AMOUNT"},
        {"an unknown method", unknown, 1000, open, {}, "METHOD_NOT_FOUND"},
        {"an inactive method", inactive, 1000, open, {}, "METHOD_INACTIVE"},
        {"an account payment without customer", account, 1000, open, noCustomer, "CUSTOMER_REQUIRED"},
        {"an account payment for nobody", account, 1000, open, strangerCustomer, "CUSTOMER_NOT_FOUND"},
        {"a broken foreign tender", cash, 1000, open, badForeign, "INVALID_FOREIGN_TENDER"},
        {"a line chosen twice", cash, 1000, open, twice, "INVALID_SELECTION"},
        {"a missing ticket", cash, 1000, QStringLiteral("no-such-ticket"), {}, "TICKET_NOT_FOUND"},
        {"a closed ticket", cash, 1000, closed, {}, "TICKET_NOT_ACTIVE"},
        {"a cancelled ticket", cash, 1000, cancelled, {}, "TICKET_NOT_ACTIVE"},
        {"a merged ticket", cash, 1000, merged, {}, "TICKET_NOT_ACTIVE"},
        {"a cap of nothing", cash, 1000, open, PaymentOptions{{}, {}, {}, Money::zero, {}, {}},
         "NOTHING_DUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each case, after the set-up payments and cancellation have made their
        // own entries.
        const qint64 outboxBefore = outboxCount();
        const Result<TenderSplit> split = pay(c.method, c.amount, c.ticket, c.options);
        ASSERT_FALSE(split.ok());
        EXPECT_EQ(split.error().code, c.code);
        EXPECT_EQ(outboxCount(), outboxBefore);
    }
    EXPECT_EQ(status(open), "OPEN");
}

TEST_F(PaymentServiceTest, AnAccountPaymentChargesTheCustomerAndNamesItOnTheTicket)
{
    const QString ticket = ticketOf({4500});
    // Read before paying, to be compared with the debit's description afterwards.
    const QString ticketNo = snapshot(ticket).ticket.ticketNo;
    PaymentOptions options;
    options.customerId = customerId;
    // A note of spaces counts as no note, so the debit's description falls back to the ticket
    // number.
    options.note = QStringLiteral("   ");
    ASSERT_TRUE(pay(account, 4500, ticket, options).ok());

    const QList<ResultRow> debits = query(
        QStringLiteral("SELECT customer_id, type, amount, ticket_id, payment_id, method_id, description FROM "
                       "account_transactions"));
    ASSERT_EQ(debits.size(), 1);
    const ResultRow& debit = debits.first();
    EXPECT_EQ(debit.at(0).toText(), customerId);
    EXPECT_EQ(debit.at(1).toText(), "DEBIT");
    EXPECT_EQ(debit.at(2).toInteger(), 4500);
    EXPECT_EQ(debit.at(3).toText(), ticket);
    EXPECT_EQ(debit.at(4).toText(), value(QStringLiteral("SELECT id FROM payments")).toText());
    // The debit points to the payment through payment_id and leaves method_id empty.
    EXPECT_TRUE(debit.at(5).isNull());
    EXPECT_EQ(debit.at(6).toText(), ticketNo);
    EXPECT_EQ(value(QStringLiteral("SELECT customer_id FROM tickets WHERE id = ?"), {ticket}).toText(),
              customerId);
    EXPECT_EQ(value(QStringLiteral("SELECT customer_id FROM payments")).toText(), customerId);
    // This payment settles the ticket, so the last event is the closing one and the payment is
    // second to last.
    const QJsonObject payload =
        QJsonDocument::fromJson(events(ticket).at(events(ticket).size() - 2).at(1).toText().toUtf8())
            .object();
    // The event holds the method's kind, ACCOUNT, not its display name "Cari".
    EXPECT_EQ(payload.value("method").toString(), "ACCOUNT");
    EXPECT_EQ(payload.value("customer").toString(), "Demir Ltd");
    EXPECT_EQ(status(ticket), "CLOSED");
}

TEST_F(PaymentServiceTest, ChosenLinesShareThePaymentOnlyWhenItSettlesThem)
{
    // 10.00 + 5.00 + 15.00 with 3.00 off: the first two lines are worth 15.00 − 1.50.
    const auto discounted = [&] {
        const QString ticket = ticketOf({1000, 500, 1500});
        ok(m_service->setDiscount(ticket, Money(300), std::nullopt, userId));
        return ticket;
    };
    // Finds a payment by its amount alone, so the amounts looked up must be unique in the
    // database. That is why the two tickets are settled with 1350 and 350.
    const auto allocations = [&](const QString& paymentAmount) {
        return query(
            QStringLiteral("SELECT a.ticket_item_id, a.quantity, a.amount FROM payment_item_allocations a "
                           "JOIN payments p ON p.id = a.payment_id WHERE p.amount = ") +
            paymentAmount + QStringLiteral(" ORDER BY a.rowid"));
    };
    const QString ticket = discounted();
    const TicketSnapshot before = snapshot(ticket);
    const QString first = before.items[0].id;
    const QString second = before.items[1].id;
    PaymentOptions chosen;
    chosen.itemQuantities = {{first, Quantity(1000)}, {second, Quantity(1000)}};
    chosen.splitGroup = QStringLiteral("ITEMS");
    // The chosen lines are 1500 of 3000 and bear half of the 300 discount: 1500 - 150 = 1350.
    chosen.cap = Money(1350);

    // A tender below the part allocates nothing; one that settles it allocates the part.
    ASSERT_TRUE(pay(card, 1000, ticket, chosen).ok());
    EXPECT_EQ(count(QStringLiteral("payment_item_allocations")), 0);
    // The ticket owes 2700 - 1000 = 1700 by now, so this tender settles the chosen part but not
    // the ticket.
    ASSERT_TRUE(pay(card, 1350, ticket, chosen).ok());
    QList<ResultRow> rows = allocations(QStringLiteral("1350"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].at(0).toText(), first);
    EXPECT_EQ(rows[0].at(1).toInteger(), 1000);
    // The 1350 is shared by line price, 1000 to 500, which gives 900 and 450.
    EXPECT_EQ(rows[0].at(2).toInteger(), 900);
    EXPECT_EQ(rows[1].at(0).toText(), second);
    EXPECT_EQ(rows[1].at(1).toInteger(), 1000);
    EXPECT_EQ(rows[1].at(2).toInteger(), 450);
    EXPECT_EQ(value(QStringLiteral("SELECT split_group FROM payments WHERE amount = 1350")).toText(),
              "ITEMS");
    EXPECT_EQ(snapshot(ticket).paidQuantityByItem.value(first), Quantity(1000));

    // A tender that settles what is left of a part shares only what it paid, and marks only the
    // units that money covers.
    const QString other = discounted();
    const TicketSnapshot otherBefore = snapshot(other);
    chosen.itemQuantities = {{otherBefore.items[0].id, Quantity(1000)},
                             {otherBefore.items[1].id, Quantity(1000)}};
    ASSERT_TRUE(pay(card, 1000, other, chosen).ok());
    // 1000 of the 1350 has been paid on this ticket, so 350 is left of the part.
    chosen.cap = Money(350);
    ASSERT_TRUE(pay(card, 350, other, chosen).ok());
    rows = allocations(QStringLiteral("350"));
    ASSERT_EQ(rows.size(), 2);
    // The shares must add up to the payment exactly. 350 × 900 / 1350 is 233.3, cut to 233, and
    // the second line gets the remaining 117.
    EXPECT_EQ(rows[0].at(2).toInteger() + rows[1].at(2).toInteger(), 350);
    EXPECT_EQ(rows[0].at(2).toInteger(), 233); // 900 : 450
    EXPECT_EQ(rows[0].at(1).toInteger(), 258); // 233 of 900 covers 0.258 of the unit
    // 117 of 450 covers exactly 0.26 of the unit.
    EXPECT_EQ(rows[1].at(1).toInteger(), 260);
}

TEST_F(PaymentServiceTest, ForeignCashKeepsItsTenderInThePaymentEvent)
{
    const QString ticket = ticketOf({1800, 1000});
    PaymentOptions options;
    options.splitGroup = QStringLiteral("AMOUNT");
    options.cap = Money(1800);
    // 50.00 EUR at a rate of 0.4 is worth 20.00, the 2000 passed as the tender. The cap of 1800
    // leaves 200 as change.
    options.foreignTender = ForeignTender{Money(5000), QStringLiteral("EUR"), 0.4};
    ASSERT_EQ(*pay(cash, 2000, ticket, options), (TenderSplit{Money(1800), Money(200)}));
    const QString paymentId = value(QStringLiteral("SELECT id FROM payments")).toText();
    // The ticket still owes 1000, so no closing event follows and the last event is the payment.
    const QString payload = events(ticket).last().at(1).toText();
    // Compares the raw text, so the order of the keys and the compact form are fixed too. The
    // amounts and tendered are in the till's currency, foreignAmount in minor units of the foreign
    // one.
    EXPECT_EQ(payload,
              QStringLiteral(R"({"method":"CASH","amount":1800,"split":"AMOUNT","paymentId":")") + paymentId +
                  QStringLiteral(R"(","tendered":2000,"currency":"EUR","foreignAmount":5000,"rate":0.4})"));
}
