/*
 * Writes a change record as JSON text and reads it back, with column values limited to what fits
 * one SQL parameter. Writing appends straight to a caller's buffer, so a list can be built in a
 * single one; reading checks each member and passes its path along for error messages.
 */
#include "core/ChangeRecord.h"

#include "core/JsonReader_p.h"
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
        // Tested first because a double cannot hold all 64-bit integers: 9007199254740993 would
        // become 9007199254740992.
        if (detail::isJsonInteger(value))
            return SqlValue(value.toInteger());
        return SqlValue(value.toDouble());
    default:
        // Arrays and objects end here. No value is returned afterwards, so this call must not
        // return.
        detail::throwBadMember(path);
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
    // Inserted without quoting, so it must already be complete JSON.
    out.append(data.toJsonText());
    // Tests presence, not value: a seq of 0 is written, a missing one leaves the member out.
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
    record.changeId = detail::requireString(object, QStringLiteral("changeId"), path);
    record.table = detail::requireString(object, QStringLiteral("table"), path);
    record.rowId = detail::requireString(object, QStringLiteral("rowId"), path);
    record.op = detail::requireString(object, QStringLiteral("op"), path);
    record.hlc = detail::requireString(object, QStringLiteral("hlc"), path);
    const QString dataPath = detail::memberPath(path, QStringLiteral("data"));
    const QJsonObject data = detail::requireObject(object.value(QStringLiteral("data")), dataPath);
    // QJsonObject iterates in key order, so the columns are stored sorted by name and not as they
    // stood in the text. A null column is kept as a null value.
    for (auto it = data.begin(); it != data.end(); ++it)
        record.data.append(it.key(), readDataValue(it.value(), detail::memberPath(dataPath, it.key())));
    record.seq = detail::optionalInteger(object, QStringLiteral("seq"), path);
    return record;
}
