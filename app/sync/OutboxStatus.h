#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// Where an outbox row stands; stored in `outbox.status`. A row moves only from pending to sent or
// rejected, once its receiver has answered.
enum class OutboxStatus
{
    pending,
    sent,
    rejected
};

template <> struct EnumInfo<OutboxStatus>
{
    static constexpr const char* typeName = "OutboxStatus";
    static constexpr std::array<EnumEntry<OutboxStatus>, 3> entries{{
        {OutboxStatus::pending, "pending", "PENDING"},
        {OutboxStatus::sent, "sent", "SENT"},
        {OutboxStatus::rejected, "rejected", "REJECTED"},
    }};
};
