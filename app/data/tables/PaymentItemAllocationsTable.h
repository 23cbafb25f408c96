/*
 * Declares the replicated "payment_item_allocations" table, which links a payment to a ticket item
 * with the quantity and amount assigned to it.
 */
#pragma once
#include "data/TableDeclaration.h"

/* One payment can spread over several items, and one item over several payments, by adding rows.
   All four entries are required with no default. */
#define BREVANO_PAYMENT_ITEM_ALLOCATIONS_COLUMNS(X)                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(paymentId, "payment_id", Text, NotNull, NoDefault)                                                     \
    X(ticketItemId, "ticket_item_id", Text, NotNull, NoDefault)                                              \
    X(quantity, "quantity", Integer, NotNull, NoDefault)                                                     \
    X(amount, "amount", Integer, NotNull, NoDefault)

BREVANO_TABLE(PaymentItemAllocationsTable,
              PaymentItemAllocation,
              PaymentItemAllocationsCompanion,
              "payment_item_allocations",
              "id",
              Replicated,
              BREVANO_PAYMENT_ITEM_ALLOCATIONS_COLUMNS)
