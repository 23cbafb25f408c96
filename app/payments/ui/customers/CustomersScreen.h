#pragma once

// "/customers": every credit customer with its balance, inactive ones with their badge, over a
// summary of what the branch is owed; each row collects, prints the statement, edits, or opens
// the customer's page. Keys: "summary-receivable", "summary-in-debt", "summary-over-limit",
// "customer-<name>", "customer-quick-collect-<name>", "customer-statement-<name>",
// "customer-edit-<name>", and those of the list page.
#include "payments/CustomerAccount.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QWidget>

class ListPage;
class SummaryTile;
template <typename T> class ListPageItems;

class CustomersScreen final : public QWidget
{
    Q_OBJECT

public:
    CustomersScreen(CustomerServices services, QWidget* parent = nullptr);
    ~CustomersScreen() override;

private:
    QWidget* buildSummary();
    QWidget* buildRow(const CustomerWithBalance& customer, QWidget* parent);
    void showList(const QList<CustomerWithBalance>& customers);

    CustomerServices m_services;
    ListPage* m_page = nullptr;
    std::unique_ptr<ListPageItems<CustomerWithBalance>> m_items;
    SummaryTile* m_receivable = nullptr;
    SummaryTile* m_inDebt = nullptr;
    SummaryTile* m_overLimit = nullptr;
};
