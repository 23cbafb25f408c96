#pragma once

#include <QString>

// A change the receiver refused, with the reason code ("UNKNOWN_TABLE", "CLOCK_DRIFT",
// "FORBIDDEN_TABLE", "UNKNOWN_STATUS", "INVALID_TRANSITION", "TICKET_NOT_ACTIVE", "UNAUTHORIZED").
struct RejectedChange
{
    QString changeId;
    QString reason;

    bool operator==(const RejectedChange&) const = default;
};
