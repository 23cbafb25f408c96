#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// Whether the kitchen was told of a ticket line (`ticket_items.kitchen_status`).
enum class KitchenStatus
{
    unsent,
    sent
};

template <> struct EnumInfo<KitchenStatus>
{
    static constexpr const char* typeName = "KitchenStatus";
    static constexpr std::array<EnumEntry<KitchenStatus>, 2> entries{{
        {KitchenStatus::unsent, "unsent", "NEW"},
        {KitchenStatus::sent, "sent", "SENT"},
    }};
};
