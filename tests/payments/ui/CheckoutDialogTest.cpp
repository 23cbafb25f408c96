/*
 * Plays a cashier at the payment dialog: each test opens it on a ticket, presses its buttons by
 * key, and reads the labels and notices as they appear. What the screen claims is then compared
 * with the rows in the database, and the result handed back on closing is checked last. That
 * result holds two flags, first whether the ticket was completed, then whether anything was paid.
 * Keypad input is in whole currency units while stored amounts are in hundredths, so typing 50
 * stores 5000.
 */
#include "payments/ui/CheckoutDialog.h"

#include "payments/ui/CheckoutFixture.h"

namespace {

using CheckoutDialogTest = CheckoutFixture;

TEST_F(CheckoutDialogTest, CashAboveTheDueGivesChangeAndCompletesTheTicket)
{
    const QString ticketId = openTicket({3240});
    checkout({ticketId, {}, {}, {}, {}});
    click(QStringLiteral("method-CASH"));
    keys(QStringLiteral("50"));
    // 50.00 handed over for 32.40 leaves 17.60, shown while typing and before anything is written.
    EXPECT_EQ(text(QStringLiteral("payment-change")), QStringLiteral("Change: ₺17.60"));
    click(QStringLiteral("payment-take"));
    ASSERT_TRUE(shows(QStringLiteral("payment-completed")));
    EXPECT_EQ(text(QStringLiteral("payment-completed-change")), QStringLiteral("Change: ₺17.60"));
    // The figures beside the completion are the ticket as the payment left it.
    UiTestWindow::settle();
    EXPECT_EQ(text(QStringLiteral("payment-remaining")), QStringLiteral("₺0.00"));
    // The amount is what the ticket received, not what was handed over: 3240 of the 5000 tendered,
    // with 1760 given back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE amount = 3240 AND tendered = 5000 "
                                   "AND change = 1760 AND ticket_id = '%1'")
                        .arg(ticketId)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE status = 'CLOSED' AND id = '%1'")
                        .arg(ticketId)),
              1);
    // Completing the ticket does not close the dialog; the result arrives only after this press,
    // so the cashier has time to read the change.
    click(QStringLiteral("payment-done"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(*m_result, (CheckoutResult{true, true}));
}

TEST_F(CheckoutDialogTest, BanknotesAddUpAndADigitStartsANewAmount)
{
    checkout({openTicket({3240}), {}, {}, {}, {}});
    click(QStringLiteral("method-CASH"));
    click(QStringLiteral("note-20"));
    click(QStringLiteral("note-20"));
    // Two notes of 20 are summed, and an amount written by notes is shown with both decimals.
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("₺ 40.00"));
    EXPECT_EQ(text(QStringLiteral("payment-change")), QStringLiteral("Change: ₺7.60"));
    // A digit after a note replaces the sum instead of being appended to 40.00. Typed amounts
    // appear as typed, without added decimals.
    keys(QStringLiteral("5"));
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("₺ 5"));
    keys(QStringLiteral("<"));
    // An empty amount takes nothing.
    EXPECT_FALSE(findVisible<QPushButton>(&m_window, QStringLiteral("payment-take"))->isEnabled());
}

// The keypad's decimal key, what it types and the banknotes it writes follow the money format
// of the checkout's language, and the amount typed reads as that format reads.
class CheckoutMarkTest : public CheckoutFixture, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // The base class takes the window size before the language, so the default size has to be
    // repeated here to reach the second argument.
    CheckoutMarkTest()
        : CheckoutFixture(QSize(1280, 800), GetParam())
    {
    }
};

