/*
 * Drives the customer account page, the customer list and the customer picker through their
 * widgets, found by object name in one test window, and then checks both the shown texts and the
 * stored rows. A test first writes customers, charges or collections through the services, then
 * opens a screen and waits until it has loaded before it clicks. Amounts passed to services and
 * read by SQL are in minor units, so a charge of 3000 appears as ₺30.00. A balance above zero is
 * debt and one below zero is the customer's credit.
 */
#include "data/tables/PaymentMethodsTable.h"
#include "payments/PaymentService.h"
#include "payments/ui/CheckoutFixture.h"
#include "payments/ui/customers/AccountActivityList.h"
#include "payments/ui/customers/CustomerAccountScreen.h"
#include "payments/ui/customers/CustomerPicker.h"
#include "payments/ui/customers/CustomersScreen.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class CustomerScreensTest : public CheckoutFixture
{
protected:
    // Dereferences the query result unchecked, so a live payment method of that kind has to exist
    // in the seeded data.
    PaymentMethod method(const QString& kind)
    {
        return *awaitTask(
            m_scope.database().selectOne(m_scope.database().paymentMethods(),
                                         QStringLiteral("WHERE kind = ? AND deleted_at IS NULL"), {kind}));
    }
    // A ticket of `price` put on the customer's account; the charge's id.
    QString charge(const QString& customerId, qint64 price)
    {
        const QString ticketId = openTicket({price});
        PaymentOptions options;
        options.customerId = customerId;
        PaymentService payments(tickets());
        // EXPECT is used because ASSERT macros only compile in functions returning void; a failed
        // payment is recorded and the helper still runs on to the query.
        EXPECT_TRUE(awaitTask(payments.recordPayment(method(QStringLiteral("ACCOUNT")), Money(price),
                                                     ticketId, userId(), options))
                        .ok());
        // Moves time on so that whatever is written next is later than this charge. The tests
        // depend on that gap to tell an older charge from a newer one and to have a later
        // collection listed on top.
        m_scope.clock().advance(1000);
        // The ticket was opened a few lines above, so its id is enough to find the charge.
        return awaitTask(m_scope.database().queryValue(
                             QStringLiteral("SELECT id FROM account_transactions WHERE ticket_id = '%1'")
                                 .arg(ticketId)))
            .toText();
    }
    // Builds a screen with the container's services first, the caller's arguments next and the
    // window as parent, which then owns it. A widget accepts only one layout, so call this once
    // per test.
    template <typename Screen, typename... Args> Screen* show(Args&&... args)
    {
        auto* layout = new QVBoxLayout(&m_window);
        auto* screen =
            new Screen(CustomerServices::from(container()), std::forward<Args>(args)..., &m_window);
        layout->addWidget(screen);
        return screen;
    }
    // Clears the field before typing, because forms may open with a value in it; an empty `typed`
    // therefore just empties the field. A missing field ends this helper only, not the calling
    // test.
    void type(const QString& key, const QString& typed)
    {
        auto* field = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(field) << key.toStdString();
        field->clear();
        QTest::keyClicks(field, typed);
    }
};

