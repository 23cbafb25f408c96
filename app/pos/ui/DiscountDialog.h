#pragma once

#include "pos/TicketSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ProviderContainer;
class QWidget;

// The side panel that sets or removes the ticket-level discount, by percentage or amount, with a
// note, after the approval of a member who holds `paymentDiscount`. Keys: "discount-mode"
// ("discount-mode-PERCENT", "discount-mode-AMOUNT"), "discount-value", "discount-error",
// "discount-note", "discount-remove".
QCoro::Task<void> showDiscountDialog(QWidget* context,
                                     ProviderContainer& container,
                                     TicketSnapshot snapshot,
                                     std::optional<QString> userId);
