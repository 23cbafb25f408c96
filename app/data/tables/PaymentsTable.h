/*
 * Declares the replicated "payments" table, where each row records an amount paid on one ticket
 * with one method by one user.
 */
#pragma once
#include "data/TableDeclaration.h"

/* tendered and change are nullable and separate from amount: a 70 payment settled with 100 can be
   stored as amount 70, tendered 100, change 30. Sums of payments should use amount. status starts
   as "OK" when omitted, so a payment in another state must set it explicitly. */
#define BREVANO_PAYMENTS_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(ticketId, "ticket_id", Text, NotNull, NoDefault)                                                       \
    X(methodId, "method_id", Text, NotNull, NoDefault)                                                       \
    X(amount, "amount", Integer, NotNull, NoDefault)                                                         \
    X(tendered, "tendered", Integer, Nullable, NoDefault)                                                    \
    X(change, "change", Integer, Nullable, NoDefault)                                                        \
    X(customerId, "customer_id", Text, Nullable, NoDefault)                                                  \
    X(workPeriodId, "work_period_id", Text, Nullable, NoDefault)                                             \
    X(userId, "user_id", Text, NotNull, NoDefault)                                                           \
    X(splitGroup, "split_group", Text, Nullable, NoDefault)                                                  \
    X(status, "status", Text, NotNull, DefaultText("OK"))

BREVANO_TABLE(PaymentsTable,
              Payment,
              PaymentsCompanion,
              "payments",
              "id",
              Replicated,
              BREVANO_PAYMENTS_COLUMNS)
