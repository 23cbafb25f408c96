#pragma once

// One OPEN or BILL_REQUESTED ticket as the floor and the table pickers receive it.
#include "data/tables/TicketsTable.h"

struct ActiveTicketView
{
    Ticket ticket;

    friend bool operator==(const ActiveTicketView&, const ActiveTicketView&) = default;
};
