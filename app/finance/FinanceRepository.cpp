/*
 * Reads, watches and writes expenses and invoices. The reads skip soft-deleted rows, and the range
 * reads share one filter and order for their one-time and live forms. Saves run their checks
 * inside the transaction's function, where a refusal is thrown as `TicketRefusal` and reaches the
 * caller as the error of the `Result`. Writes go through `SyncWriteContext` on the transaction's
 * own connection, so a till movement and its expense stand or fall together.
 */
#include "finance/FinanceRepository.h"

#include "core/money/Rounding.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/CashMovementsTable.h"
#include "payments/PaymentLimits.h"
#include "payments/WorkPeriodBook.h"
#include "pos/RefusableTransaction.h"
#include "sync/SyncWriteContext.h"

namespace {

// Appended directly to a WHERE text, which therefore has to end in a space. `created_at` settles
// ties, which are common because a date picked in the form is stored as 00:00 of that day.
const QString expenseOrder = QStringLiteral("ORDER BY spent_at DESC, created_at DESC");
const QString invoiceOrder = QStringLiteral("ORDER BY issued_at DESC, created_at DESC");

// Leaves the save function by throwing, so the code after a failed check never runs and callers
// need no return. The messages are read as UTF-8 because the Turkish ones hold letters outside
// Latin-1.
[[noreturn]] void refuse(const char* code, const char* turkish, const char* english)
{
    throw TicketRefusal(
        UserError{QString::fromLatin1(code), QString::fromUtf8(turkish), QString::fromUtf8(english)});
}

// Turns blank text into no value, so an optional column gets NULL and not an empty string: "  "
// gives nullopt, " A1 " gives "A1".
std::optional<QString> nonEmptyTrimmed(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Compares the absolute value, so large negative amounts are refused too; the limit itself passes.
// The messages spell the limit out and must change together with `maxTenderAmount`.
void checkAmountBound(Money amount)
{
    if (amount.abs() > maxTenderAmount)
        refuse("AMOUNT_TOO_LARGE", "Tutar en fazla 1000000000.00 olabilir",
               "The amount can be at most 1000000000.00");
}

} // namespace

Result<Money> vatAtRate(Money subtotal, int ratePercent)
{
    for (int rate : invoiceVatRates) {
        // Multiplies before dividing, so the only rounding is the last step: 125 minor units at 10
        // % are 1250 ÷ 100 = 12.5, which becomes 13, and −125 becomes −13.
        if (rate == ratePercent)
            return Money(divRoundHalfAwayFromZero(subtotal.amountMinor() * ratePercent, 100));
    }
    return UserError{QStringLiteral("VAT_RATE"), QStringLiteral("KDV oranı listede yok"),
                     QStringLiteral("This VAT rate is not offered")};
}

FinanceRepository::FinanceRepository(AppDatabase& database, SyncWriteContext& writer)
    : m_database(database)
    , m_writer(writer)
{
}

QCoro::Task<QList<Expense>> FinanceRepository::expensesInRange(qint64 from, qint64 to)
{
    // Both ends count, which fits `monthRangeOf`: its end is 1 ms before the next month, so a row
    // at that month's first instant isn't listed twice.
    return m_database.select(
        m_database.expenses(),
        QStringLiteral("WHERE deleted_at IS NULL AND spent_at BETWEEN ? AND ? ") + expenseOrder, {from, to});
}

QCoro::Task<QList<Invoice>> FinanceRepository::invoicesInRange(qint64 from, qint64 to)
{
    return m_database.select(
        m_database.invoices(),
        QStringLiteral("WHERE deleted_at IS NULL AND issued_at BETWEEN ? AND ? ") + invoiceOrder, {from, to});
}

LiveQuery* FinanceRepository::watchExpenses(qint64 from,
                                            qint64 to,
                                            QObject* receiver,
                                            std::function<void(const QList<Expense>&)> onList)
{
    // The query function holds the database and copies of the bounds, not this repository. The
    // database must outlive the live query; the range stays fixed, so another month needs another
    // watch.
    const AppDatabase& db = m_database;
    return m_database.watch(
        {db.expenses()},
        [&db, from, to](Connection& c) {
            return c.select(db.expenses(),
                            QStringLiteral("WHERE deleted_at IS NULL AND spent_at BETWEEN ? AND ? ") +
                                expenseOrder,
                            {from, to});
        },
        receiver, std::move(onList));
}

LiveQuery* FinanceRepository::watchInvoices(qint64 from,
                                            qint64 to,
                                            QObject* receiver,
                                            std::function<void(const QList<Invoice>&)> onList)
{
    const AppDatabase& db = m_database;
    // The table list names what the query depends on; a query that also read another table would
    // have to list it here.
    return m_database.watch(
        {db.invoices()},
        [&db, from, to](Connection& c) {
            return c.select(db.invoices(),
                            QStringLiteral("WHERE deleted_at IS NULL AND issued_at BETWEEN ? AND ? ") +
                                invoiceOrder,
                            {from, to});
        },
        receiver, std::move(onList));
}

QCoro::Task<QStringList> FinanceRepository::expenseCategories()
{
    // The query sets no order, so callers must not rely on one.
    return m_database.run([](Connection& c) {
        QStringList categories;
        for (const ResultRow& row :
             c.query(QStringLiteral("SELECT DISTINCT category FROM expenses WHERE deleted_at IS NULL "
                                    "AND category IS NOT NULL")))
            categories.append(row.at(0).toText());
        return categories;
    });
}

QCoro::Task<Result<QString>> FinanceRepository::saveExpense(ExpenseInput input)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // Takes its own copy of the input, and references to the database and writer instead of
    // `this`. The checks come before the first write.
    std::function<QString(Connection&)> save = [&db, &writer, input](Connection& c) {
        const QString category = input.category.trimmed();
        if (category.isEmpty())
            refuse("EXPENSE_TYPE_REQUIRED", "Masraf türü zorunlu", "The expense type is required");
        // Zero is refused as well as negative amounts, so the bound check below matters only for
        // the upper end.
        if (input.amount <= Money::zero)
            refuse("AMOUNT_REQUIRED", "Tutar girin", "Enter an amount");
        checkAmountBound(input.amount);
        if (input.paymentMethod != QLatin1String("CASH") && input.paymentMethod != QLatin1String("CARD") &&
            input.paymentMethod != QLatin1String("TRANSFER"))
            refuse("PAYMENT_METHOD_INVALID", "Geçersiz ödeme şekli", "Unknown payment method");
        ExpensesCompanion changes;
        changes.spentAt = input.spentAt;
        changes.category = category;
        changes.amount = input.amount.amountMinor();
        changes.paymentMethod = input.paymentMethod;
        changes.description = nonEmptyTrimmed(input.description);
        changes.userId = std::optional<QString>(input.userId);
        // Only a new expense can book a till movement. An edit leaves `cashMovementId` out of the
        // changes, so the link made at creation stays as it is.
        if (!input.id) {
            std::optional<QString> movementId;
            // The flag alone isn't enough: the form can pass it as true with CARD or TRANSFER, and
            // then no movement is booked.
            if (input.paidFromTill && input.paymentMethod == QLatin1String("CASH")) {
                // The movement's reason is the type, plus the description if there is one: "Kira"
                // and "Mart" give "Kira · Mart".
                QString reason = category;
                if (const std::optional<QString> description = nonEmptyTrimmed(input.description))
                    reason += QStringLiteral(" \u00b7 ") + *description;
                // Booked before the expense because the row needs the movement's id. It uses the
                // same connection `c`, so a failure in the later upsert also undoes the cash out.
                movementId = WorkPeriodBook(c, db, writer)
                                 .addCashMovement(input.amount, reason, QStringLiteral("OUT"), input.userId);
            }
            changes.cashMovementId = movementId;
        }
        return writer.recordUpsert(c, db.expenses(), changes, input.id);
    };
    // Runs the function in one transaction; a thrown refusal rolls it back and comes out as the
    // error instead of a row id.
    co_return co_await refusableTransaction<QString>(m_database, std::move(save));
}

