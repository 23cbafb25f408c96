/*
 * Filters and sums an already loaded customer list in memory, without touching the database; the
 * summary counts customers over their limit by the same isOverLimit rule that callers can apply to
 * a single row.
 */
#include "payments/CustomerLists.h"

QString customerSearchText(const CustomerWithBalance& customer)
{
    return customer.customer.name + u' ' + customer.customer.phone.value_or(QString()) + u' ' +
           customer.customer.taxNo.value_or(QString());
}

QList<CustomerWithBalance> pickerCustomers(const QList<CustomerWithBalance>& customers, const QString& search)
{
    // A search of spaces alone becomes empty and lets every active customer through.
    const QString query = search.trimmed().toLower();
    QList<CustomerWithBalance> rows;
    for (const CustomerWithBalance& each : customers) {
        if (!each.customer.isActive)
            continue;
        if (!query.isEmpty() && !each.customer.name.toLower().contains(query) &&
            !each.customer.phone.value_or(QString()).toLower().contains(query))
            continue;
        rows.append(each);
    }
    return rows;
}

bool isOverLimit(const CustomerWithBalance& customer)
{
    const std::optional<Money> limit = customer.creditLimit();
    // A balance of 100 on a limit of 100 is not over; 101 is.
    return limit && *limit < customer.balance;
}

CustomerSummary summarizeCustomers(const QList<CustomerWithBalance>& customers)
{
    CustomerSummary summary;
    summary.total = int(customers.size());
    for (const CustomerWithBalance& each : customers) {
        // Credit balances are not set off: balances of 50 and -20 give a receivable of 50 and one
        // customer in debt.
        if (each.balance > Money::zero) {
            summary.receivable = summary.receivable.plus(each.balance);
            ++summary.inDebt;
        }
        if (isOverLimit(each))
            ++summary.overLimit;
    }
    return summary;
}
