/*
 * Names the channels for enumDebugText() alone, as they carry no codes.
 */
#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// A grouping of report figures; never stored.
enum class SalesChannel
{
    dineIn,
    takeaway,
    delivery,
    online
};

template <> struct EnumInfo<SalesChannel>
{
    static constexpr const char* typeName = "SalesChannel";
    // With nullptr as code, enumCode() asserts and enumByCodeOrNull() skips the entry, so no text
    // yields a channel.
    static constexpr std::array<EnumEntry<SalesChannel>, 4> entries{{
        {SalesChannel::dineIn, "dineIn", nullptr},
        {SalesChannel::takeaway, "takeaway", nullptr},
        {SalesChannel::delivery, "delivery", nullptr},
        {SalesChannel::online, "online", nullptr},
    }};
};
