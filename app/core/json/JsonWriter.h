#pragma once

// Compact JSON text whose object members stay in the order they are written: print payloads,
// template bodies and route settings are stored with a fixed key order, which QJsonObject (it
// sorts its keys) cannot keep.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

class JsonWriter
{
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(const QString& name);

    JsonWriter& value(const QString& text);
    JsonWriter& value(const char* text) { return value(QString::fromUtf8(text)); }
    JsonWriter& value(qint64 number);
    JsonWriter& value(int number) { return value(qint64(number)); }
    JsonWriter& value(bool flag);
    // Null when none.
    JsonWriter& value(const std::optional<QString>& text);
    JsonWriter& value(const std::optional<qint64>& number);
    JsonWriter& value(const QStringList& texts);
    // A decoded value (a forwarded payload): objects inside it come out in Qt's key order.
    JsonWriter& value(const QJsonValue& json);
    JsonWriter& null();

    // The text written so far; the writer starts afresh.
    [[nodiscard]] QByteArray take();

private:
    void separate();

    QByteArray m_out;
    QVarLengthArray<bool, 8> m_hasMembers; // per open container: whether a comma is due
    bool m_afterKey = false;
};
