#pragma once

// What the customers list and the customer picker show of the live customers: the list's search
// text, the picker's rows, the figures over the whole list and the over-limit rule.
#include "core/money/Money.h"
#include "payments/CustomerAccount.h"

#include <QList>
#include <QString>

// The list searches the name, the phone and the tax number.
[[nodiscard]] QString customerSearchText(const CustomerWithBalance& customer);
// The picker offers active customers only and searches the name and the phone.
[[nodiscard]] QList<CustomerWithBalance> pickerCustomers(const QList<CustomerWithBalance>& customers,
                                                         const QString& search);
// A limit is set and the balance is strictly above it.
[[nodiscard]] bool isOverLimit(const CustomerWithBalance& customer);

struct CustomerSummary
{
    Money receivable; // the sum of the balances above 0
    int inDebt = 0;
    int total = 0;
    int overLimit = 0;
};
[[nodiscard]] CustomerSummary summarizeCustomers(const QList<CustomerWithBalance>& customers);
