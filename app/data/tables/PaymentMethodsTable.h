/*
 * Declares the replicated "payment_methods" table, listing the methods that payments refer to by
 * methodId.
 */
#pragma once
#include "data/TableDeclaration.h"

/* kind is required while subType may be null, so code that branches on subType needs a case for
   its absence. A method inserted with only name and kind is active and has sortOrder 0. */
#define BREVANO_PAYMENT_METHODS_COLUMNS(X)                                                                   \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(kind, "kind", Text, NotNull, NoDefault)                                                                \
    X(subType, "sub_type", Text, Nullable, NoDefault)                                                        \
    X(isActive, "is_active", Bool, NotNull, DefaultBool(true))                                               \
    X(sortOrder, "sort_order", Integer, NotNull, DefaultInt(0))

BREVANO_TABLE(PaymentMethodsTable,
              PaymentMethod,
              PaymentMethodsCompanion,
              "payment_methods",
              "id",
              Replicated,
              BREVANO_PAYMENT_METHODS_COLUMNS)
