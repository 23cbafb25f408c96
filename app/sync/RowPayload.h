#pragma once

// The row payload carried by outbox rows and changes: every column of the row under its SQL name,
// in the table's column order, booleans as true/false.
#include "data/ResultRow.h"
#include "data/RowCursor.h"
#include "data/TableDefinition.h"
#include "data/ValueMap.h"

#include <QByteArray>

// `row` is read by column name, so a table whose stored column order differs from its declared
// one (a column added by an upgrade) still encodes in declared order. A column the row lacks is
// null.
[[nodiscard]] ValueMap encodeRowPayload(const TableDefinition& table, const ResultRow& row);

// The JSON text of the payload of the row `cursor` stands on, appended to `out` straight from the
// statement's columns: the same text as `encodeRowPayload(table, row).toJsonText()` for that row
// read back. The statement returns the table's columns in declared order (columnListSql).
void appendRowPayloadJson(QByteArray& out, const TableDefinition& table, const RowCursor& cursor);
