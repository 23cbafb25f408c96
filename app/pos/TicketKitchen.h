#pragma once

// What the kitchen is told of a ticket: the kitchen jobs of a send, a void or a cancelled order,
// asked for inside the ticket transaction so that they exist exactly when the change commits.
// The operations that send and request the bill are TicketService's (TicketKitchen.cpp).
#include "printing/KitchenItemPayload.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class TicketTransaction;
struct TicketSnapshot;

// The kitchen's event names.
namespace kitchenEvent {
inline const QString created = QStringLiteral("ORDER_CREATED");
inline const QString updated = QStringLiteral("ORDER_UPDATED");
inline const QString cancelled = QStringLiteral("ORDER_CANCELLED");
} // namespace kitchenEvent

// The jobs of `items` (none without items) for the ticket of `snapshot`.
void enqueueKitchen(TicketTransaction& transaction,
                    const TicketSnapshot& snapshot,
                    const QString& event,
                    const QList<KitchenItemPayload>& items,
                    qint64 sentAt,
                    const std::optional<QString>& userId);

// Every sent line of the ticket as cancelled, each with the part the kitchen has not been told is
// cancelled yet (voids stored as sent were printed already, except `voidsBeingPrinted`).
void printCancelledLines(TicketTransaction& transaction,
                         const TicketSnapshot& snapshot,
                         const std::optional<QString>& userId,
                         const QSet<QString>& voidsBeingPrinted);
