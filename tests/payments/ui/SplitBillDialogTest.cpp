/*
 * Drives the bill-splitting dialog with real clicks, then checks the labels on screen and the rows
 * in the database. split() starts the dialog as a detached task whose answer lands in m_split,
 * stepper() chooses people or item units, and payPartInCash() takes one part through the checkout.
 * The calls have to come in that order, after a ticket has been opened. While the dialog is open
 * m_split stays empty, so waiting for it to hold a value is how a test notices the end.
 */
#include "payments/ui/SplitBillDialog.h"

#include "payments/ui/CheckoutFixture.h"

namespace {

class SplitBillDialogTest : public CheckoutFixture
{
protected:
    void split(const QString& ticketId)
    {
        m_split.reset();
        // The task ends only after clicks the test has yet to make, so awaiting it here would
        // never return. The lambda captures nothing and takes the task and the pointer as
        // parameters, because a coroutine keeps its parameters alive while captures would die with
        // the temporary lambda.
        detachTask([](QCoro::Task<bool> running, std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await std::move(running);
        }(showSplitBillDialog(&m_window, CheckoutServices::from(container()), ticketId), &m_split));
        ASSERT_TRUE(shows(QStringLiteral("split-pay")));
    }
    // Pays the part the button offers in cash, exactly, and closes the checkout.
    void payPartInCash()
    {
        click(QStringLiteral("split-pay"));
        ASSERT_TRUE(shows(QStringLiteral("payment-take")));
        click(QStringLiteral("method-CASH"));
        click(QStringLiteral("payment-take"));
        ASSERT_TRUE(shows(QStringLiteral("payment-done")));
        click(QStringLiteral("payment-done"));
        // Waits until the checkout is gone, so that later clicks and label checks meet the split
        // dialog again.
        ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("checkout")); }));
    }
    void stepper(const QString& rowKey, const QString& button)
    {
        // The dialog shows its buttons at once and its rows once the ticket is read.
        ASSERT_TRUE(shows(rowKey)) << rowKey.toStdString();
        QWidget* row = findVisible(&m_window, rowKey);
        // Searched inside the row, because the people row and the item rows use the same button
        // name.
        QWidget* press = findVisible(row, button);
        ASSERT_TRUE(press);
        QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
        UiTestWindow::settle();
    }

    std::optional<bool> m_split;
};

TEST_F(SplitBillDialogTest, EqualSharesAreTakenOnePersonAtATimeUntilNothingIsDue)
{
    const QString ticketId = openTicket({10000});
    split(ticketId);
    click(QStringLiteral("split-equal"));
    stepper(QStringLiteral("split-people"), QStringLiteral("qty-plus"));
    // One press on plus makes three people. 10000 / 3 leaves a remainder of 1, so the label shows
    // the share rounded up while the button takes the share rounded down.
    EXPECT_EQ(text(QStringLiteral("split-share")), QStringLiteral("₺33.34"));
    EXPECT_EQ(findVisible<QPushButton>(&m_window, QStringLiteral("split-pay"))->text(),
              QStringLiteral("Pay One Share · ₺33.33"));
    payPartInCash();
    ASSERT_TRUE(waitUntil([&] {
        return findVisible<QPushButton>(&m_window, QStringLiteral("split-pay"))->text() ==
               QStringLiteral("Pay One Share · ₺33.33");
    }));
    // 10000 - 3333 = 6667 for two people, which again gives 3333 now and 3334 as the larger share.
    EXPECT_EQ(text(QStringLiteral("split-remaining")), QStringLiteral("Remaining: ₺66.67"));
    EXPECT_EQ(text(QStringLiteral("split-share")), QStringLiteral("₺33.34"));
    payPartInCash();
    ASSERT_TRUE(waitUntil([&] {
        // The last person pays all that is left, 6667 - 3333 = 3334, so the shares add up to the
        // full bill.
        return findVisible<QPushButton>(&m_window, QStringLiteral("split-pay"))->text() ==
               QStringLiteral("Pay One Share · ₺33.34");
    }));
    payPartInCash();
    ASSERT_TRUE(waitUntil([&] { return m_split.has_value(); }));
    EXPECT_TRUE(*m_split);
    QList<qint64> amounts;
    // The number in the group is how many people were still to pay, so it counts down and each
    // payment can be looked up by its own group.
    for (const QString& group :
         {QStringLiteral("EQUAL:3"), QStringLiteral("EQUAL:2"), QStringLiteral("EQUAL:1")})
        amounts.append(
            value(QStringLiteral("SELECT amount FROM payments WHERE split_group = '%1'").arg(group)));
    EXPECT_EQ(amounts, (QList<qint64>{3333, 3333, 3334}));
}

TEST_F(SplitBillDialogTest, ChosenItemsArePaidAndAllocatedToTheirLines)
{
    const QString ticketId = openTicket({1000, 500});
    split(ticketId);
    stepper(QStringLiteral("split-item-Item 1"), QStringLiteral("qty-plus"));
    EXPECT_EQ(findVisible<QPushButton>(&m_window, QStringLiteral("split-pay"))->text(),
              QStringLiteral("Pay Selected · ₺10.00"));
    payPartInCash();
    // The two 1000s differ in unit: the quantity is in thousandths, so one piece, and the amount
    // is ₺10.00.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payment_item_allocations a JOIN ticket_items i "
                                   "ON i.id = a.ticket_item_id WHERE i.product_name_snapshot = 'Item 1' "
                                   "AND a.quantity = 1000 AND a.amount = 1000")),
              1);
    // The paid line has no unit left to choose; the choice was cleared.
    ASSERT_TRUE(waitUntil([&] {
        return findVisible<QPushButton>(&m_window, QStringLiteral("split-pay"))->text() ==
               QStringLiteral("Pay Selected · ₺0.00");
    }));
    click(QStringLiteral("split-close"));
    ASSERT_TRUE(waitUntil([&] { return m_split.has_value(); }));
    // Item 2's ₺5.00 is still due, so closing answers false and the ticket has to stay open.
    EXPECT_FALSE(*m_split);
    EXPECT_EQ(
        count(
            QStringLiteral("SELECT COUNT(*) FROM tickets WHERE status = 'OPEN' AND id = '%1'").arg(ticketId)),
        1);
}

} // namespace
