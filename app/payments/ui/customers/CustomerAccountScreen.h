#pragma once

// "/customers/<id>": one credit customer, the state of its account (balance, limit, what is still
// available, totals, open charges) and its activity newest first with the running balance; the
// page edits, deletes (only at a zero balance), prints the statement and collects. A charge opens
// the details of its ticket.
// The activity is one list view however long the ledger (AccountActivityList); a new ledger
// rebuilds the page, a change of the payment methods only renames the collections and enables
// collecting.
// Keys: "customer-back", "customer-edit", "customer-delete", "customer-statement",
// "customer-collect", "customer-balance", "account-available", "account-open-count",
// "accountActivity", "ticketDetails".
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CustomerAccountPage.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AccountActivityModel;
class QPushButton;
class QVBoxLayout;

class CustomerAccountScreen final : public QWidget
{
    Q_OBJECT

public:
    CustomerAccountScreen(CustomerServices services, QString customerId, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    // The account and both lists of payment methods have arrived and are shown.
    [[nodiscard]] bool isComplete() const { return m_loaded && m_methodsLoaded && m_collectionMethodsLoaded; }

private:
    void rebuild();
    void showMethodNames();
    void enableCollecting();
    QWidget* buildSummary(const CustomerAccountPage& account);
    QWidget* buildActivity(const CustomerAccountPage& account);
    QList<QWidget*> buildActions(const CustomerAccountPage& account);
    QCoro::Task<void> deleteCustomer(Customer customer);
    static QCoro::Task<void> deleteCustomerFlow(QPointer<CustomerAccountScreen> self, Customer customer);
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
    QPointer<QPushButton> m_collect;
};
