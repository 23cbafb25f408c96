#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// How a paired device reaches the main register; stored in the preference "connection.mode".
enum class ConnectionMode
{
    auto_, // "auto" is a C++ keyword
    cloudOnly,
    lanOnly
};

template <> struct EnumInfo<ConnectionMode>
{
    static constexpr const char* typeName = "ConnectionMode";
    static constexpr std::array<EnumEntry<ConnectionMode>, 3> entries{{
        {ConnectionMode::auto_, "auto", "AUTO"},
        {ConnectionMode::cloudOnly, "cloudOnly", "CLOUD"},
        {ConnectionMode::lanOnly, "lanOnly", "LAN"},
    }};
};
