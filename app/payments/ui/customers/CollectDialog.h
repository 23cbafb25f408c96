#pragma once

// Money received from a credit customer: one or more tender lines (each its method and amount),
// the charges to settle first, a note; everything is recorded in one transaction. A total of 0
// is refused at the amount, and a refused or failed collection says why and keeps what was typed.
// Keys: "collectDialog", "collect-method-<n>", "collect-amount-<n>", "collect-remove-<n>",
// "collect-add-part", "collect-note", "collect-total", "collect-credit-hint", "charge-<id>".
#include "data/tables/PaymentMethodsTable.h"
#include "payments/CustomerAccount.h"
#include "payments/ui/customers/CustomerServices.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

// Asks for the permission to collect, then opens the dialog; true when a collection was recorded.
[[nodiscard]] QCoro::Task<bool> collectPayment(QWidget* context,
                                               CustomerServices services,
                                               CustomerAccount account,
                                               QList<PaymentMethod> methods);
// The same for a customer id, reading its account and the collection methods first.
QCoro::Task<void> quickCollect(QWidget* context, CustomerServices services, QString customerId);
