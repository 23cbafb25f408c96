/*
 * Declares the replicated table that records actions, with who did them, who approved them and
 * what they touched.
 */
#pragma once

#include "data/TableDeclaration.h"

/* Only action is required among these columns, so an entry may have no user or entity. The entity
   type and id are nullable separately, and payload_json is plain text to the database, so readers
   must allow for either half missing and for a null payload. */
#define BREVANO_AUDIT_LOGS_COLUMNS(X)                                                                        \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(userId, "user_id", Text, Nullable, NoDefault)                                                          \
    X(approverId, "approver_id", Text, Nullable, NoDefault)                                                  \
    X(action, "action", Text, NotNull, NoDefault)                                                            \
    X(entityType, "entity_type", Text, Nullable, NoDefault)                                                  \
    X(entityId, "entity_id", Text, Nullable, NoDefault)                                                      \
    X(reason, "reason", Text, Nullable, NoDefault)                                                           \
    X(payloadJson, "payload_json", Text, Nullable, NoDefault)

BREVANO_TABLE(AuditLogsTable,
              AuditLog,
              AuditLogsCompanion,
              "audit_logs",
              "id",
              Replicated,
              BREVANO_AUDIT_LOGS_COLUMNS)
