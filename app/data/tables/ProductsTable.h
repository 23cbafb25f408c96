/*
 * Declares the replicated "products" table, holding each product's category, price and sale flags,
 * which portions and ticket items refer to by productId.
 */
#pragma once

#include "data/TableDeclaration.h"

/* kdvRateBp is nullable here but required on ticket items, so code creating an item must settle on
   a rate when the product has none. An omitted isActive becomes true, so a new product is active
   unless told otherwise. */
#define BREVANO_PRODUCTS_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(categoryId, "category_id", Text, NotNull, NoDefault)                                                   \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(barcode, "barcode", Text, Nullable, NoDefault)                                                         \
    X(imagePath, "image_path", Text, Nullable, NoDefault)                                                    \
    X(basePrice, "base_price", Integer, NotNull, NoDefault)                                                  \
    X(kdvRateBp, "kdv_rate_bp", Integer, Nullable, NoDefault)                                                \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))                                               \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(ProductsTable,
              Product,
              ProductsCompanion,
              "products",
              "id",
              Replicated,
              BREVANO_PRODUCTS_COLUMNS)
