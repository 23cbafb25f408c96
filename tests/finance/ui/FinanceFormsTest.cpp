/*
 * Drives the expense form, the invoice form and the finance screen through their widgets, then
 * checks what is visible and which rows are left in the database. The fixture gives the forms a
 * set of services whose cash-out approval counts its calls and either answers from m_answer or
 * runs the real approval. A form is opened with open(), filled in by widget key, submitted, and
 * waited for with finished() before its outcome and rows are read. Amounts are typed in major
 * units and stored in minor ones, so 450 becomes 45000.
 */
#include "core/money/MoneyFormatter.h"
#include "finance/FinanceRepository.h"
#include "finance/ui/ExpenseForm.h"
#include "finance/ui/FinanceScreen.h"
#include "finance/ui/InvoiceForm.h"
#include "payments/ui/DayFixture.h"
#include "shell/providers/FinanceProviders.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FormDropDown.h"

#include <QComboBox>

namespace {

class FinanceFormsTest : public DayFixture
{
protected:
    // Replaces two of the container's services, the clock and the cash-out approval; the rest
    // stays as FinanceServices::from() gave it.
    FinanceServices services()
    {
        FinanceServices real = FinanceServices::from(container());
        // An empty owner with a borrowed pointer: this shared_ptr deletes nothing, so m_scope must
        // outlive the services.
        real.clock = std::shared_ptr<const Clock>(std::shared_ptr<void>(), &m_scope.clock());
        // Records each approval asked for, then answers as told (or as the real approval does).
        real.approveCashOut = [this, approve = real.approveCashOut](QWidget* context) -> QCoro::Task<bool> {
            // Counted before the answer is chosen, so refused requests count too: one refusal and
            // one real approval give 2.
            ++m_approvalsAsked;
            // The answer is a parameter and not a capture, because the coroutine's frame keeps its
            // parameters while the temporary lambda is gone once the call returns.
            if (m_answer)
                return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(*m_answer);
            // approve was taken before the assignment, so this runs the original approval and not
            // this lambda again.
            return approve(context);
        };
        return real;
    }
    // Opens a form and waits for its panel.
    void open(QCoro::Task<bool> form, const char* key)
    {
        start(std::move(form));
        // A failed wait ends open() but not the calling test, since ASSERT_TRUE returns from the
        // function it stands in.
        ASSERT_TRUE(
            waitUntil([this, key] { return findVisible(&m_window, QString::fromLatin1(key)) != nullptr; }));
    }
    FinanceRepository& finance() { return container().read(financeRepositoryProvider); }
    qint64 rows(const char* table)
    {
        // A table name cannot be a bound parameter, so it goes into the SQL as it is; the callers
        // pass literals.
        return m_scope.count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    }
    QString money(qint64 minor)
    {
        // Takes the locale from the window, so the expected text is formatted for the language the
        // widgets are shown in.
        return MoneyFormatter::forLocale(AppLocalizations::of(&m_window).locale()).formatMoney(Money(minor));
    }

    // services() runs before the two members below are initialised. It may capture this, but must
    // not read them; the approval reads them later, when a form asks.
    FinanceServices m_services = services();
    int m_approvalsAsked = 0;
    // Empty lets the real approval run; a value is given as the answer without showing the
    // approval sheet.
    std::optional<bool> m_answer;
};

} // namespace

