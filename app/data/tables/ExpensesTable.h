/*
 * Declares the replicated table of expenses, each optionally linked to a cash movement and a user.
 */
#pragma once
#include "data/TableDeclaration.h"

/* The index is on spent_at, which is separate from the envelope's created_at, so an expense
   entered later can still carry its own date. An omitted payment_method becomes CASH, but
   cash_movement_id stays null unless the writer sets it. */
#define BREVANO_EXPENSES_COLUMNS(X)                                                                          \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(spentAt, "spent_at", Integer, NotNull, NoDefault)                                                      \
    X(category, "category", Text, NotNull, NoDefault)                                                        \
    X(amount, "amount", Integer, NotNull, NoDefault)                                                         \
    X(paymentMethod, "payment_method", Text, NotNull, DefaultText("CASH"))                                   \
    X(description, "description", Text, Nullable, NoDefault)                                                 \
    X(cashMovementId, "cash_movement_id", Text, Nullable, NoDefault)                                         \
    X(userId, "user_id", Text, Nullable, NoDefault)

BREVANO_TABLE(ExpensesTable,
              Expense,
              ExpensesCompanion,
              "expenses",
              "id",
              Replicated,
              BREVANO_EXPENSES_COLUMNS)
