/*
 * Declares the replicated "product_portions" table, where each product can have several named
 * portions, each with its own price.
 */
#pragma once

#include "data/TableDeclaration.h"

/* price is required and has no default, so a portion cannot be stored without one. It is a full
   price column, unlike the priceDelta of modifiers. */
#define BREVANO_PRODUCT_PORTIONS_COLUMNS(X)                                                                  \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(productId, "product_id", Text, NotNull, NoDefault)                                                     \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(price, "price", Integer, NotNull, NoDefault)                                                           \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(ProductPortionsTable,
              ProductPortion,
              ProductPortionsCompanion,
              "product_portions",
              "id",
              Replicated,
              BREVANO_PRODUCT_PORTIONS_COLUMNS)
