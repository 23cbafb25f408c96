#pragma once

// The refusals of a booking with their stored codes, and the field of the booking form each one
// shows at.
#include "core/enums/EnumCodes.h"
#include "core/errors/RefusalCode.h"

#include <array>
#include <optional>

enum class ReservationRefusal
{
    nameRequired,
    invalidGuests, // not 1 to 99
    startPassed,
    textTooLong,
    notBooked, // seated, cancelled or a no-show meanwhile
    notFound,
};

template <> struct EnumInfo<ReservationRefusal>
{
    static constexpr const char* typeName = "ReservationRefusal";
    static constexpr std::array<EnumEntry<ReservationRefusal>, 6> entries{{
        {ReservationRefusal::nameRequired, "nameRequired", "RESERVATION_NAME_REQUIRED"},
        {ReservationRefusal::invalidGuests, "invalidGuests", "RESERVATION_GUESTS"},
        {ReservationRefusal::startPassed, "startPassed", "RESERVATION_START_PASSED"},
        {ReservationRefusal::textTooLong, "textTooLong", "RESERVATION_TEXT_TOO_LONG"},
        {ReservationRefusal::notBooked, "notBooked", "RESERVATION_NOT_BOOKED"},
        {ReservationRefusal::notFound, "notFound", "RESERVATION_NOT_FOUND"},
    }};
};

enum class ReservationField
{
    name,
    table,
};

// The field a refused booking shows at: the name (blank or too long), the table (gone meanwhile);
// none for the rest (the form's own line).
[[nodiscard]] std::optional<ReservationField> reservationFieldOf(const UserError& refusal);
