#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// Where the sync services push an outbox row; stored in `outbox.target`. The main register
// pushes to the vendor's cloud, every other device to the main register.
enum class OutboxTarget
{
    hub,
    cloud
};

template <> struct EnumInfo<OutboxTarget>
{
    static constexpr const char* typeName = "OutboxTarget";
    static constexpr std::array<EnumEntry<OutboxTarget>, 2> entries{{
        {OutboxTarget::hub, "hub", "HUB"},
        {OutboxTarget::cloud, "cloud", "CLOUD"},
    }};
};
