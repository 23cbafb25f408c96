/*
 * Saves, edits and deletes expenses and invoices through the finance repository on a seeded
 * database, then reads the tables back to see what was written. Inputs are built by small helpers,
 * pass through the repository, and return either an id or an error code. Much of the checking
 * concerns the link between an expense and the cash movement it books, which must be written or
 * undone together. The remaining tests call the VAT, sum, net and invoice state functions directly
 * on values made in memory.
 */
#include "finance/FinanceRepository.h"

#include "data/DbError.h"
#include "finance/FinanceFigures.h"
#include "shell/providers/FinanceProviders.h"
#include "support/SeededScope.h"

namespace {

// Google Test creates a new fixture for each test, so every test starts with its own seeded scope.
// That is why tests can expect absolute counts: the seed has to hold no cash movements, expenses,
// invoices or work periods.
class FinanceRepositoryTest : public ::testing::Test
{
protected:
    FinanceRepository& finance() { return m_scope.container().read(financeRepositoryProvider); }
    QString userId() { return m_scope.user(QStringLiteral("Yönetici")).id; }
    Result<QString> expense(ExpenseInput input)
    {
        // The seeded manager stands in only when no user is given, so a test can save as someone
        // else by setting userId first.
        if (input.userId.isEmpty())
            input.userId = userId();
        return awaitTask(finance().saveExpense(std::move(input)));
    }
    ExpenseInput cash(qint64 amount,
                      const QString& type,
                      const QString& description = {},
                      bool fromTill = true)
    {
        // The payment method is left at the input's own default, which the repository treats as
        // cash; tests for other methods overwrite it.
        ExpenseInput input;
        input.amount = Money(amount);
        input.category = type;
        input.description = description;
        input.paidFromTill = fromTill;
        input.spentAt = m_now;
        return input;
    }
    Expense stored(const QString& id)
    {
        // The result is dereferenced unchecked, so the id must belong to a stored expense.
        return *awaitTask(m_scope.database().selectOne(m_scope.database().expenses(),
                                                       QStringLiteral("WHERE id = ?"), {id}));
    }
    qint64 movements() { return m_scope.count(QStringLiteral("SELECT COUNT(*) FROM cash_movements")); }
    QString text(const QString& sql) { return awaitTask(m_scope.database().queryValue(sql)).toText(); }

    SeededScope m_scope;
    // A fixed local time keeps the stored dates independent of the day the tests run.
    const qint64 m_now = QDateTime(QDate(2026, 12, 16), QTime(14, 30)).toMSecsSinceEpoch();
};

} // namespace

TEST_F(FinanceRepositoryTest, VatAtARateRoundsHalvesAwayFromZero)
{
    struct Case
    {
        qint64 subtotal;
        int rate;
        qint64 vat;
    };
    // At 10 percent 98765 gives 9876.5, stored as 9877, and 5 gives 0.5, stored as 1. The negative
    // case mirrors it: -0.5 becomes -1 and not 0. At 1 percent 987.65 becomes 988, while 20
    // percent comes out exactly at 19753.
    for (const Case& c : {Case{98765, 20, 19753}, Case{98765, 10, 9877}, Case{98765, 1, 988}, Case{5, 10, 1},
                          Case{-5, 10, -1}, Case{0, 20, 0}}) {
        SCOPED_TRACE(c.subtotal * 100 + c.rate);
        EXPECT_EQ(vatAtRate(Money(c.subtotal), c.rate).value(), Money(c.vat));
    }
    // A rate that is not accepted returns an error, not a computed amount.
    EXPECT_EQ(vatAtRate(Money(1000), 18).error().code, QStringLiteral("VAT_RATE"));
}

