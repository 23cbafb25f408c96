#pragma once

// "Select Account": the active credit customers, searched by name or phone, each with its
// balance; on a till, "New Account" creates one (with a manager's approval, as everywhere) and
// chooses it at once. Keys: "customerPicker", "customer-search", "customer-quick-add",
// "pick-customer-<name>".
#include "data/tables/CustomersTable.h"
#include "payments/CustomerAccount.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

class CustomerPicker final : public QWidget
{
    Q_OBJECT

public:
    CustomerPicker(CustomerServices services, QWidget* parent = nullptr);

signals:
    void chosen(const Customer& customer);

private:
    void rebuild();
    QCoro::Task<void> quickAdd();

    CustomerServices m_services;
    QList<CustomerWithBalance> m_customers;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// The chosen customer; none when the panel was closed without one.
[[nodiscard]] QCoro::Task<std::optional<Customer>> pickCustomer(QWidget* context, CustomerServices services);
