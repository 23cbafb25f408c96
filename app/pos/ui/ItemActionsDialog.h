#pragma once

#include "data/tables/TicketItemsTable.h"
#include "pos/TicketSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApprovalService;
class TicketService;
class QWidget;

// The side panel of one line of the current order. An unsent line: quantity, note, "Remove from
// cart" (key "item-remove", approved by `itemVoid`). A sent line: void, complimentary or waste
// (keys "item-kind-VOID" ...), a quantity up to the whole units left and a reason (key
// "item-reason"), approved by `itemVoidSent`, `itemGift` or `itemWaste`. Refusals are shown and
// keep the panel open. A sent line with no whole unit left opens nothing.
QCoro::Task<void> showItemActions(QWidget* context,
                                  std::shared_ptr<TicketService> tickets,
                                  ApprovalService& approvals,
                                  TicketItem line,
                                  QString displayName,
                                  TicketSnapshot snapshot,
                                  std::optional<QString> userId);
