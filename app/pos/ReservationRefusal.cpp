#include "pos/ReservationRefusal.h"

#include "pos/TicketErrors.h"

std::optional<ReservationField> reservationFieldOf(const UserError& refusal)
{
    // A booking's table that is gone is the tickets' own refusal.
    if (refusal.code == ticketErrors::tableNotFound().code)
        return ReservationField::table;
    return fieldOfRefusal<ReservationRefusal, ReservationField>(
        refusal, {{ReservationRefusal::nameRequired, ReservationField::name},
                  {ReservationRefusal::textTooLong, ReservationField::name}});
}
