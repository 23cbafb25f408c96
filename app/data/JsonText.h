#pragma once

// JSON text written by hand where the member order is part of the format: QJsonObject sorts
// its keys.
#include <QByteArray>
#include <QString>

// Appends `text` as a JSON string literal, UTF-8, with the control characters escaped.
void appendJsonString(QByteArray& out, const QString& text);
