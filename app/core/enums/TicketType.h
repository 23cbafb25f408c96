/*
 * Ties the three kinds of ticket to their names and upper-case codes in the EnumInfo table, one
 * entry for each enumerator.
 */
#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// The kind of a ticket.
enum class TicketType
{
    dineIn,
    takeaway,
    online
};

template <> struct EnumInfo<TicketType>
{
    static constexpr const char* typeName = "TicketType";
    static constexpr std::array<EnumEntry<TicketType>, 3> entries{{
        {TicketType::dineIn, "dineIn", "DINE_IN"},
        {TicketType::takeaway, "takeaway", "TAKEAWAY"},
        {TicketType::online, "online", "ONLINE"},
    }};
};
