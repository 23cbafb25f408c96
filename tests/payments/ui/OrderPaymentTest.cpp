/*
 * Takes payment from the order screen and checks what becomes of the sale afterwards. `openSale`
 * puts one product on a new ticket, and each test then opens the checkout and pays in full or in
 * part. A full payment closes the ticket and clears the screen, while a partial one keeps the
 * ticket there.
 */
#include "payments/ui/CheckoutFixture.h"
#include "pos/ui/OrderScreen.h"
#include "support/ManualScheduler.h"

#include <QVBoxLayout>

namespace {

class OrderPaymentTest : public CheckoutFixture
{
protected:
    OrderPaymentTest()
        : CheckoutFixture(QSize(1400, 900))
    {
    }
    // Call this first, once per test: it sets `m_screen` and adds the window's only layout. The
    // scheduler is overridden before the screen is built, so the screen cannot pick up the real
    // one.
    void openSale()
    {
        container().overrideWith(ticketLockSchedulerProvider, m_scheduler);
        auto* layout = new QVBoxLayout(&m_window);
        m_screen = new OrderScreen(OrderScreenServices::from(container()), {}, &m_window);
        layout->addWidget(m_screen);
        ASSERT_TRUE(waitUntil([&] { return !m_screen->isLoading(); }));
        click(QStringLiteral("product-Ayran"));
        ASSERT_TRUE(waitUntil(
            [&] { return m_screen->snapshot() && !m_screen->snapshot()->normalItems().isEmpty(); }));
    }

    // Runs on a manual clock of its own, separate from other clocks.
    std::shared_ptr<ManualScheduler> m_scheduler =
        std::make_shared<ManualScheduler>(std::make_shared<ManualClock>());
    // Null until `openSale` has run; the window owns the screen as its parent.
    OrderScreen* m_screen = nullptr;
};

TEST_F(OrderPaymentTest, PayNowSendsTheLinesAndLeavesTheSaleOncePaidInFull)
{
    openSale();
    // Copied now, because the screen gives up its ticket id once the sale is paid.
    const QString ticketId = *m_screen->ticketId();
    click(QStringLiteral("order-pay"));
    ASSERT_TRUE(shows(QStringLiteral("payment-take")));
    // Unsent lines go to the kitchen before anything is paid.
    EXPECT_EQ(count(QStringLiteral(
                        "SELECT COUNT(*) FROM ticket_items WHERE kitchen_status = 'NEW' AND ticket_id = '%1'")
                        .arg(ticketId)),
              0);
    click(QStringLiteral("method-CASH"));
    click(QStringLiteral("payment-take"));
    ASSERT_TRUE(shows(QStringLiteral("payment-done")));
    click(QStringLiteral("payment-done"));
    // Paid in full: the quick sale starts over.
    EXPECT_TRUE(waitUntil([&] { return !m_screen->ticketId(); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE status = 'CLOSED' AND id = '%1'")
                        .arg(ticketId)),
              1);
}

TEST_F(OrderPaymentTest, APartlyPaidTicketStaysOnTheScreenAfterATapOutside)
{
    openSale();
    const QString ticketId = *m_screen->ticketId();
    click(QStringLiteral("order-pay"));
    ASSERT_TRUE(shows(QStringLiteral("payment-take")));
    click(QStringLiteral("method-CARD"));
    // Enters less than the price, which leaves the ticket open.
    keys(QStringLiteral("1"));
    click(QStringLiteral("payment-take"));
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Partial payment taken")));
    tapOutside();
    ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("checkout")); }));
    EXPECT_EQ(m_screen->ticketId(), std::optional<QString>(ticketId));
}

} // namespace
