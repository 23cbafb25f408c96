#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// The state of a dining table as shown on the floor plan; computed, never stored.
enum class TableStatus
{
    empty,
    occupied,
    billRequested,
    reserved
};

template <> struct EnumInfo<TableStatus>
{
    static constexpr const char* typeName = "TableStatus";
    static constexpr std::array<EnumEntry<TableStatus>, 4> entries{{
        {TableStatus::empty, "empty", nullptr},
        {TableStatus::occupied, "occupied", nullptr},
        {TableStatus::billRequested, "billRequested", nullptr},
        {TableStatus::reserved, "reserved", nullptr},
    }};
};
