#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// A ticket line; gift, void and waste lines correct the normal line they point at.
enum class TicketItemKind
{
    normal,
    gift,
    voided,
    waste
};

template <> struct EnumInfo<TicketItemKind>
{
    static constexpr const char* typeName = "TicketItemKind";
    static constexpr std::array<EnumEntry<TicketItemKind>, 4> entries{{
        {TicketItemKind::normal, "normal", "NORMAL"},
        {TicketItemKind::gift, "gift", "GIFT"},
        {TicketItemKind::voided, "voided", "VOID"},
        {TicketItemKind::waste, "waste", "WASTE"},
    }};
};
