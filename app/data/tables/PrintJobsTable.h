/*
 * Declares the local "print_jobs" table, a queue that keeps each job's payload, state, attempt
 * count and last error in one row.
 */
#pragma once
#include "data/TableDeclaration.h"

// Local to the device: the print queue never travels in the change feed, so no envelope.
#define BREVANO_PRINT_JOBS_COLUMNS(X)                                                                        \
    X(id, "id", Text, NotNull, NoDefault)                                                                    \
    X(routeId, "route_id", Text, Nullable, NoDefault)                                                        \
    X(printerId, "printer_id", Text, Nullable, NoDefault)                                                    \
    X(kind, "kind", Text, NotNull, NoDefault)                                                                \
    X(payloadJson, "payload_json", Text, NotNull, NoDefault)                                                 \
    X(status, "status", Text, NotNull, DefaultText("PENDING"))                                               \
    X(attempts, "attempts", Integer, NotNull, DefaultInt(0))                                                 \
    X(lastError, "last_error", Text, Nullable, NoDefault)                                                    \
    X(createdAt, "created_at", Integer, NotNull, NoDefault)                                                  \
    X(updatedAt, "updated_at", Integer, NotNull, NoDefault)

// A job inserted without status or attempts starts as "PENDING" with 0 attempts, and lastError can
// stay null until there is something to record. routeId and printerId are both nullable, so a job
// may name neither. The list gives updatedAt no default or automatic refresh: code changing a job
// must write it.
BREVANO_TABLE(PrintJobsTable,
              PrintJob,
              PrintJobsCompanion,
              "print_jobs",
              "id",
              Local,
              BREVANO_PRINT_JOBS_COLUMNS)
