/*
 * Declares the replicated table of cash amounts moved within a work period.
 */
#pragma once
#include "data/TableDeclaration.h"

/* The period, type, amount and user must be given; only the reason may be null. The list does not
   restrict the sign of the amount or the values of type, so code that writes rows must keep to
   what its readers expect. */
#define BREVANO_CASH_MOVEMENTS_COLUMNS(X)                                                                    \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(workPeriodId, "work_period_id", Text, NotNull, NoDefault)                                              \
    X(type, "type", Text, NotNull, NoDefault)                                                                \
    X(amount, "amount", Integer, NotNull, NoDefault)                                                         \
    X(reason, "reason", Text, Nullable, NoDefault)                                                           \
    X(userId, "user_id", Text, NotNull, NoDefault)

BREVANO_TABLE(CashMovementsTable,
              CashMovement,
              CashMovementsCompanion,
              "cash_movements",
              "id",
              Replicated,
              BREVANO_CASH_MOVEMENTS_COLUMNS)
