/*
 * Turns one change record into JSON text and back. Writing appends to a caller's buffer, so a list
 * of changes can share one; reading takes an already parsed object and passes a path down, so that
 * errors name the exact member. Column values pass through readDataValue, which maps each JSON
 * type to one SQL value.
 */
#include "sync/ChangeRecord.h"

#include "core/json/JsonReader.h"
#include "data/JsonText.h"

namespace {

// A column value: only what binds to one SQL parameter. Integers stay exact 64-bit values.
SqlValue readDataValue(const QJsonValue& value, const QString& path)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return SqlValue();
    case QJsonValue::Bool:
        return SqlValue(value.toBool());
    case QJsonValue::String:
        return SqlValue(value.toString());
    case QJsonValue::Double:
        if (json::isJsonInteger(value))
            return SqlValue(value.toInteger());
        return SqlValue(value.toDouble());
    default:
        // Arrays, objects and undefined values bind to no single parameter, so they end here with
        // an exception.
        json::throwBadMember(path);
    }
}

} // namespace

void ChangeRecord::appendJson(QByteArray& out) const
{
    out.append("{\"changeId\":");
    appendJsonString(out, changeId);
    out.append(",\"table\":");
    appendJsonString(out, table);
    out.append(",\"rowId\":");
    appendJsonString(out, rowId);
    out.append(",\"op\":");
    appendJsonString(out, op);
    out.append(",\"hlc\":");
    appendJsonString(out, hlc);
    out.append(",\"data\":");
    out.append(data.toJsonText());
    if (seq) {
        out.append(",\"seq\":");
        out.append(QByteArray::number(*seq));
    }
    out.append('}');
}

QByteArray ChangeRecord::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

ChangeRecord ChangeRecord::fromJson(const QJsonObject& object, const QString& path)
{
    ChangeRecord record;
    record.changeId = json::requireString(object, QStringLiteral("changeId"), path);
    record.table = json::requireString(object, QStringLiteral("table"), path);
    record.rowId = json::requireString(object, QStringLiteral("rowId"), path);
    record.op = json::requireString(object, QStringLiteral("op"), path);
    record.hlc = json::requireString(object, QStringLiteral("hlc"), path);
    const QString dataPath = json::memberPath(path, QStringLiteral("data"));
    const QJsonObject data = json::requireObject(object.value(QStringLiteral("data")), dataPath);
    // QJsonObject iterates in key order, so the columns are appended sorted by name, not in the
    // order of the original text.
    for (auto it = data.begin(); it != data.end(); ++it)
        record.data.append(it.key(), readDataValue(it.value(), json::memberPath(dataPath, it.key())));
    record.seq = json::optionalInteger(object, QStringLiteral("seq"), path);
    return record;
}