TEST_P(CheckoutMarkTest, TheKeypadTypesAndShowsTheMarkOfTheMoneyFormat)
{
    const bool turkish = GetParam() == AppLanguage::tr;
    const QString mark = turkish ? QStringLiteral(",") : QStringLiteral(".");
    const QString ticketId = openTicket({3240});
    checkout({ticketId, {}, {}, {}, {}});
    EXPECT_EQ(text(QStringLiteral("payment-remaining")), QStringLiteral("₺32") + mark + QStringLiteral("40"));
    auto* decimalKey = findVisible<QAbstractButton>(&m_window, QStringLiteral("pinKey-decimal"));
    ASSERT_TRUE(decimalKey);
    EXPECT_EQ(decimalKey->text(), mark);
    click(QStringLiteral("method-CASH"));
    // The comma stands for the decimal key in both languages; what the key writes is the mark
    // under test.
    keys(QStringLiteral("12,5"));
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("₺ 12") + mark + QStringLiteral("5"));
    // A note pressed after typing starts afresh: the field shows 50.00, not 62.50, and the change
    // is 50.00 − 32.40 = 17.60.
    click(QStringLiteral("note-50"));
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("₺ 50") + mark + QStringLiteral("00"));
    EXPECT_EQ(text(QStringLiteral("payment-change")),
              (turkish ? QStringLiteral("Para üstü: ") : QStringLiteral("Change: ")) + QStringLiteral("₺17") +
                  mark + QStringLiteral("60"));
    // Typed over the note, 20 and a half must be stored as 2050 under either mark. It is less than
    // the 32.40 due, so it is taken as a partial payment.
    keys(QStringLiteral("20,5"));
    click(QStringLiteral("payment-take"));
    EXPECT_TRUE(waitUntil(
        [&] { return count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE amount = 2050")) == 1; }));
}

// Turkish writes a comma and English a point, so running both catches an amount that is shown with
// one mark and read with the other.
INSTANTIATE_TEST_SUITE_P(BothLanguages,
                         CheckoutMarkTest,
                         ::testing::Values(AppLanguage::tr, AppLanguage::en));

TEST_F(CheckoutDialogTest, EurosAreTakenAtTheStoredRateWithChangeInTheStoreCurrency)
{
    CurrencyService& currency = container().read(currencyServiceProvider);
    ExchangeRates rates;
    // One euro is worth 35.50 in the store currency. Both the rate and the acceptance are stored
    // before the dialog opens, and the currency selector then appears for cash.
    rates.insert(QStringLiteral("EUR"), 35.5);
    awaitTask(currency.saveRates(rates));
    awaitTask(currency.setAcceptedCurrencies({QStringLiteral("EUR")}));
    const QString ticketId = openTicket({10000});
    checkout({ticketId, {}, {}, {}, {}});
    click(QStringLiteral("method-CASH"));
    ASSERT_TRUE(shows(QStringLiteral("payment-currency")));
    chooseCurrency(QStringLiteral("EUR"));
    // Choosing the currency offers the whole due converted: 100.00 / 35.5 = 2.816…, shown as 2.82.
    // A cent less would be worth only 99.755 and leave the ticket short.
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("€2.82"));
    keys(QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("payment-currency-info")),
              QStringLiteral("Equals ₺106.50 · 1 EUR = ₺35.50"));
    EXPECT_EQ(text(QStringLiteral("payment-change")), QStringLiteral("Change: ₺6.50"));
    click(QStringLiteral("payment-take"));
    ASSERT_TRUE(shows(QStringLiteral("payment-completed")));
    // The payment row is kept in the store currency throughout; the 3.00 euros handed over survive
    // only in the event's payload, as 300 hundredths.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE amount = 10000 AND tendered = 10650 "
                                   "AND change = 650 AND ticket_id = '%1'")
                        .arg(ticketId)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ticket_events WHERE type = 'PAYMENT' AND "
                                   "json_extract(payload_json, '$.foreignAmount') = 300 AND "
                                   "json_extract(payload_json, '$.currency') = 'EUR'")),
              1);
}

