/*
 * Runs the purger against seeded tickets, online orders and incoming calls and checks which rows
 * are marked deleted and which number it returns. Test tickets come from online orders flagged
 * isTest that are injected, taken in by pass() and accepted. Payment and delivery then finish one
 * of them while another stays open, and an ordinary ticket stands beside both as the control.
 * Deletion is judged by deleted_at, so a purged row remains in its table and the tests count live
 * rows before and after a run. Calls are judged by age on the fixture's clock or by the ticket
 * they name.
 */
#include "channels/PanelTestDataPurger.h"

#include "OnlineOrderFixture.h"
#include "payments/PaymentService.h"

namespace {

class PanelTestDataPurgerTest : public OnlineOrderFixture
{
protected:
    // Purged rows keep their place with deleted_at set, so a plain COUNT would not change. The
    // table name is put into the text because SQL placeholders cannot stand for a table.
    qint64 live(const QString& table)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted_at IS NULL").arg(table));
    }
    // Order ids follow the counter, so the first call in a test makes t1 and the second t2. The
    // tests name these ids directly, which makes the order of the calls matter.
    QString testTicket()
    {
        QJsonObject order = kebabOrder(QStringLiteral("t%1").arg(++m_orderCount));
        order.insert(QStringLiteral("isTest"), true);
        m_orders.inject(order);
        pass();
        return ok(m_repository->acceptOrder(order.value(QStringLiteral("id")).toString(), 10,
                                            OnlineTillTexts::forLanguage(false), userId));
    }
    // The purger is a temporary that lives until the end of this expression, so awaitTask has to
    // finish the task here.
    int run() { return awaitTask(PanelTestDataPurger(*m_database, *m_writer, m_clock).run()); }

    int m_orderCount = 0;
};

TEST_F(PanelTestDataPurgerTest, RemovesFinishedTestDataAndNothingElse)
{
    write(m_database->paymentMethods(), {{QStringLiteral("name"), QStringLiteral("Nakit")},
                                         {QStringLiteral("kind"), QStringLiteral("CASH")}});
    const PaymentMethod cash = *awaitTask(
        m_database->selectOne(m_database->paymentMethods(), QStringLiteral("WHERE kind = 'CASH'")));
    const QString paid = testTicket();
    const QString open = testTicket();
    const QString ordinary = ok(m_service->openTicket(TicketType::takeaway, userId));
    ok(m_service->addCartItem(std::nullopt, kebab, ordinary, userId));
    PaymentService payments(*m_service);
    ok(payments.recordPayment(cash, Money(25000), paid, userId));
    // The ordinary ticket gets the same payment as the test one, so a purge that chose by payment
    // alone would be caught.
    ok(payments.recordPayment(cash, Money(25000), ordinary, userId));
    ok(m_repository->applyOrderAction(QStringLiteral("t1"), QStringLiteral("DELIVERED"), {}));
    // The purge below is only meaningful if payment and delivery have really closed this ticket.
    ASSERT_EQ(snapshot(paid).ticket.status, QStringLiteral("CLOSED"));

    const qint64 ticketRows = live(QStringLiteral("ticket_items")) + live(QStringLiteral("payments")) +
                              live(QStringLiteral("ticket_events")) + live(QStringLiteral("tickets"));
    const int removed = run();
    // The paid ticket with its line, payment and events, and its delivered order.
    EXPECT_EQ(live(QStringLiteral("tickets")), 2);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM online_orders WHERE id = 't1' AND deleted_at IS NOT NULL")),
              1);
    // The order left is t2, whose ticket is still open.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM online_orders WHERE deleted_at IS NULL")), 1);
    const qint64 ticketRowsAfter = live(QStringLiteral("ticket_items")) + live(QStringLiteral("payments")) +
                                   live(QStringLiteral("ticket_events")) + live(QStringLiteral("tickets"));
    // The four tables summed do not include online_orders, so the delivered order adds the one. If
    // they lose 5 rows, the run must report 6.
    EXPECT_EQ(removed, ticketRows - ticketRowsAfter + 1);
    EXPECT_EQ(run(), 0);

    // The open test ticket goes once it is paid and closed.
    ok(payments.recordPayment(cash, Money(25000), open, userId));
    EXPECT_GT(run(), 0);
    EXPECT_EQ(live(QStringLiteral("tickets")), 1);
    EXPECT_EQ(snapshot(ordinary).payments.size(), 1);
}

TEST_F(PanelTestDataPurgerTest, TestCallsWaitForTheirGraceOrTheirTicket)
{
    // All ages are measured from this one reading: the calls are 100 s, 500 s and 500 s old.
    const qint64 now = m_clock->nowMs();
    const QString fresh =
        write(m_database->incomingCalls(), {{QStringLiteral("phone"), QStringLiteral("5551")},
                                            {QStringLiteral("received_at"), now - 100'000},
                                            {QStringLiteral("test_tag"), QStringLiteral("panel-test")}});
    const QString handled =
        write(m_database->incomingCalls(), {{QStringLiteral("phone"), QStringLiteral("5552")},
                                            {QStringLiteral("received_at"), now - 500'000},
                                            {QStringLiteral("handled_at"), now},
                                            {QStringLiteral("ticket_id"), QStringLiteral("gone")},
                                            {QStringLiteral("test_tag"), QStringLiteral("x")}});
    write(m_database->incomingCalls(), {{QStringLiteral("phone"), QStringLiteral("5553")},
                                        {QStringLiteral("received_at"), now - 500'000}});
    EXPECT_EQ(run(), 1); // the handled call whose ticket does not exist
    m_clock->advance(80'000);
    EXPECT_EQ(run(), 1); // the fresh one, now 180 s old
    // The survivor is the call without a test_tag, which stays although it is as old as the
    // handled one was.
    EXPECT_EQ(live(QStringLiteral("incoming_calls")), 1);
    Q_UNUSED(fresh);
    Q_UNUSED(handled);
}

} // namespace
