/*
 * Declares the replicated "modifier_groups" table, giving each group a name, a type, selection
 * bounds and a sort position.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Only name lacks a default among these entries: a group inserted with just a name gets type
   "ADD", minSelect 0, maxSelect 0 and sortOrder 0. Code reading maxSelect must expect that 0. */
#define BREVANO_MODIFIER_GROUPS_COLUMNS(X)                                                                   \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(type, "type", Text, NotNull, DefaultText("ADD"))                                                       \
    X(minSelect, "min_select", Integer, NotNull, DefaultInt(0))                                              \
    X(maxSelect, "max_select", Integer, NotNull, DefaultInt(0))                                              \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(ModifierGroupsTable,
              ModifierGroup,
              ModifierGroupsCompanion,
              "modifier_groups",
              "id",
              Replicated,
              BREVANO_MODIFIER_GROUPS_COLUMNS)