// The debt is 30.00 + 100.00 = 130.00, which the dialog offers as the first amount. Tenders of
// 120.00 and 80.00 make 200.00, so 70.00 is left over once both charges are settled.
TEST_F(CustomerScreensTest, ACollectionOverTwoTendersSettlesTheTickedChargeFirst)
{
    const QString customerId = addCustomer(QStringLiteral("Kaya Ltd"), std::nullopt);
    const QString older = charge(customerId, 3000);
    const QString newer = charge(customerId, 10000);
    auto* page = show<CustomerAccountScreen>(customerId);
    ASSERT_TRUE(waitUntil(
        [&] { return page->isLoaded() && findVisible(&m_window, QStringLiteral("customer-collect")); }));
    EXPECT_EQ(text(QStringLiteral("account-open-count")), QStringLiteral("2"));
    // The button can be visible while still disabled, and a click on a disabled button does
    // nothing, so its enabled state is awaited separately.
    ASSERT_TRUE(waitUntil([&] {
        return findVisible<QPushButton>(&m_window, QStringLiteral("customer-collect"))->isEnabled();
    }));
    click(QStringLiteral("customer-collect"));
    ASSERT_TRUE(shows(QStringLiteral("collect-amount-0")));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("collect-amount-0"))->text(),
              QStringLiteral("130.00"));

    // Nothing to collect is refused at the field.
    type(QStringLiteral("collect-amount-0"), QString());
    click(QStringLiteral("appDialogPrimary"));
    EXPECT_TRUE(waitUntil([&] { return !text(QStringLiteral("collect-amount-0-error")).isEmpty(); }));
    // The refusal leaves the dialog open: the steps below go on typing into the same field.
    EXPECT_EQ(text(QStringLiteral("collect-amount-0-error")), QStringLiteral("Enter an amount above 0"));

    // Replaces the prefilled 130.00, so that neither tender alone matches the debt and the split
    // between charges can be seen.
    type(QStringLiteral("collect-amount-0"), QStringLiteral("120"));
    click(QStringLiteral("collect-add-part"));
    type(QStringLiteral("collect-amount-1"), QStringLiteral("80"));
    EXPECT_EQ(text(QStringLiteral("collect-total")), QStringLiteral("₺200.00"));
    EXPECT_EQ(text(QStringLiteral("collect-credit-hint")),
              QStringLiteral("₺70.00 above the debt stays as credit."));
    // Ticks the newer charge so that it is settled ahead of the older one. Without a tick the
    // older goes first, as the activity test below shows.
    click(QStringLiteral("charge-") + newer);
    click(QStringLiteral("appDialogPrimary"));
    EXPECT_EQ(notice(), QStringLiteral("Payment recorded"));

    // The first tender settles the ticked charge, the second the older one; 70.00 stays as credit.
    struct Allocation
    {
        qint64 tender;
        QString debit;
        qint64 amount;
    };
    // The 12000 tender pays the ticked 10000 and has 2000 left for the older charge of 3000. The
    // 8000 tender pays the remaining 1000, and its other 7000 has no debt to go to.
    for (const Allocation& a :
         {Allocation{12000, newer, 10000}, Allocation{12000, older, 2000}, Allocation{8000, older, 1000}}) {
        SCOPED_TRACE(a.amount);
        // The credit row is found by its amount, which works only because the two tenders differ.
        // Each expected allocation must exist exactly once.
        EXPECT_EQ(count(QStringLiteral(
                            "SELECT COUNT(*) FROM account_payment_allocations p JOIN account_transactions c "
                            "ON c.id = p.credit_txn_id WHERE c.amount = %1 AND p.debit_txn_id = '%2' "
                            "AND p.amount = %3")
                            .arg(a.tender)
                            .arg(a.debit)
                            .arg(a.amount)),
                  1);
    }
    // 13000 charged less 20000 collected gives -7000, the credit announced in the dialog.
    EXPECT_EQ(awaitTask(customers().queryCustomerBalance(customerId)), Money(-7000));
}

