/*
 * Declares the local table that keeps both payloads of a sync conflict and how it was resolved.
 */
#pragma once

#include "data/TableDeclaration.h"

/* There is no sync envelope here, so id and created_at are listed by hand. The remote payload is
   required but the local one may be null. Both resolved columns are nullable on their own, and
   nothing here forces them to be set together. The trailing underscore is only in the C++ name
   tableName_, not in the SQL column. */
#define BREVANO_CONFLICTS_COLUMNS(X)                                                                         \
    X(id, "id", Text, NotNull, NoDefault)                                                                    \
    X(tableName_, "table_name", Text, NotNull, NoDefault)                                                    \
    X(rowId, "row_id", Text, NotNull, NoDefault)                                                             \
    X(localPayloadJson, "local_payload_json", Text, Nullable, NoDefault)                                     \
    X(remotePayloadJson, "remote_payload_json", Text, NotNull, NoDefault)                                    \
    X(reason, "reason", Text, NotNull, NoDefault)                                                            \
    X(resolvedBy, "resolved_by", Text, Nullable, NoDefault)                                                  \
    X(resolvedAt, "resolved_at", Integer, Nullable, NoDefault)                                               \
    X(createdAt, "created_at", Integer, NotNull, NoDefault)

BREVANO_TABLE(ConflictsTable,
              SyncConflict,
              ConflictsCompanion,
              "conflicts",
              "id",
              Local,
              BREVANO_CONFLICTS_COLUMNS)
