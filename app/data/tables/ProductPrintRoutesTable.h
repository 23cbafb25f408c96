/*
 * Declares the replicated "product_print_routes" table, which links products to print routes.
 */
#pragma once
#include "data/TableDeclaration.h"

#define BREVANO_PRODUCT_PRINT_ROUTES_COLUMNS(X)                                                              \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(productId, "product_id", Text, NotNull, NoDefault)                                                     \
    X(routeId, "route_id", Text, NotNull, NoDefault)

/* This variant takes no companion type name, so the arguments move up by one: the SQL name comes
   third here, not fourth. */
BREVANO_TABLE_NO_COMPANION(ProductPrintRoutesTable,
                           ProductPrintRoute,
                           "product_print_routes",
                           "id",
                           Replicated,
                           BREVANO_PRODUCT_PRINT_ROUTES_COLUMNS)
