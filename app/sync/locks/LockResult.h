#pragma once

#include <QString>

#include <optional>

// The answer to a ticket-lock request: granted or not, with the holder's name and when the lock
// (own or other) runs out.
struct LockResult
{
    bool granted = false;
    // The caller's own name when granted, the other holder's when refused.
    std::optional<QString> holderName;
    std::optional<qint64> expiresAt; // epoch milliseconds

    bool operator==(const LockResult&) const = default;
};
