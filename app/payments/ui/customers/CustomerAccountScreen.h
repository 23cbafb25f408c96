#pragma once

// "/customers/<id>": one credit customer, the state of its account (balance, limit, what is still
// available, totals, open charges) and its activity newest first with the running balance; the
// page edits, deletes (only at a zero balance), prints the statement and collects. A charge opens
// the details of its ticket.
// The page's frame is built and laid out while the account is read (the title reads "…" until
// then); each account read fills it in place. The activity is one list view however long the
// ledger (AccountActivityList); a change of the payment methods only renames the collections and
// enables collecting.
// Keys: "customer-back", "customer-edit", "customer-delete", "customer-statement",
// "customer-collect", "customer-balance", "account-limit", "account-available", "account-charged",
// "account-collected", "account-open-count", "accountActivity", "ticketDetails".
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CustomerAccountPage.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AccountActivityModel;
class DeleteButton;
class EmptyState;
class PageLayout;
class QPushButton;
class QVBoxLayout;
class SummaryTile;

class CustomerAccountScreen final : public QWidget
{
    Q_OBJECT

public:
    CustomerAccountScreen(CustomerServices services, QString customerId, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    // The account and both lists of payment methods have arrived and are shown.
    [[nodiscard]] bool isComplete() const { return m_loaded && m_methodsLoaded && m_collectionMethodsLoaded; }

private:
    void showAccount();
    void showSummary(const CustomerAccountPage& account);
    void showMethodNames();
    void enableCollecting();
    QWidget* buildSummary();
    QWidget* buildActivity();
    QList<QWidget*> buildActions();
    QCoro::Task<void> deleteCustomer(Customer customer);
    static QCoro::Task<void> deleteCustomerFlow(QPointer<CustomerAccountScreen> self);
    QCoro::Task<void> collect();

    CustomerServices m_services;
    QString m_customerId;
    bool m_loaded = false;
    std::shared_ptr<const CustomerAccountPage> m_account;
    QList<PaymentMethod> m_methods;
    bool m_methodsLoaded = false;
    QList<PaymentMethod> m_collectionMethods;
    bool m_collectionMethodsLoaded = false;
    QVBoxLayout* m_column = nullptr;
    AccountActivityModel* m_activity = nullptr;
    PageLayout* m_page = nullptr;
    QPointer<EmptyState> m_missing;
    DeleteButton* m_delete = nullptr;
    QPushButton* m_collect = nullptr;
    SummaryTile* m_balance = nullptr;
    QPointer<QWidget> m_balanceBadge;
    SummaryTile* m_limit = nullptr;
    SummaryTile* m_available = nullptr;
    SummaryTile* m_charged = nullptr;
    SummaryTile* m_collected = nullptr;
    SummaryTile* m_openCount = nullptr;
    QWidget* m_list = nullptr;
    EmptyState* m_noActivity = nullptr;
};
