#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first member name that appears twice in one object of `json`, at any depth (decoded, so
// "a" and "\u0061" are the same name), or none. Qt's parser keeps the last of two equal names
// silently; a file that says two things must be refused instead. `json` must already have parsed
// as JSON.
[[nodiscard]] std::optional<QString> duplicateJsonKey(const QByteArray& json);
