#pragma once

// JSON text written by hand where the member order is part of the format: QJsonObject sorts
// its keys.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Appends `text` as a JSON string literal, UTF-8, with the control characters escaped.
void appendJsonString(QByteArray& out, const QString& text);

// The same for text already in UTF-8, as a stored column gives it: copied as it is when nothing
// in it needs escaping, else written through the QString form, so the output is the same.
void appendJsonString(QByteArray& out, QByteArrayView utf8);
