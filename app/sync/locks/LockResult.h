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
    // Granted only because the main register could not be reached: nothing keeps another device
    // out, so the screens say that the ticket is not locked.
    bool unconfirmed = false;

    bool operator==(const LockResult&) const = default;
};
