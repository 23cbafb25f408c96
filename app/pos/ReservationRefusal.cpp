#include "pos/ReservationRefusal.h"

#include "pos/TicketRefusalCode.h"

std::optional<ReservationField> reservationFieldOf(const UserError& refusal)
{
    // A booking's table that is gone is the tickets' own refusal.
    if (isRefusal(refusal, TicketRefusalCode::tableNotFound))
        return ReservationField::table;
    return fieldOfRefusal<ReservationRefusal, ReservationField>(
        refusal, {{ReservationRefusal::nameRequired, ReservationField::name},
                  {ReservationRefusal::textTooLong, ReservationField::name}});
}
