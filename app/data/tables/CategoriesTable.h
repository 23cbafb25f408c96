/*
 * Declares the replicated table of menu categories, which can nest through a nullable parent id.
 */
#pragma once

#include "data/TableDeclaration.h"

/* A null parent_id ends a walk up the tree. Rows inserted without a sort order all get 0, so a
   list needs a second sort key to keep a stable order among them. Omitted values also give a
   kdv_rate_bp of 1000 and an active category. */
#define BREVANO_CATEGORIES_COLUMNS(X)                                                                        \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(parentId, "parent_id", Text, Nullable, NoDefault)                                                      \
    X(color, "color", Text, Nullable, NoDefault)                                                             \
    X(icon, "icon", Text, Nullable, NoDefault)                                                               \
    X(kdvRateBp, "kdv_rate_bp", Integer, NotNull, DefaultInt(1000))                                          \
    X(defaultPrintRouteId, "default_print_route_id", Text, Nullable, NoDefault)                              \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))                                               \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(CategoriesTable,
              MenuCategory,
              CategoriesCompanion,
              "categories",
              "id",
              Replicated,
              BREVANO_CATEGORIES_COLUMNS)
