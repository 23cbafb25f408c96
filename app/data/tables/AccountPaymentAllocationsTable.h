/*
 * Declares a replicated table whose rows each tie a credit transaction to a debit transaction with
 * an amount.
 */
#pragma once
#include "data/TableDeclaration.h"

/* Both ids and the amount are required and have no default, so an insert must supply all three. */
#define BREVANO_ACCOUNT_PAYMENT_ALLOCATIONS_COLUMNS(X)                                                       \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(creditTxnId, "credit_txn_id", Text, NotNull, NoDefault)                                                \
    X(debitTxnId, "debit_txn_id", Text, NotNull, NoDefault)                                                  \
    X(amount, "amount", Integer, NotNull, NoDefault)

BREVANO_TABLE(AccountPaymentAllocationsTable,
              AccountPaymentAllocation,
              AccountPaymentAllocationsCompanion,
              "account_payment_allocations",
              "id",
              Replicated,
              BREVANO_ACCOUNT_PAYMENT_ALLOCATIONS_COLUMNS)
