#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The answer to a ticket-lock request: granted or not, with the holder's name and when the lock
// (own or other) runs out.
struct LockResult
{
    bool granted = false;
    std::optional<QString> holderName;
    std::optional<qint64> expiresAt;

    // {"granted"[, "holderName"][, "expiresAt"]}.
    [[nodiscard]] QByteArray toJson() const;
    // "granted" a boolean; the others absent, null or of their type. FormatError otherwise.
    [[nodiscard]] static LockResult fromJson(const QJsonObject& object);

    bool operator==(const LockResult&) const = default;
};
