#pragma once

#include "pos/TicketSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApprovalService;
class TicketService;
class QWidget;

// The side panel that sets or removes the ticket-level discount, by percentage or amount, with a
// note, after the approval of a member who holds `paymentDiscount`. Keys: "discount-mode"
// ("discount-mode-PERCENT", "discount-mode-AMOUNT"), "discount-value", "discount-error",
// "discount-note", "discount-remove".
QCoro::Task<void> showDiscountDialog(QWidget* context,
                                     std::shared_ptr<TicketService> tickets,
                                     ApprovalService& approvals,
                                     TicketSnapshot snapshot,
                                     std::optional<QString> userId);
