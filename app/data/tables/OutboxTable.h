/*
 * Declares the local "outbox" table, a numbered queue of row changes in which each entry names a
 * table, a row, an operation and a target.
 */
#pragma once

#include "data/TableDeclaration.h"

/* seq is assigned by the database, so inserts leave it out and entries can be read back in
   insertion order. A new entry starts as "PENDING" with 0 attempts. The field is spelled
   tableName_ but its SQL column is table_name, without the trailing underscore. */
#define BREVANO_OUTBOX_COLUMNS(X)                                                                            \
    X(seq, "seq", Integer, NotNull, AutoIncrement)                                                           \
    X(changeId, "change_id", Text, NotNull, NoDefault)                                                       \
    X(tableName_, "table_name", Text, NotNull, NoDefault)                                                    \
    X(rowId, "row_id", Text, NotNull, NoDefault)                                                             \
    X(op, "op", Text, NotNull, NoDefault)                                                                    \
    X(hlc, "hlc", Text, NotNull, NoDefault)                                                                  \
    X(payloadJson, "payload_json", Text, NotNull, NoDefault)                                                 \
    X(target, "target", Text, NotNull, NoDefault)                                                            \
    X(status, "status", Text, NotNull, DefaultText("PENDING"))                                               \
    X(attempts, "attempts", Integer, NotNull, DefaultInt(0))                                                 \
    X(createdAt, "created_at", Integer, NotNull, NoDefault)

/* The key is seq, not "id", because this list has no envelope to supply one. */
BREVANO_TABLE(OutboxTable, OutboxEntry, OutboxCompanion, "outbox", "seq", Local, BREVANO_OUTBOX_COLUMNS)
