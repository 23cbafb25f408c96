#pragma once

// One line of a kitchen job as the ticket service hands it over: what the kitchen must make,
// and whether the line is being cancelled.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class JsonWriter;

struct KitchenItemPayload
{
    QString productId;
    QString name;                   // the product name stored on the line
    std::optional<QString> portion; // the portion name stored on the line
    qint64 quantity = 0;            // thousandths
    std::optional<QString> note;
    QStringList modifiers; // the names of the line's modifiers
    bool cancelled = false;

    bool operator==(const KitchenItemPayload&) const = default;
};

// {"productId", "name", "portion", "quantity", "note", "modifiers"} and "cancelled": true only
// on a cancelled line.
void writeKitchenItemPayload(JsonWriter& writer, const KitchenItemPayload& item);

// Reads one stored line: "quantity" must be a number (FormatError otherwise); every other key
// may be absent.
[[nodiscard]] KitchenItemPayload kitchenItemPayloadFromJson(const QJsonObject& object);
