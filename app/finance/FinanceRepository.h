#pragma once

// The branch's books: expenses and invoices, incoming (purchases) and outgoing (sales), written
// through the replicated write path. An expense paid in cash out of the till books a cash out in
// the open day in the same transaction and keeps the movement's id; the link is made once, when
// the expense is created, and never changed after.
#include "core/errors/Result.h"
#include "core/money/Money.h"
#include "data/tables/ExpensesTable.h"
#include "data/tables/InvoicesTable.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

struct ExpenseInput
{
    std::optional<QString> id; // none: a new expense
    Money amount;
    QString category;                               // as typed; stored trimmed, required
    QString description;                            // as typed; stored trimmed, NULL when empty
    QString paymentMethod = QStringLiteral("CASH"); // CASH, CARD or TRANSFER
    bool paidFromTill = false;                      // books a cash out, only for a new CASH expense
    qint64 spentAt = 0;
    QString userId;
};

struct InvoiceInput
{
    std::optional<QString> id;                // none: a new invoice
    QString direction = QStringLiteral("IN"); // IN (purchase) or OUT (sale)
    QString invoiceNo;
    qint64 issuedAt = 0;
    std::optional<qint64> dueAt;
    QString partyName; // required
    QString partyTaxNo;
    Money subtotal;
    Money vatTotal;
    std::optional<qint64> paidAt;
    QString note;
};

// The VAT rates the invoice form offers, in percent.
inline constexpr int invoiceVatRates[] = {1, 10, 20};
// subtotal × rate ÷ 100 to the minor unit, halves away from zero; refuses ("VAT_RATE") a rate not
// offered.
[[nodiscard]] Result<Money> vatAtRate(Money subtotal, int ratePercent);

class FinanceRepository
{
public:
    FinanceRepository(AppDatabase& database, SyncWriteContext& writer);

    // Live expenses with `spent_at` in [from, to] (both ends included), newest first (then the
    // later created first).
    [[nodiscard]] QCoro::Task<QList<Expense>> expensesInRange(qint64 from, qint64 to);
    // Live invoices with `issued_at` in [from, to], the same order.
    [[nodiscard]] QCoro::Task<QList<Invoice>> invoicesInRange(qint64 from, qint64 to);
    // The same lists now and after every change of their table.
    LiveQuery* watchExpenses(qint64 from,
                             qint64 to,
                             QObject* receiver,
                             std::function<void(const QList<Expense>&)> onList);
    LiveQuery* watchInvoices(qint64 from,
                             qint64 to,
                             QObject* receiver,
                             std::function<void(const QList<Invoice>&)> onList);
    // The distinct types of the live expenses.
    [[nodiscard]] QCoro::Task<QStringList> expenseCategories();

    // Returns the row id. Refused, nothing written: a blank type, an amount not above 0 or above
    // 1 000 000 000.00, an unknown method, and what the day refuses of the cash out.
    QCoro::Task<Result<QString>> saveExpense(ExpenseInput input);
    // Returns the row id; `total` is subtotal + VAT. Refused, nothing written: a blank party, a
    // direction other than IN or OUT, an amount beyond ±1 000 000 000.00.
    QCoro::Task<Result<QString>> saveInvoice(InvoiceInput input);
    // Soft deletes; a linked cash movement stays.
    QCoro::Task<void> deleteExpense(QString id);
    QCoro::Task<void> deleteInvoice(QString id);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};
