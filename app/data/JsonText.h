#pragma once

// JSON text written by hand where the member order is part of the format: QJsonObject sorts
// its keys.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class SqlValue;

// Appends `text` as a JSON string literal, UTF-8, with the control characters escaped.
void appendJsonString(QByteArray& out, const QString& text);

// The same for text already in UTF-8, as a stored column gives it: copied as it is when nothing
// in it needs escaping, else written through the QString form, so the output is the same.
void appendJsonString(QByteArray& out, QByteArrayView utf8);

// Appends `value` as JSON: texts as strings, integers and reals as numbers (a real that is not
// finite as null), booleans as true/false, null as null, blobs as Base64 strings.
void appendJsonValue(QByteArray& out, const SqlValue& value);
