/*
 * Declares the replicated "product_modifier_groups" table, a many-to-many link between products
 * and modifier groups.
 */
#pragma once

#include "data/TableDeclaration.h"

/* sortOrder sits on the link rather than on the group alone, so the same group can come first for
   one product and later for another. */
#define BREVANO_PRODUCT_MODIFIER_GROUPS_COLUMNS(X)                                                           \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(productId, "product_id", Text, NotNull, NoDefault)                                                     \
    X(groupId, "group_id", Text, NotNull, NoDefault)                                                         \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(ProductModifierGroupsTable,
              ProductModifierGroup,
              ProductModifierGroupsCompanion,
              "product_modifier_groups",
              "id",
              Replicated,
              BREVANO_PRODUCT_MODIFIER_GROUPS_COLUMNS)
