#pragma once

// Strict readers for JSON from other devices: every member is checked for presence and type,
// and a failure names the member's path, so a bad record is refused whole and the log says why.
#include "core/errors/FormatError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

namespace json {

[[noreturn]] inline void throwBadMember(const QString& path)
{
    throw FormatError(QStringLiteral("Hatalı JSON alanı"), path);
}

inline QString memberPath(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

// A JSON number that is a whole number within 64 bits (the parser keeps those exact).
inline bool isJsonInteger(const QJsonValue& value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

inline QString requireString(const QJsonObject& object, const QString& name, const QString& parent)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        throwBadMember(memberPath(parent, name));
    return value.toString();
}

inline qint64 requireInteger(const QJsonObject& object, const QString& name, const QString& parent)
{
    const QJsonValue value = object.value(name);
    if (!isJsonInteger(value))
        throwBadMember(memberPath(parent, name));
    return value.toInteger();
}

inline bool requireBool(const QJsonObject& object, const QString& name, const QString& parent)
{
    const QJsonValue value = object.value(name);
    if (!value.isBool())
        throwBadMember(memberPath(parent, name));
    return value.toBool();
}

inline QJsonArray requireArray(const QJsonObject& object, const QString& name, const QString& parent)
{
    const QJsonValue value = object.value(name);
    if (!value.isArray())
        throwBadMember(memberPath(parent, name));
    return value.toArray();
}

inline QJsonObject requireObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        throwBadMember(path);
    return value.toObject();
}

// Absent or null gives none; anything else must be an integer.
inline std::optional<qint64> optionalInteger(const QJsonObject& object,
                                             const QString& name,
                                             const QString& parent)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!isJsonInteger(value))
        throwBadMember(memberPath(parent, name));
    return value.toInteger();
}

inline QString elementPath(const QString& parent, const QString& name, qsizetype index)
{
    return memberPath(parent, name) + QStringLiteral("[%1]").arg(index);
}

} // namespace json