TEST_F(CheckoutDialogTest, ACurrencyWhoseRateWentAwayTakesNothing)
{
    CurrencyService& currency = container().read(currencyServiceProvider);
    ExchangeRates rates;
    rates.insert(QStringLiteral("EUR"), 35.5);
    awaitTask(currency.saveRates(rates));
    awaitTask(currency.setAcceptedCurrencies({QStringLiteral("EUR")}));
    checkout({openTicket({10000}), {}, {}, {}, {}});
    click(QStringLiteral("method-CASH"));
    ASSERT_TRUE(shows(QStringLiteral("payment-currency")));
    chooseCurrency(QStringLiteral("EUR"));
    keys(QStringLiteral("3"));
    // Saving an empty set removes the stored rate while an amount in euros is already typed.
    awaitTask(currency.saveRates({}));
    // The selector disappearing shows that the open dialog has learned of the change; pressing
    // earlier would test a different moment.
    ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("payment-currency")); }));
    click(QStringLiteral("payment-take"));
    // The typed 3 must not be taken quietly as 3.00 in the store currency. The payment is refused
    // and the button stays usable.
    EXPECT_EQ(notice(), QStringLiteral("The foreign amount, currency or rate is not valid"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments")), 0);
    EXPECT_TRUE(findVisible<QPushButton>(&m_window, QStringLiteral("payment-take"))->isEnabled());
}

TEST_F(CheckoutDialogTest, ATapOutsideAfterAPartialPaymentReportsWhatWasPaid)
{
    const QString ticketId = openTicket({3240});
    checkout({ticketId, {}, {}, {}, {}});
    click(QStringLiteral("method-CARD"));
    keys(QStringLiteral("10"));
    click(QStringLiteral("payment-take"));
    // 32.40 − 10.00 = 22.40. Waiting for this notice first also means the payment is stored before
    // its id is looked up below.
    EXPECT_EQ(notice(), QStringLiteral("Partial payment taken, remaining: ₺22.40"));
    ASSERT_TRUE(
        shows(QStringLiteral("payment-taken-") +
              awaitTask(m_scope.database().queryValue(
                            QStringLiteral("SELECT id FROM payments WHERE ticket_id = '%1'").arg(ticketId)))
                  .toText()));
    tapOutside();
    ASSERT_TRUE(closed());
    // Leaving by the backdrop is not a cancellation of what was taken: the ticket is not
    // completed, but the caller still learns that money was paid.
    EXPECT_EQ(*m_result, (CheckoutResult{false, true}));
}

TEST_F(CheckoutDialogTest, ARefusedTenderShowsTheServicesReasonAndWritesNothing)
{
    const QString ticketId = openTicket({3240});
    checkout({ticketId, {}, {}, {}, {}});
    click(QStringLiteral("method-CARD"));
    keys(QStringLiteral("50"));
    click(QStringLiteral("payment-take"));
    // Only cash can give change, so a card tender of 50.00 against 32.40 is refused as a whole and
    // not cut down to the due.
    EXPECT_EQ(notice(), QStringLiteral("A non-cash payment cannot exceed the amount due (32.40)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments")), 0);
    // The form keeps what was typed and takes the next try.
    EXPECT_EQ(text(QStringLiteral("payment-amount")), QStringLiteral("₺ 50"));
    EXPECT_TRUE(findVisible<QPushButton>(&m_window, QStringLiteral("payment-take"))->isEnabled());
    click(QStringLiteral("checkout-close"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(*m_result, (CheckoutResult{false, false}));
}

TEST_F(CheckoutDialogTest, ACappedPartCompletesTheDialogWhileTheTicketStaysOpen)
{
    const QString ticketId = openTicket({6000});
    // The third value caps what this checkout takes and the last one labels the payment's split
    // group. Of the ticket's 60.00 only 25.00 is asked for here.
    checkout({ticketId, {}, Money(2500), {}, QStringLiteral("AMOUNT")});
    EXPECT_EQ(text(QStringLiteral("payment-remaining")), QStringLiteral("₺25.00"));
    click(QStringLiteral("method-CASH"));
    keys(QStringLiteral("30"));
    click(QStringLiteral("payment-take"));
    ASSERT_TRUE(shows(QStringLiteral("payment-completed")));
    EXPECT_EQ(text(QStringLiteral("payment-completed-change")), QStringLiteral("Change: ₺5.00"));
    click(QStringLiteral("payment-done"));
    ASSERT_TRUE(closed());
    // The dialog is done because its part is paid, yet the first flag stays false: 35.00 of the
    // ticket is still owed.
    EXPECT_EQ(*m_result, (CheckoutResult{false, true}));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE split_group = 'AMOUNT' AND amount = 2500")),
        1);
}

TEST_F(CheckoutDialogTest, AnAccountPaymentPastTheLimitNeedsAManager)
{
    // Replaces the user signed in by the fixture, since this test needs someone who cannot exceed
    // a credit limit without approval.
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    const QString customerId = addCustomer(QStringLiteral("Kaya Ltd"), 10000);
    const QString ticketId = openTicket({15000});
    ASSERT_TRUE(awaitTask(tickets().setTicketCustomer(ticketId, customerId, userId())).ok());
    checkout({ticketId, {}, {}, {}, {}});
    click(QStringLiteral("method-ACCOUNT"));
    // The ticket's customer is chosen already.
    ASSERT_TRUE(waitUntil(
        [&] { return text(QStringLiteral("payment-customer-name")) == QStringLiteral("Kaya Ltd"); }));

    // Nothing was typed, so the whole due of 150.00 is taken, which would push a balance of 0.00
    // past the limit of 100.00.
    click(QStringLiteral("payment-take"));
    EXPECT_EQ(notice(), QStringLiteral("Credit limit (₺100.00) would be exceeded; current balance ₺0.00. "
                                       "Manager approval required."));
    ASSERT_TRUE(shows(QStringLiteral("approvalSheet")));
    dismissOverlayOf(QStringLiteral("approvalSheet"));
    // Without this wait the check after the next press could find the first sheet, still on its
    // way out, and pass for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("approvalSheet")); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM account_transactions")), 0);

    click(QStringLiteral("payment-take"));
    ASSERT_TRUE(shows(QStringLiteral("approvalSheet")));
    // The approval comes from the user the fixture signed in at first, while the cashier stays at
    // the till.
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    ASSERT_TRUE(shows(QStringLiteral("payment-completed")));
    EXPECT_EQ(count(QStringLiteral(
                        "SELECT COUNT(*) FROM account_transactions WHERE type = 'DEBIT' AND amount = 15000 "
                        "AND customer_id = '%1'")
                        .arg(customerId)),
              1);
    // Going past the limit leaves an audit entry beside the debit, so the approval can be traced
    // later.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'customer.over_limit'")),
              1);
}

} // namespace
