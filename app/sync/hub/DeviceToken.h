#pragma once

// Device tokens: made once per pairing, sent by the device with every request, kept on the hub
// only as a hash.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class QRandomGenerator;
class QUrlQuery;

// 32 bytes from `random` (the operating system's secure source unless a test gives another), as
// URL-safe Base64 without "=": 43 characters.
[[nodiscard]] QString makeDeviceToken(QRandomGenerator* random = nullptr);

// SHA-256 of the token's UTF-8 bytes as URL-safe Base64 with its "=": 44 characters.
[[nodiscard]] QString hashDeviceToken(QStringView token);

// The text after "Device " (that exact word and one blank) of the `authorization` header, white
// space trimmed; else the query parameter "token"; none when neither is there.
[[nodiscard]] std::optional<QString> deviceTokenFrom(QByteArrayView authorization, const QUrlQuery& query);
