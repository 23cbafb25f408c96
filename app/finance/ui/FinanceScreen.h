#pragma once

// "/finance": one month of the books at a time, in two tabs: the invoices with their payment
// state (filterable by direction) and the expenses with their types, each over a strip of the
// month's sums. A row opens its form; the add button a new one. The lists follow the books.
#include "data/tables/ExpensesTable.h"
#include "data/tables/InvoicesTable.h"
#include "finance/ui/FinanceServices.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class ListPage;
class QVBoxLayout;

// Keys: "financeScreen", "finance-tabs", "finance-prev-month", "finance-month", "finance-next-month",
// "finance-strip", "finance-figure-<n>", "finance-invoices", "finance-expenses",
// "invoice-direction-filter", "invoice-<party>", "expense-<type>".
class FinanceScreen final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString invoicesTab = QStringLiteral("FinanceTab.invoices");
    static inline const QString expensesTab = QStringLiteral("FinanceTab.expenses");

    FinanceScreen(FinanceServices services, QWidget* parent = nullptr);

    [[nodiscard]] QDate month() const { return m_month; }
    [[nodiscard]] const QString& tab() const { return m_tab; }
    void selectTab(const QString& tab);
    void moveMonth(int months);
    void setDirectionFilter(const std::optional<QString>& direction);

private:
    void rebuild();
    void showLists();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildStrip(QWidget* parent);
    QWidget* buildFilter(QWidget* parent);

    FinanceServices m_services;
    QString m_tab = invoicesTab;
    QDate m_month;
    std::optional<QString> m_direction;
    QList<Invoice> m_invoices; // the whole month
    QList<Expense> m_expenses;
    QVBoxLayout* m_layout;
    QPointer<ListPage> m_page;
    QPointer<QWidget> m_strip;
    QPointer<QObject> m_watching; // the month's live queries end with it
};
