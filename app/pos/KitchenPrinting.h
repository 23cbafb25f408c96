#pragma once

// Where the ticket operations hand the lines the kitchen must hear about: sends, voids of sent
// lines and whole-order cancellations. Called on the database worker inside the operation's
// transaction, so the print jobs exist exactly when the ticket change commits.
#include "pos/KitchenItemPayload.h"

#include <QList>
#include <QString>

#include <optional>

class Connection;
struct TicketSnapshot;

class KitchenPrinting
{
public:
    virtual ~KitchenPrinting() = default;

    // `event` is "ORDER_CREATED", "ORDER_UPDATED" or "ORDER_CANCELLED"; `items` is never empty.
    virtual void enqueueKitchenJobs(Connection& connection,
                                    const TicketSnapshot& snapshot,
                                    const QString& event,
                                    const QList<KitchenItemPayload>& items,
                                    qint64 sentAt,
                                    const std::optional<QString>& userId) = 0;
};
