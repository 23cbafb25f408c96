/*
 * Declares the replicated table of amounts booked to a customer, optionally linked to a ticket, a
 * payment and a method.
 */
#pragma once
#include "data/TableDeclaration.h"

/* The upgrade adds method_id to files older than version 3. It has to stay nullable or gain a
   default, because SQLite refuses to add a NOT NULL column without one. The index on type and
   created_at relies on the envelope for created_at. */
#define BREVANO_ACCOUNT_TRANSACTIONS_COLUMNS(X)                                                              \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(customerId, "customer_id", Text, NotNull, NoDefault)                                                   \
    X(type, "type", Text, NotNull, NoDefault)                                                                \
    X(amount, "amount", Integer, NotNull, NoDefault)                                                         \
    X(ticketId, "ticket_id", Text, Nullable, NoDefault)                                                      \
    X(paymentId, "payment_id", Text, Nullable, NoDefault)                                                    \
    X(methodId, "method_id", Text, Nullable, NoDefault)                                                      \
    X(description, "description", Text, Nullable, NoDefault)                                                 \
    X(userId, "user_id", Text, NotNull, NoDefault)

BREVANO_TABLE(AccountTransactionsTable,
              AccountTransaction,
              AccountTransactionsCompanion,
              "account_transactions",
              "id",
              Replicated,
              BREVANO_ACCOUNT_TRANSACTIONS_COLUMNS)
