#pragma once

// One ticket line as a kitchen print job carries it: {"productId", "name", "portion",
// "quantity", "note", "modifiers"} and "cancelled": true only on a line printed as cancelled.
#include "core/money/Quantity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct TicketItem;
struct TicketSnapshot;

struct KitchenItemPayload
{
    QString productId;
    QString name;
    std::optional<QString> portion;
    Quantity quantity;
    std::optional<QString> note;
    QStringList modifiers;
    bool cancelled = false;

    // Appends the JSON object, keys in the order above.
    void appendJson(QByteArray& out) const;
    [[nodiscard]] QByteArray toJson() const;

    friend bool operator==(const KitchenItemPayload&, const KitchenItemPayload&) = default;
};

// The payload of `line` with `quantity` (the caller passes the stored quantity, or what a void
// takes off); its modifiers are the snapshot's modifiers of that line.
[[nodiscard]] KitchenItemPayload kitchenItemPayload(const TicketSnapshot& snapshot,
                                                    const TicketItem& line,
                                                    Quantity quantity,
                                                    bool cancelled = false);
