/*
 * Declares the replicated "ticket_events" table, which records typed events against a ticket.
 */
#pragma once
#include "data/TableDeclaration.h"

/* userId may be null, so an event need not belong to a user, and payloadJson may be null for
   events that carry no details. The list has no time column of its own beyond what the envelope
   supplies. */
#define BREVANO_TICKET_EVENTS_COLUMNS(X)                                                                     \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketId, "ticket_id", Text, NotNull, NoDefault)                                                       \
    X(type, "type", Text, NotNull, NoDefault)                                                                \
    X(userId, "user_id", Text, Nullable, NoDefault)                                                          \
    X(payloadJson, "payload_json", Text, Nullable, NoDefault)

BREVANO_TABLE(TicketEventsTable,
              TicketEvent,
              TicketEventsCompanion,
              "ticket_events",
              "id",
              Replicated,
              BREVANO_TICKET_EVENTS_COLUMNS)
