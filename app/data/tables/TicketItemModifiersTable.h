/*
 * Declares the replicated "ticket_item_modifiers" table, recording the modifiers chosen for a
 * ticket item.
 */
#pragma once
#include "data/TableDeclaration.h"

/* nameSnapshot and priceDelta are copied into the row so that later edits to the modifier leave
   old tickets unchanged. priceDelta has no default here, unlike in the modifiers table, so the
   writer must supply it even when it is 0. */
#define BREVANO_TICKET_ITEM_MODIFIERS_COLUMNS(X)                                                             \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketItemId, "ticket_item_id", Text, NotNull, NoDefault)                                              \
    X(modifierId, "modifier_id", Text, NotNull, NoDefault)                                                   \
    X(nameSnapshot, "name_snapshot", Text, NotNull, NoDefault)                                               \
    X(priceDelta, "price_delta", Integer, NotNull, NoDefault)

BREVANO_TABLE(TicketItemModifiersTable,
              TicketItemModifier,
              TicketItemModifiersCompanion,
              "ticket_item_modifiers",
              "id",
              Replicated,
              BREVANO_TICKET_ITEM_MODIFIERS_COLUMNS)
