#pragma once

// What the bill and receipt documents print of a ticket, taken from its priced snapshot.
#include "printing/TicketPrintData.h"

class TicketService;
struct TicketSnapshot;

[[nodiscard]] TicketPrintData ticketPrintData(const TicketSnapshot& snapshot);

// The loader the print renderer reads tickets through; the service must outlive it.
[[nodiscard]] TicketPrintDataLoader ticketPrintDataLoader(TicketService& service);
