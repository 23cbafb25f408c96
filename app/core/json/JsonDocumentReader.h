#pragma once

#include <QByteArray>
#include <QJsonObject>

// The largest JSON body read from another device or the cloud: far above a page of changes, far
// below what would exhaust memory.
inline constexpr qsizetype maxJsonDocumentBytes = 32 * 1024 * 1024;

// Decodes a body that must be one JSON object; an oversized body, broken JSON or any other top
// level value throws FormatError before anything of it is used.
[[nodiscard]] QJsonObject readJsonObject(const QByteArray& body, qsizetype maxBytes = maxJsonDocumentBytes);
