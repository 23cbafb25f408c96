/*
 * Declares the replicated "ticket_discounts" table, which attaches a discount to a ticket or to
 * one item on it.
 */
#pragma once
#include "data/TableDeclaration.h"

/* ticketId is required even when ticketItemId is set; a null ticketItemId leaves the row tied to
   the ticket alone. value is an integer that has to be read together with type, and no computed
   discount amount is stored here. */
#define BREVANO_TICKET_DISCOUNTS_COLUMNS(X)                                                                  \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketId, "ticket_id", Text, NotNull, NoDefault)                                                       \
    X(ticketItemId, "ticket_item_id", Text, Nullable, NoDefault)                                             \
    X(type, "type", Text, NotNull, NoDefault)                                                                \
    X(value, "value", Integer, NotNull, NoDefault)                                                           \
    X(reason, "reason", Text, Nullable, NoDefault)                                                           \
    X(approvedBy, "approved_by", Text, Nullable, NoDefault)

BREVANO_TABLE(TicketDiscountsTable,
              TicketDiscount,
              TicketDiscountsCompanion,
              "ticket_discounts",
              "id",
              Replicated,
              BREVANO_TICKET_DISCOUNTS_COLUMNS)