TEST_F(FinanceFormsTest, ATillPaidCashExpenseAsksTheDrawersApprovalBeforeAnythingIsBooked)
{
    // A member without the drawer permission: the approval asks for another member's PIN.
    m_scope.signIn(QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));
    m_answer = false;
    open(showExpenseForm(&m_window, m_services, std::nullopt), "expenseForm");
    clickKey(&m_window, QStringLiteral("expense-type-Kira"));
    EXPECT_TRUE(findVisible<ChipButton>(&m_window, QStringLiteral("expense-type-Kira"))->isSelected());
    type(QStringLiteral("expense-amount"), QStringLiteral("450"));
    submit();
    EXPECT_TRUE(waitUntil([this] { return m_approvalsAsked == 1; }));
    // Gives the refusal time to travel back to the form; without it the checks below could pass
    // before a wrong booking was made.
    UiTestWindow::settle();
    EXPECT_FALSE(m_outcome.has_value()); // refused: the panel stays open
    // Counts cannot be negative, so a sum of zero shows that both tables are empty.
    EXPECT_EQ(rows("expenses") + rows("cash_movements"), 0);

    // The panel left open is submitted again, now through the real approval, which shows its sheet
    // and takes the PIN.
    m_answer.reset();
    submit();
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("approvalSheet")) != nullptr; }));
    typePinInto(&m_window, QStringLiteral("approvalSheet"), QStringLiteral("5860"));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(*m_outcome);
    EXPECT_EQ(m_approvalsAsked, 2);
    EXPECT_EQ(rows("cash_movements"), 1);
    // The expense must carry the id of its cash movement; without it the two rows would be
    // unrelated bookings.
    EXPECT_EQ(m_scope.count(
                  QStringLiteral("SELECT COUNT(*) FROM expenses WHERE category = 'Kira' AND amount = 45000 "
                                 "AND cash_movement_id IS NOT NULL")),
              1);
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'cash.OUT'")), 1);
}

TEST_F(FinanceFormsTest, ACardOrUntickedExpenseAsksNoApprovalAndBadInputKeepsThePanel)
{
    open(showExpenseForm(&m_window, m_services, std::nullopt), "expenseForm");
    submit();
    EXPECT_EQ(errorOf(QStringLiteral("expense-category")), QStringLiteral("This field is required"));
    type(QStringLiteral("expense-category"), QStringLiteral("Malzeme"));
    // The category is filled in by now, so it is the amount that has to stop this submit. The
    // check asks for some error text, not for its wording.
    type(QStringLiteral("expense-amount"), QStringLiteral("2000000000"));
    submit();
    EXPECT_FALSE(errorOf(QStringLiteral("expense-amount")).isEmpty());
    auto* method = findVisible<QComboBox>(&m_window, QStringLiteral("expense-method"));
    ASSERT_TRUE(method);
    method->setCurrentIndex(1); // card
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    emit method->activated(1);
    // With card chosen the choice to pay from the till is gone, which fits the checks below: no
    // approval asked, no cash movement written.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("expense-from-cash")));
    type(QStringLiteral("expense-amount"), QStringLiteral("120"));
    submit();
    ASSERT_TRUE(finished());
    EXPECT_EQ(m_approvalsAsked, 0);
    EXPECT_EQ(rows("cash_movements"), 0);
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE payment_method = 'CARD'")),
              1);
}

TEST_F(FinanceFormsTest, ALinkedExpenseKeepsItsAmountAndMethodAndCannotBeDeleted)
{
    // Saved through the repository and not the form, so the linked cash movement exists before the
    // panel opens and m_approvalsAsked stays 0.
    ExpenseInput input;
    input.amount = Money(45000);
    input.category = QStringLiteral("Kira");
    input.paidFromTill = true;
    input.spentAt = m_scope.clock().nowMs();
    input.userId = userId();
    const QString id = awaitTask(finance().saveExpense(input)).value();
    const Expense stored = *awaitTask(
        m_scope.database().selectOne(m_scope.database().expenses(), QStringLiteral("WHERE id = ?"), {id}));

    open(showExpenseForm(&m_window, m_services, stored), "expenseForm");
    // open() waits for the panel alone, so the note is waited for separately before the locked
    // fields are checked.
    ASSERT_TRUE(waitUntil(
        [this] { return findVisible(&m_window, QStringLiteral("expense-locked-note")) != nullptr; }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("expense-amount"))->isEnabled());
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("expense-method"))->isEnabled());
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("expense-delete")));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("expense-from-cash")));
    findVisible<QLineEdit>(&m_window, QStringLiteral("expense-description"))
        ->setText(QStringLiteral("Aralık"));
    submit();
    ASSERT_TRUE(finished());
    EXPECT_EQ(m_approvalsAsked, 0);
    // Still the one movement written by saveExpense(): editing the description must neither book a
    // second one nor drop the link.
    EXPECT_EQ(rows("cash_movements"), 1);
    EXPECT_EQ(m_scope.count(QStringLiteral(
                  "SELECT COUNT(*) FROM expenses WHERE amount = 45000 AND description = 'Aralık' "
                  "AND cash_movement_id IS NOT NULL")),
              1);
}

