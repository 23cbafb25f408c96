#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// The route the last sync pass took; kept in memory only.
enum class ConnectionRoute
{
    lan,
    cloud
};

template <> struct EnumInfo<ConnectionRoute>
{
    static constexpr const char* typeName = "ConnectionRoute";
    static constexpr std::array<EnumEntry<ConnectionRoute>, 2> entries{{
        {ConnectionRoute::lan, "lan", nullptr},
        {ConnectionRoute::cloud, "cloud", nullptr},
    }};
};
