/*
 * Builds JSON by appending to one buffer and places the commas itself. Keys, values and opening
 * brackets pass through separate(), which decides from m_hasMembers, the stack of open containers,
 * and m_afterKey whether a comma is due. Callers must pair each begin with its end and write a key
 * before each value in an object. take() hands over the finished text and empties the buffer.
 */
#include "core/json/JsonWriter.h"

#include "data/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

void JsonWriter::separate()
{
    // The value completes the member its key began, so no comma comes between them. For
    // {"a":1,"b":2} the comma is written by the second key.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMembers.isEmpty()) {
        if (m_hasMembers.back())
            m_out.append(',');
        m_hasMembers.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    // The new container starts without members, so its first one gets no comma.
    m_hasMembers.append(false);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    Q_ASSERT(!m_hasMembers.isEmpty());
    // Uncovers the parent's flag, which was set when this container opened, so the next sibling
    // gets its comma.
    m_hasMembers.removeLast();
    m_out.append('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_hasMembers.append(false);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    Q_ASSERT(!m_hasMembers.isEmpty());
    m_hasMembers.removeLast();
    m_out.append(']');
    return *this;
}

JsonWriter& JsonWriter::key(const QString& name)
{
    separate();
    appendJsonString(m_out, name);
    m_out.append(':');
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(const QString& text)
{
    separate();
    appendJsonString(m_out, text);
    return *this;
}

JsonWriter& JsonWriter::value(qint64 number)
{
    separate();
    m_out.append(QByteArray::number(number));
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::value(const std::optional<QString>& text) { return text ? value(*text) : null(); }

JsonWriter& JsonWriter::value(const std::optional<qint64>& number)
{
    return number ? value(*number) : null();
}

JsonWriter& JsonWriter::value(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        value(text);
    return endArray();
}

JsonWriter& JsonWriter::value(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return value(json.toBool());
    case QJsonValue::String:
        return value(json.toString());
    case QJsonValue::Double: {
        // So 3.0 is written as 3, while 0.5 and 2^53 itself go on to the branch below.
        const double number = json.toDouble();
        // Whole numbers within the exact range of a double are written as integers.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            return value(qint64(number));
        separate();
        // 17 significant digits are enough to read back the same double; JSON has no infinity or
        // NaN, so these become null.
        m_out.append(std::isfinite(number) ? QByteArray::number(number, 'g', 17) : QByteArray("null"));
        return *this;
    }
    case QJsonValue::Array:
        // The nested text bypasses beginArray, so the comma must be settled here.
        separate();
        m_out.append(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        return *this;
    case QJsonValue::Object:
        separate();
        m_out.append(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        return *this;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // Undefined is written as null too, so a key already written still gets a value.
        break;
    }
    return null();
}

JsonWriter& JsonWriter::null()
{
    separate();
    m_out.append("null");
    return *this;
}

QByteArray JsonWriter::take()
{
    // The text is complete only when every container has been closed.
    Q_ASSERT(m_hasMembers.isEmpty());
    m_afterKey = false;
    return std::exchange(m_out, QByteArray());
}
