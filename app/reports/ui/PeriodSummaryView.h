#pragma once

// The sales report's income and expense section: the range's revenue against its expenses (by
// type) and incoming invoices, the net result, and the outgoing invoices shown apart. The lists
// follow the books as they change.
#include "core/money/Money.h"
#include "data/tables/ExpensesTable.h"
#include "data/tables/InvoicesTable.h"
#include "reports/SummaryRange.h"

#include <QList>
#include <QWidget>

class FinanceRepository;
class QVBoxLayout;

// Keys: "period-revenue", "period-expenses", "period-incoming", "period-net", "period-outgoing"
// (each row's amount is "<key>-amount"), "period-type-<type>".
class PeriodSummaryView final : public QWidget
{
    Q_OBJECT

public:
    PeriodSummaryView(FinanceRepository& finance,
                      SummaryRange range,
                      Money revenue,
                      QWidget* parent = nullptr);

private:
    void rebuild();

    Money m_revenue;
    QList<Expense> m_expenses; // empty while loading or failed
    QList<Invoice> m_invoices;
    QVBoxLayout* m_rows;
};
