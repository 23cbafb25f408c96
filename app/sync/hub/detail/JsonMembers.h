#pragma once

// Optional members of the hub's request bodies: absent or null reads as none, any other JSON type
// than the expected one is a malformed request.
#include "core/json/JsonReader.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace syncDetail {

inline std::optional<QString> optionalString(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        json::throwBadMember(name);
    return value.toString();
}

inline std::optional<double> optionalNumber(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        json::throwBadMember(name);
    return value.toDouble();
}

inline std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        json::throwBadMember(name);
    return value.toObject();
}

} // namespace syncDetail
