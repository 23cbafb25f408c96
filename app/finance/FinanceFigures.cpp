/*
 * Computes sums, states and month bounds from rows already loaded, without touching the database
 * or keeping state. `netResult` builds on the expense and invoice sums; the other functions stand
 * alone.
 */
#include "finance/FinanceFigures.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

TypeSums expenseTypeSums(const QList<Expense>& expenses)
{
    TypeSums sums;
    // Maps a type to its index in `sums`. The indexes hold only until the sort, which moves the
    // entries.
    QHash<QString, qsizetype> at;
    for (const Expense& expense : expenses) {
        const auto found = at.constFind(expense.category);
        if (found == at.constEnd()) {
            at.insert(expense.category, sums.size());
            sums.append({expense.category, Money(expense.amount)});
        } else {
            sums[*found].second = sums[*found].second + Money(expense.amount);
        }
    }
    // Stable, so equal sums keep the order in which their types first appeared. Rows A 500, B 800,
    // A 300 give A 800, then B 800.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return sums;
}

Money expenseTotal(const QList<Expense>& expenses)
{
    Money total;
    for (const Expense& expense : expenses)
        total = total + Money(expense.amount);
    return total;
}

InvoiceSums invoiceSums(const QList<Invoice>& invoices)
{
    InvoiceSums sums;
    for (const Invoice& invoice : invoices) {
        const Money total(invoice.total);
        const bool incoming = invoice.direction == QLatin1String("IN");
        if (incoming) {
            sums.incoming = sums.incoming + total;
            ++sums.incomingCount;
        } else if (invoice.direction == QLatin1String("OUT")) {
            sums.outgoing = sums.outgoing + total;
            ++sums.outgoingCount;
        }
        // Independent of the direction branches: an unpaid IN invoice of 400 adds 400 to
        // `incoming`, `unpaid` and `unpaidIncoming`.
        if (!invoice.paidAt) {
            sums.unpaid = sums.unpaid + total;
            if (incoming)
                sums.unpaidIncoming = sums.unpaidIncoming + total;
        }
    }
    return sums;
}

Money netResult(Money revenue, const QList<Expense>& expenses, const QList<Invoice>& invoices)
{
    return revenue - expenseTotal(expenses) - invoiceSums(invoices).incoming;
}

InvoiceState invoiceState(const Invoice& invoice, qint64 nowMs)
{
    if (invoice.paidAt)
        return InvoiceState::paid;
    // An invoice without a due time is never overdue.
    if (invoice.dueAt && *invoice.dueAt < nowMs)
        return InvoiceState::overdue;
    return InvoiceState::unpaid;
}

std::pair<qint64, qint64> monthRangeOf(QDate firstDay)
{
    // Any day of the month will do: 17 February 2025 gives 1 February 00:00 to 28 February
    // 23:59:59.999, local time.
    const QDate first(firstDay.year(), firstDay.month(), 1);
    return {first.startOfDay().toMSecsSinceEpoch(), first.addMonths(1).startOfDay().toMSecsSinceEpoch() - 1};
}
