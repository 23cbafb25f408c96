#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class ProviderContainer;
class QWidget;

// Takes the remaining due of a ticket in one tender of a chosen payment method (keys "method-" +
// the method's kind code, "quick-pay-due"), through the payment service. The full checkout with
// split tenders and change replaces it. True when the ticket is now settled.
[[nodiscard]] QCoro::Task<bool> showQuickPayment(QWidget* context,
                                                 ProviderContainer& container,
                                                 QString ticketId,
                                                 std::optional<QString> userId);