TEST_F(FinanceFormsTest, TheVatButtonsWorkOutTheVatAndTheTotalIsStoredAsTheSum)
{
    open(showInvoiceForm(&m_window, m_services, std::nullopt), "invoiceForm");
    type(QStringLiteral("invoice-subtotal"), QStringLiteral("987.65"));
    clickKey(&m_window, QStringLiteral("invoice-vat-10"));
    // 10 % of 98765 is 9876.5, and the half goes up to 9877. The 20 % below is exactly 19753 and
    // replaces the earlier result.
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("invoice-vat"))->text(),
              QStringLiteral("98.77"));
    clickKey(&m_window, QStringLiteral("invoice-vat-20"));
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("invoice-vat"))->text(),
              QStringLiteral("197.53"));
    // 98765 + 19753 = 118518, with the VAT of the button pressed last.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("invoice-grand-total")),
              QStringLiteral("Grand total: ") + money(118518));
    submit();
    EXPECT_EQ(errorOf(QStringLiteral("invoice-party")), QStringLiteral("This field is required"));
    // Just the party is added after the refused submit; the stored row shows that the amounts
    // typed earlier were kept.
    type(QStringLiteral("invoice-party"), QStringLiteral("Metro Toptan"));
    submit();
    ASSERT_TRUE(finished());
    EXPECT_EQ(m_scope.count(
                  QStringLiteral("SELECT COUNT(*) FROM invoices WHERE direction = 'IN' AND subtotal = 98765 "
                                 "AND vat_total = 19753 AND total = 118518 AND paid_at IS NULL")),
              1);
}

TEST_F(FinanceFormsTest, TheMonthShowsItsBooksAndTheFilterLeavesTheFiguresAlone)
{
    InvoiceInput invoice;
    invoice.partyName = QStringLiteral("Metro");
    invoice.issuedAt = m_scope.clock().nowMs();
    invoice.subtotal = Money(10000);
    ASSERT_TRUE(awaitTask(finance().saveInvoice(invoice)).ok());
    // The same input is used again, so issuedAt carries over and both invoices fall in the same
    // month.
    invoice.partyName = QStringLiteral("Kafe Ltd");
    invoice.direction = QStringLiteral("OUT");
    invoice.subtotal = Money(2500);
    invoice.paidAt = m_scope.clock().nowMs();
    ASSERT_TRUE(awaitTask(finance().saveInvoice(invoice)).ok());

    auto* screen = new FinanceScreen(m_services, &m_window);
    screen->resize(m_window.size());
    screen->show();
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("invoice-Metro")) != nullptr; }));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("invoice-Kafe Ltd")));
    // A lambda, so the labels are read afresh after the filter changes and compared with the same
    // expected list.
    const auto figures = [this] {
        return QStringList{visibleText(&m_window, QStringLiteral("finance-figure-0-value")),
                           visibleText(&m_window, QStringLiteral("finance-figure-1-value")),
                           visibleText(&m_window, QStringLiteral("finance-figure-2-value"))};
    };
    // Metro's 10000, Kafe Ltd's 2500, then 10000 again, which equals the one invoice left without
    // a paidAt.
    const QStringList expected{money(10000), money(2500), money(10000)};
    EXPECT_EQ(figures(), expected);
    screen->setDirectionFilter(QStringLiteral("OUT"));
    ASSERT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("invoice-Kafe Ltd")) != nullptr; }));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("invoice-Metro")));
    EXPECT_EQ(figures(), expected);

    // Taken before the click, because month() moves with the screen.
    const QDate month = screen->month();
    clickKey(&m_window, QStringLiteral("finance-prev-month"));
    EXPECT_EQ(screen->month(), month.addMonths(-1));
    // Both invoices are dated in the month just left, so the earlier month has no rows and the
    // figure checked below is zero.
    EXPECT_TRUE(waitUntil([this] { return !findVisible(&m_window, QStringLiteral("invoice-Kafe Ltd")); }));
    screen->selectTab(FinanceScreen::expensesTab);
    EXPECT_TRUE(
        waitUntil([this] { return findVisible(&m_window, QStringLiteral("finance-expenses")) != nullptr; }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("finance-figure-0-value")), money(0));
}
