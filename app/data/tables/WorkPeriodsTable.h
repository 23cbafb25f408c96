/*
 * Declares the replicated "work_periods" table, keyed by "id", whose rows can be written before
 * their closing values exist.
 */
#pragma once
#include "data/TableDeclaration.h"

/* Opening time and user are required, while the closing time and user, `zNo` and `totalsJson` may
   be NULL. The columns don't tie these four together, so code that needs one must test that one. */
#define BREVANO_WORK_PERIODS_COLUMNS(X)                                                                      \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(openedAt, "opened_at", Integer, NotNull, NoDefault)                                                    \
    X(closedAt, "closed_at", Integer, Nullable, NoDefault)                                                   \
    X(openedBy, "opened_by", Text, NotNull, NoDefault)                                                       \
    X(closedBy, "closed_by", Text, Nullable, NoDefault)                                                      \
    X(zNo, "z_no", Integer, Nullable, NoDefault)                                                             \
    X(totalsJson, "totals_json", Text, Nullable, NoDefault)

BREVANO_TABLE(WorkPeriodsTable,
              WorkPeriod,
              WorkPeriodsCompanion,
              "work_periods",
              "id",
              Replicated,
              BREVANO_WORK_PERIODS_COLUMNS)
