#pragma once

// The payment dialogs that screens below the payments' own open: the order screen's checkout,
// split bill and account picker. The payments' screens set them (installPaymentDialogs); while
// one is unset its opener does nothing. One per provider container.
#include "data/tables/CustomersTable.h"
#include "payments/CheckoutResult.h"
#include "payments/CheckoutSession.h"
#include "shell/Provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct PaymentDialogs
{
    // Takes one or more payments for the ticket; what was paid while it was open.
    std::function<QCoro::Task<CheckoutResult>(QWidget* context, CheckoutRequest request)> checkout;
    // Pays the ticket in parts; true only when it became fully paid.
    std::function<QCoro::Task<bool>(QWidget* context, QString ticketId)> splitBill;
    // "Select Account": the chosen credit customer, none when closed without one.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget* context)> pickCustomer;
};

extern const Provider<PaymentDialogs> paymentDialogsProvider;