QCoro::Task<Result<QString>> FinanceRepository::saveInvoice(InvoiceInput input)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    std::function<QString(Connection&)> save = [&db, &writer, input](Connection& c) {
        const QString party = input.partyName.trimmed();
        if (party.isEmpty())
            refuse("PARTY_REQUIRED", "Bu alan zorunlu", "This field is required");
        if (input.direction != QLatin1String("IN") && input.direction != QLatin1String("OUT"))
            refuse("INVOICE_DIRECTION_INVALID", "Geçersiz fatura yönü", "Unknown invoice direction");
        // The parts are bounded before they are added, which also keeps the sum far from overflow.
        // The total needs its own check: 600 million plus 600 million passes twice, but 1200
        // million is refused. Zero and negative amounts are accepted here.
        checkAmountBound(input.subtotal);
        checkAmountBound(input.vatTotal);
        const Money total = input.subtotal + input.vatTotal;
        checkAmountBound(total);
        InvoicesCompanion changes;
        changes.direction = input.direction;
        changes.invoiceNo = nonEmptyTrimmed(input.invoiceNo);
        changes.issuedAt = input.issuedAt;
        changes.dueAt = input.dueAt;
        changes.partyName = party;
        changes.partyTaxNo = nonEmptyTrimmed(input.partyTaxNo);
        changes.subtotal = input.subtotal.amountMinor();
        changes.vatTotal = input.vatTotal.amountMinor();
        // Derived here and not taken from the input, so the stored total agrees with the stored
        // subtotal and VAT.
        changes.total = total.amountMinor();
        changes.paidAt = input.paidAt;
        changes.note = nonEmptyTrimmed(input.note);
        return writer.recordUpsert(c, db.invoices(), changes, input.id);
    };
    co_return co_await refusableTransaction<QString>(m_database, std::move(save));
}

QCoro::Task<void> FinanceRepository::deleteExpense(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    // The row stays in the table marked as deleted, which is why the reads above filter on
    // `deleted_at`. The function copies `id`, so it doesn't depend on the caller's string.
    return m_database.transaction(
        [&db, &writer, id](Connection& c) { writer.softDeleteRow(c, db.expenses(), id); });
}

QCoro::Task<void> FinanceRepository::deleteInvoice(QString id)
{
    const AppDatabase& db = m_database;
    SyncWriteContext& writer = m_writer;
    return m_database.transaction(
        [&db, &writer, id](Connection& c) { writer.softDeleteRow(c, db.invoices(), id); });
}