// The balance runs 30.00, 130.00 and 80.00 from the oldest row to the newest, while the list shows
// them in reverse. The 50.00 collected covers the older 30.00 and takes 20.00 off the newer
// 100.00, leaving 80.00 of it open.
TEST_F(CustomerScreensTest, TheActivityListsTheNewestFirstWithItsRunningBalance)
{
    const QString customerId = addCustomer(QStringLiteral("Kaya Ltd"), std::nullopt);
    charge(customerId, 3000);
    const QString newer = charge(customerId, 10000);
    const PaymentMethod cash = method(QStringLiteral("CASH"));
    // Recorded through the service, without the dialog. The clock has already moved past the last
    // charge, so this is the newest entry.
    ASSERT_TRUE(awaitTask(customers().recordCollection(customerId, std::nullopt, {{Money(5000), cash.id}}, {},
                                                       userId()))
                    .ok());
    // The row title shows the ticket's number, not its id, so the number is looked up in two
    // steps: from charge to ticket, then from ticket to `ticket_no`.
    const QString newerTicket =
        awaitTask(m_scope.database().queryValue(QStringLiteral("SELECT ticket_id FROM account_transactions "
                                                               "WHERE id = '%1'")
                                                    .arg(newer)))
            .toText();
    const QString newerNumber =
        awaitTask(m_scope.database().queryValue(
                      QStringLiteral("SELECT ticket_no FROM tickets WHERE id = '%1'").arg(newerTicket)))
            .toText();
    auto* page = show<CustomerAccountScreen>(customerId);
    ASSERT_TRUE(waitUntil([&] { return page->isComplete(); }));
    auto* list = findVisible<AccountActivityList>(&m_window, QStringLiteral("accountActivity"));
    ASSERT_TRUE(list);
    const AccountActivityModel& rows = *list->activity();
    ASSERT_EQ(rows.rowCount(), 3);
    // Expected texts of one row, listed from the top down. An empty title is skipped, and an empty
    // `subtitleEnd` matches whatever the subtitle is, since every string ends with the empty one.
    struct Row
    {
        QString title;
        QString subtitleEnd;
        QString amount;
        QString balance;
    };
    // The collection settles the older charge first; the newest row carries the account's balance.
    for (int i = 0;
         const Row& expected :
         {Row{QStringLiteral("Payment · ") + cash.name,
              {},
              QStringLiteral("− ₺50.00"),
              QStringLiteral("Balance ₺80.00")},
          Row{QStringLiteral("Ticket ") + newerNumber, QStringLiteral("Open: ₺80.00"),
              QStringLiteral("+ ₺100.00"), QStringLiteral("Balance ₺130.00")},
          Row{{}, QStringLiteral("Settled"), QStringLiteral("+ ₺30.00"), QStringLiteral("Balance ₺30.00")}}) {
        SCOPED_TRACE(i);
        // The index moves on here, after the trace above has taken the current row number.
        const AccountActivityLine& line = rows.line(i++);
        if (!expected.title.isEmpty()) {
            EXPECT_EQ(line.title, expected.title);
        }
        EXPECT_TRUE(line.subtitle.endsWith(expected.subtitleEnd)) << line.subtitle.toStdString();
        EXPECT_EQ(line.amount, expected.amount);
        EXPECT_EQ(line.balance, expected.balance);
    }

    // A charge opens its ticket; the collection has none to open.
    const QModelIndex collection = rows.index(0);
    // Item views take mouse events on their viewport, and `visualRect` is given in viewport
    // coordinates, so the click must be sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(collection).center());
    // Pending events are handled first; otherwise the check that nothing opened could pass merely
    // because it came too early.
    UiTestWindow::settle();
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("ticketDetails")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(1)).center());
    EXPECT_TRUE(shows(QStringLiteral("ticketDetails")));
}

// Runs the deletion twice on one page: refused with 5.00 owing, then accepted after a collection
// of the same 5.00.
TEST_F(CustomerScreensTest, ACustomerIsDeletedOnlyAtAZeroBalance)
{
    const QString customerId = addCustomer(QStringLiteral("Kaya Ltd"), std::nullopt);
    charge(customerId, 500);
    auto* page = show<CustomerAccountScreen>(customerId);
    ASSERT_TRUE(waitUntil(
        [&] { return page->isLoaded() && findVisible(&m_window, QStringLiteral("customer-delete")); }));
    click(QStringLiteral("customer-delete"));
    click(QStringLiteral("confirmDeleteConfirm"));
    EXPECT_EQ(notice(),
              QStringLiteral("An account with a balance cannot be deleted; deactivate it instead."));
    // The notice alone does not prove the refusal, so the customer is read back from the data.
    EXPECT_TRUE(awaitTask(customers().getCustomer(customerId)).has_value());

    ASSERT_TRUE(awaitTask(customers().recordCollection(customerId, std::nullopt,
                                                       {{Money(500), method(QStringLiteral("CASH")).id}}, {},
                                                       userId()))
                    .ok());
    // The collection was written behind the open page. Waiting for the count to reach 0 makes sure
    // the page has picked it up before delete is pressed again.
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("account-open-count")) == QStringLiteral("0"); }));
    click(QStringLiteral("customer-delete"));
    click(QStringLiteral("confirmDeleteConfirm"));
    // Deletion finishes some time after the click, so the lookup is repeated until it no longer
    // returns the customer.
    EXPECT_TRUE(waitUntil([&] { return !awaitTask(customers().getCustomer(customerId)).has_value(); }));
    // The ledger stays.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM account_transactions WHERE customer_id = '%1'")
                        .arg(customerId)),
              2);
}

