/*
 * Ties each payment kind to a debug name and a stored code, which the EnumCodes.h templates look
 * up.
 */
#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// The kind of a payment method.
enum class PaymentKind
{
    cash,
    card,
    mealCard,
    online,
    account
};

template <> struct EnumInfo<PaymentKind>
{
    static constexpr const char* typeName = "PaymentKind";
    // Codes match with case: "MEAL_CARD" gives mealCard, while "mealCard" gives none.
    static constexpr std::array<EnumEntry<PaymentKind>, 5> entries{{
        {PaymentKind::cash, "cash", "CASH"},
        {PaymentKind::card, "card", "CARD"},
        {PaymentKind::mealCard, "mealCard", "MEAL_CARD"},
        {PaymentKind::online, "online", "ONLINE"},
        {PaymentKind::account, "account", "ACCOUNT"},
    }};
};