TEST_F(FinanceRepositoryTest, ATillPaidCashExpenseBooksItsCashOutAndKeepsTheLinkForGood)
{
    // The spaces around both texts show that they are trimmed before they are stored and before
    // the movement's reason is put together.
    const QString id = expense(cash(45000, QStringLiteral(" Kira "), QStringLiteral(" Aralık "))).value();
    ASSERT_EQ(movements(), 1);
    const Expense rent = stored(id);
    EXPECT_EQ(rent.category, QStringLiteral("Kira"));
    EXPECT_EQ(rent.description, QStringLiteral("Aralık"));
    ASSERT_TRUE(rent.cashMovementId);
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT type || ':' || amount || ':' || reason FROM cash_movements WHERE id = '") +
                   *rent.cashMovementId + QLatin1Char('\'')),
              QStringLiteral("OUT:45000:Kira \u00b7 Aralık"));
    // The movement and the expense went to the outbox together.
    EXPECT_EQ(m_scope.count(QStringLiteral(
                  "SELECT COUNT(*) FROM outbox WHERE table_name IN ('expenses', 'cash_movements')")),
              2);

    // Saved again by someone else as a till-paid cash expense: no new movement, the link stays.
    ExpenseInput edit = cash(50000, QStringLiteral("Kira"));
    // Setting the id turns the save into an edit of the stored expense; with an empty one it would
    // create another.
    edit.id = id;
    edit.userId = m_scope.user(QStringLiteral("Ayşe Kasiyer")).id;
    ASSERT_TRUE(expense(edit).ok());
    // The amount rises from 45000 to 50000, yet no second movement is booked for the difference.
    EXPECT_EQ(movements(), 1);
    EXPECT_EQ(stored(id).cashMovementId, rent.cashMovementId);
    EXPECT_EQ(stored(id).userId, edit.userId);
    EXPECT_EQ(stored(id).description, std::nullopt);

    // A blank description gives the type alone; card, transfer and an unticked till book nothing.
    const QString water = expense(cash(1000, QStringLiteral("Su"), QStringLiteral("   "))).value();
    // The description is blank after trimming, so the separator is left out along with it.
    EXPECT_EQ(text(QStringLiteral("SELECT reason FROM cash_movements WHERE id = '") +
                   *stored(water).cashMovementId + QLatin1Char('\'')),
              QStringLiteral("Su"));
    // These inputs still have paidFromTill set, so the method alone keeps them from booking. The
    // case after the loop is the reverse: cash, but not from the till.
    for (const char* method : {"CARD", "TRANSFER"}) {
        ExpenseInput input = cash(1000, QStringLiteral("Malzeme"));
        input.paymentMethod = QString::fromLatin1(method);
        EXPECT_FALSE(stored(expense(input).value()).cashMovementId);
    }
    EXPECT_FALSE(stored(expense(cash(1000, QStringLiteral("Malzeme"), {}, false)).value()).cashMovementId);
    // The two movements are those of the rent and the water.
    EXPECT_EQ(movements(), 2);

    // Deleting the expense leaves its movement.
    awaitTask(finance().deleteExpense(id));
    EXPECT_EQ(movements(), 2);
    EXPECT_FALSE(awaitTask(finance().expenseCategories()).contains(QStringLiteral("Kira")));
}

TEST_F(FinanceRepositoryTest, AnExpenseThatFailsToBeWrittenTakesItsCashOutWithIt)
{
    // A TEMP trigger belongs to the connection that created it, so it fires only because the save
    // runs on that same connection. It aborts the insert of the expense and leaves inserts into
    // other tables alone.
    awaitTask(m_scope.database().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_expense BEFORE INSERT ON "
                                                        "expenses BEGIN SELECT RAISE(ABORT, 'disk'); END")));
    EXPECT_THROW((void)expense(cash(45000, QStringLiteral("Kira"))), DbError);
    EXPECT_EQ(movements(), 0);
    // Work periods are counted too, because one opened for the sake of the movement must be undone
    // with it.
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM work_periods")), 0);
    EXPECT_EQ(
        m_scope.count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'cash_movements'")), 0);
}