// Sets up one customer in debt, one in credit and one at zero. The debt of 1500 exceeds its limit
// of 1000, so it counts as over the limit too. The expected total of customers is read from the
// table, which keeps the test independent of how many are seeded.
TEST_F(CustomerScreensTest, TheListSumsWhatIsOwedAndMarksEachSide)
{
    const QString owes = addCustomer(QStringLiteral("Borçlu"), 1000);
    charge(owes, 1500);
    const QString credit = addCustomer(QStringLiteral("Alacaklı"), std::nullopt);
    // A collection with no charge to settle leaves the whole 250 as credit.
    ASSERT_TRUE(awaitTask(customers().recordCollection(credit, std::nullopt,
                                                       {{Money(250), method(QStringLiteral("CASH")).id}}, {},
                                                       userId()))
                    .ok());
    addCustomer(QStringLiteral("Sıfır"), std::nullopt);
    show<CustomersScreen>();
    // Every live customer counts, the seeded ones too.
    const QString inDebt =
        QStringLiteral("1 / %1").arg(count(QStringLiteral("SELECT COUNT(*) FROM customers")));
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("summary-in-debt")) == inDebt; }));
    // Only debts are summed: the other customer's 2.50 credit is not taken off, which would have
    // given ₺12.50.
    EXPECT_EQ(text(QStringLiteral("summary-receivable")), QStringLiteral("₺15.00"));
    EXPECT_EQ(text(QStringLiteral("summary-over-limit")), QStringLiteral("1"));
    QWidget* creditRow = findVisible(&m_window, QStringLiteral("customer-Alacaklı"));
    ASSERT_TRUE(creditRow);
    EXPECT_EQ(visibleText(creditRow, QStringLiteral("balance-amount")), QStringLiteral("₺2.50"));
    // The leading space belongs to the label's text.
    EXPECT_EQ(visibleText(creditRow, QStringLiteral("balance-side")), QStringLiteral(" Cr"));
    QWidget* owingRow = findVisible(&m_window, QStringLiteral("customer-Borçlu"));
    ASSERT_TRUE(owingRow);
    EXPECT_TRUE(findVisible(owingRow, QStringLiteral("balance-over-limit")));
    QWidget* zeroRow = findVisible(&m_window, QStringLiteral("customer-Sıfır"));
    ASSERT_TRUE(zeroRow);
    // A zero balance is neither debt nor credit, so its row carries no side mark.
    EXPECT_FALSE(findVisible(zeroRow, QStringLiteral("balance-side")));
}

// A user who may not create accounts alone starts from the picker. The form must stay hidden until
// the approval is given, and the created customer must come back as the picker's result.
TEST_F(CustomerScreensTest, ThePickersNewAccountAsksForTheSameApprovalAsTheList)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    // The outer optional tells whether the picker has ended, the inner one whether it ended with a
    // customer. A single optional could not tell a running picker from a cancelled one.
    std::optional<std::optional<Customer>> picked;
    // The lambda takes its data as parameters, not captures. Parameters are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement, before the flow resumes.
    detachTask([](QCoro::Task<std::optional<Customer>> running,
                  std::optional<std::optional<Customer>>* out) -> QCoro::Task<void> {
        *out = co_await std::move(running);
    }(pickCustomer(&m_window, CustomerServices::from(container())), &picked));
    ASSERT_TRUE(shows(QStringLiteral("customer-search")));
    type(QStringLiteral("customer-search"), QStringLiteral("Deniz"));
    click(QStringLiteral("customer-quick-add"));
    ASSERT_TRUE(shows(QStringLiteral("approvalSheet")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("customerForm")));
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    ASSERT_TRUE(shows(QStringLiteral("customerForm")));
    // The text searched for is carried into the form as the new customer's name.
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("customer-name"))->text(),
              QStringLiteral("Deniz"));
    click(QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    EXPECT_EQ((*picked)->name, QStringLiteral("Deniz"));
    // The approved creation is logged once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'customer.create'")), 1);
}

} // namespace
