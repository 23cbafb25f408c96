/*
 * Converts one kitchen line to JSON and back, the reader tolerating absent keys except for the
 * quantity. Key names must stay the same in both functions, since jobs already stored are read by
 * them.
 */
#include "printing/KitchenItemPayload.h"

#include "core/errors/FormatError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"

#include <QJsonArray>

#include <cmath>

namespace {

// An absent key, null or a value of another type means no text; an empty string stays an empty
// string.
std::optional<QString> optionalText(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

void writeKitchenItemPayload(JsonWriter& writer, const KitchenItemPayload& item)
{
    writer.beginObject();
    writer.key(QStringLiteral("productId")).value(item.productId);
    writer.key(QStringLiteral("name")).value(item.name);
    writer.key(QStringLiteral("portion")).value(item.portion);
    writer.key(QStringLiteral("quantity")).value(item.quantity);
    writer.key(QStringLiteral("note")).value(item.note);
    writer.key(QStringLiteral("modifiers")).value(item.modifiers);
    // Left out when false, which the reader takes as its default.
    if (item.cancelled)
        writer.key(QStringLiteral("cancelled")).value(true);
    writer.endObject();
}

KitchenItemPayload kitchenItemPayloadFromJson(const QJsonObject& object)
{
    // The negated comparison also refuses NaN, and the limit keeps the cast to qint64 below in
    // range. 2500.7 is read as 2500; zero and negative numbers pass.
    const QJsonValue quantity = object.value(QStringLiteral("quantity"));
    // Any JSON number, its integer part taken; far beyond any real count is refused.
    if (!quantity.isDouble() || !(std::fabs(quantity.toDouble()) < 1e15))
        throw FormatError(QStringLiteral("Hatalı JSON alanı"), QStringLiteral("items.quantity"));
    KitchenItemPayload item;
    item.productId = object.value(QStringLiteral("productId")).toString();
    item.name = object.value(QStringLiteral("name")).toString();
    item.portion = optionalText(object, QStringLiteral("portion"));
    item.quantity =
        json::isJsonInteger(quantity) ? quantity.toInteger() : qint64(std::trunc(quantity.toDouble()));
    item.note = optionalText(object, QStringLiteral("note"));
    // Entries that aren't strings are skipped, and a missing list reads as empty.
    for (const QJsonValue& modifier : object.value(QStringLiteral("modifiers")).toArray()) {
        if (modifier.isString())
            item.modifiers.append(modifier.toString());
    }
    item.cancelled = object.value(QStringLiteral("cancelled")).toBool(false);
    return item;
}
