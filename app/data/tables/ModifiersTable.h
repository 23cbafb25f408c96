/*
 * Declares the replicated "modifiers" table, where each row names its group through groupId and
 * carries a price difference.
 */
#pragma once

#include "data/TableDeclaration.h"

/* groupId is required, so a modifier cannot be stored without a group value. An omitted priceDelta
   becomes 0, which leaves a price unchanged when added. */
#define BREVANO_MODIFIERS_COLUMNS(X)                                                                         \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(groupId, "group_id", Text, NotNull, NoDefault)                                                         \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(priceDelta, "price_delta", Integer, NotNull, DefaultInt(0))                                            \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(ModifiersTable,
              Modifier,
              ModifiersCompanion,
              "modifiers",
              "id",
              Replicated,
              BREVANO_MODIFIERS_COLUMNS)
