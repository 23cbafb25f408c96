#pragma once

#include "sync/RejectReason.h"

#include <QString>

// A change the receiver refused, with the reason code (see RejectReason). The code travels as
// text: a response may carry a code this program does not know yet.
struct RejectedChange
{
    QString changeId;
    QString reason;

    [[nodiscard]] static RejectedChange of(const QString& changeId, RejectReason reason)
    {
        return {changeId, enumCode(reason)};
    }

    bool operator==(const RejectedChange&) const = default;
};
