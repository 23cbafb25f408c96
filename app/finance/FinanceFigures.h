#pragma once

// The sums the books show: the month's strips of the finance screen and the income and expense
// summary of a report range.
#include "core/money/Money.h"
#include "data/tables/ExpensesTable.h"
#include "data/tables/InvoicesTable.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// Expense types with their sums, the largest first (the type text compared exactly).
using TypeSums = QList<std::pair<QString, Money>>;
[[nodiscard]] TypeSums expenseTypeSums(const QList<Expense>& expenses);
[[nodiscard]] Money expenseTotal(const QList<Expense>& expenses);

struct InvoiceSums
{
    Money incoming; // direction IN
    Money outgoing; // direction OUT
    Money unpaid;   // no paid time, both directions
    Money unpaidIncoming;
    qint64 incomingCount = 0;
    qint64 outgoingCount = 0;
};
[[nodiscard]] InvoiceSums invoiceSums(const QList<Invoice>& invoices);

// revenue − expenses − incoming invoices (paid or not); outgoing invoices are part of revenue.
[[nodiscard]] Money netResult(Money revenue, const QList<Expense>& expenses, const QList<Invoice>& invoices);

enum class InvoiceState
{
    paid,
    overdue, // unpaid, due strictly before now
    unpaid,
};
[[nodiscard]] InvoiceState invoiceState(const Invoice& invoice, qint64 nowMs);

// [first day 00:00, first day of the next month 00:00 − 1 ms] of the month holding `firstDay`.
[[nodiscard]] std::pair<qint64, qint64> monthRangeOf(QDate firstDay);