TEST_F(FinanceRepositoryTest, BadExpensesAndInvoicesAreRefusedWithNothingWritten)
{
    ExpenseInput wrongMethod = cash(1000, QStringLiteral("Su"));
    wrongMethod.paymentMethod = QStringLiteral("CHEQUE");
    // An amount of zero and a negative one share a code, as both fail to be a positive amount.
    const std::pair<ExpenseInput, const char*> expenses[] = {
        {cash(1000, QStringLiteral("  ")), "EXPENSE_TYPE_REQUIRED"},
        {cash(0, QStringLiteral("Su")), "AMOUNT_REQUIRED"},
        {cash(-500, QStringLiteral("Su")), "AMOUNT_REQUIRED"},
        {cash(100'000'000'001, QStringLiteral("Su")), "AMOUNT_TOO_LARGE"},
        {wrongMethod, "PAYMENT_METHOD_INVALID"},
    };
    for (const auto& [input, code] : expenses) {
        SCOPED_TRACE(code);
        const Result<QString> saved = expense(input);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, QString::fromLatin1(code));
    }
    InvoiceInput blank;
    blank.partyName = QStringLiteral(" ");
    InvoiceInput sideways;
    sideways.partyName = QStringLiteral("Metro");
    sideways.direction = QStringLiteral("BOTH");
    InvoiceInput huge;
    huge.partyName = QStringLiteral("Metro");
    // Neither part is refused for its own size here: only their sum, 100'000'000'001, reaches the
    // figure that was too large for an expense above.
    huge.subtotal = Money(100'000'000'000);
    huge.vatTotal = Money(1);
    for (const InvoiceInput& input : {blank, sideways, huge})
        EXPECT_FALSE(awaitTask(finance().saveInvoice(input)).ok());
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM expenses")) +
                  m_scope.count(QStringLiteral("SELECT COUNT(*) FROM invoices")) + movements(),
              0);
}

TEST_F(FinanceRepositoryTest, InvoicesStoreTheirTotalAndRangesIncludeBothEnds)
{
    // February of a leap year shows that the end is worked out from the calendar. It is the last
    // millisecond of the month and belongs to the range.
    const auto [from, to] = monthRangeOf(QDate(2028, 2, 1));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(to), QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999)));
    InvoiceInput input;
    input.partyName = QStringLiteral(" Metro Toptan ");
    input.invoiceNo = QStringLiteral("  ");
    input.issuedAt = from;
    input.subtotal = Money(100000);
    input.vatTotal = Money(20000);
    const QString first = awaitTask(finance().saveInvoice(input)).value();
    input.issuedAt = to;
    input.direction = QStringLiteral("OUT");
    const QString last = awaitTask(finance().saveInvoice(input)).value();
    // One millisecond later is already 1 March, so this third invoice must stay out of the list.
    input.issuedAt = to + 1;
    (void)awaitTask(finance().saveInvoice(input)).value();

    const QList<Invoice> month = awaitTask(finance().invoicesInRange(from, to));
    ASSERT_EQ(month.size(), 2);
    // The list runs from the latest issue date to the earliest.
    EXPECT_EQ(month[0].id, last);
    EXPECT_EQ(month[1].id, first);
    EXPECT_EQ(month[1].total, 120000);
    EXPECT_EQ(month[1].partyName, QStringLiteral("Metro Toptan"));
    EXPECT_EQ(month[1].invoiceNo, std::nullopt);

    // Saving again writes every column: a cleared due date and paid mark are stored as NULL.
    input.id = first;
    input.direction = QStringLiteral("IN");
    input.issuedAt = from;
    input.paidAt = std::nullopt;
    input.dueAt = std::nullopt;
    ASSERT_TRUE(awaitTask(finance().saveInvoice(input)).ok());
    // All three invoices match, including the one outside the month; a fourth would mean that the
    // edit had inserted a new row.
    EXPECT_EQ(m_scope.count(
                  QStringLiteral("SELECT COUNT(*) FROM invoices WHERE due_at IS NULL AND paid_at IS NULL")),
              3);
}

TEST_F(FinanceRepositoryTest, TheNetTakesExpensesAndIncomingInvoicesButNotOutgoingOnes)
{
    auto spent = [](const char* type, qint64 amount) {
        Expense e;
        e.category = QString::fromUtf8(type);
        e.amount = amount;
        return e;
    };
    auto invoice = [](const char* direction, qint64 total, bool paid) {
        Invoice i;
        i.direction = QString::fromLatin1(direction);
        i.total = total;
        if (paid)
            i.paidAt = 1;
        return i;
    };
    const QList<Expense> expenses{spent("Kira", 1000), spent("kira", 300), spent("Kira", 1000),
                                  spent("Su", 0)};
    const QList<Invoice> invoices{invoice("IN", 500, true), invoice("IN", 200, false),
                                  invoice("OUT", 9999, false)};
    // Types are grouped by exact spelling, so "Kira" collects 1000 + 1000 while "kira" keeps its
    // own 300. A type whose sum is 0 is still listed, which makes three.
    const TypeSums types = expenseTypeSums(expenses);
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0], std::make_pair(QStringLiteral("Kira"), Money(2000)));
    EXPECT_EQ(types[1], std::make_pair(QStringLiteral("kira"), Money(300)));
    const InvoiceSums sums = invoiceSums(invoices);
    EXPECT_EQ(sums.incoming, Money(700));
    EXPECT_EQ(sums.unpaidIncoming, Money(200));
    // Unpaid covers both directions: 200 incoming and 9999 outgoing. The paid 500 counts only
    // towards the incoming sum.
    EXPECT_EQ(sums.unpaid, Money(10199));
    // Expenses come to 2300 and incoming invoices to 700, paid or not, which leaves 2000.
    EXPECT_EQ(netResult(Money(5000), expenses, invoices), Money(5000 - 2300 - 700));
    EXPECT_EQ(netResult(Money(5000), {}, {}), Money(5000));

    Invoice due = invoice("IN", 1, false);
    due.dueAt = 1000;
    // An invoice is overdue only after its due moment: at exactly 1000 it is still unpaid. A paid
    // mark wins over both, however late the time asked about.
    EXPECT_EQ(invoiceState(due, 1001), InvoiceState::overdue);
    EXPECT_EQ(invoiceState(due, 1000), InvoiceState::unpaid);
    due.paidAt = 5;
    EXPECT_EQ(invoiceState(due, 5000), InvoiceState::paid);
}
