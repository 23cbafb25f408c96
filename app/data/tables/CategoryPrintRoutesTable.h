/*
 * Declares the replicated link table between categories and print routes, without a companion
 * type.
 */
#pragma once
#include "data/TableDeclaration.h"

/* Both ids are required. The schema's index list has no unique index on the pair, so that list
   does not stop the same link being stored twice. */
#define BREVANO_CATEGORY_PRINT_ROUTES_COLUMNS(X)                                                             \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(categoryId, "category_id", Text, NotNull, NoDefault)                                                   \
    X(routeId, "route_id", Text, NotNull, NoDefault)

BREVANO_TABLE_NO_COMPANION(CategoryPrintRoutesTable,
                           CategoryPrintRoute,
                           "category_print_routes",
                           "id",
                           Replicated,
                           BREVANO_CATEGORY_PRINT_ROUTES_COLUMNS)
