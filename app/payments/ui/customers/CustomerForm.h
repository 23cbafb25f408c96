#pragma once

// Creating and editing a credit customer in one side panel, and the guarded ways in: creating
// and editing ask a member with the right to manage customers ("customer.create",
// "customer.edit"), wherever the form is opened from.
// Keys: "customerForm", "customer-type", "customer-name", "customer-phone", "customer-email",
// "customer-limit", "customer-tax-office", "customer-tax-no", "customer-address", "customer-note",
// "customer-active".
#include "data/tables/CustomersTable.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The saved customer's id; none when the panel was closed without saving.
[[nodiscard]] QCoro::Task<std::optional<QString>> showCustomerForm(QWidget* context,
                                                                   CustomerServices services,
                                                                   std::optional<Customer> existing,
                                                                   std::optional<QString> initialName);
// The form for a new customer once a manager approves; none without approval.
[[nodiscard]] QCoro::Task<std::optional<QString>> createCustomerFlow(QWidget* context,
                                                                     CustomerServices services,
                                                                     std::optional<QString> initialName);
[[nodiscard]] QCoro::Task<void> editCustomerFlow(QWidget* context,
                                                 CustomerServices services,
                                                 Customer customer);
