#pragma once

// The SQL texts the data layer and the write path generate from a table's layout. Only names
// that a table declaration gives ever reach these texts; values always go as parameters.
#include "data/TableLayout.h"

#include <QString>
#include <QStringList>
#include <QStringView>

enum class InsertConflict
{
    Abort,   // INSERT
    Replace, // INSERT OR REPLACE
    Ignore   // INSERT OR IGNORE
};

// `name` as a double-quoted SQL identifier.
[[nodiscard]] QString quoteIdentifier(QStringView name);
// `name` as the schema's own statements write it: bare when it is a plain identifier and no SQL
// keyword, else quoted.
[[nodiscard]] QString schemaIdentifier(QStringView name);

// "a", "b": every column in declared order, for SELECT and RETURNING lists.
[[nodiscard]] QString columnListSql(const TableLayout& layout);
// SELECT every column in declared order FROM "table", then `clauses` when given.
[[nodiscard]] QString selectSql(const TableLayout& layout, QStringView clauses = {});
// SELECT the columns of `columns` FROM "table" WHERE "key" = ?.
[[nodiscard]] QString selectByKeySql(const TableLayout& layout, const QList<int>& columns);
// INSERT [OR ...] INTO "table" ("a", "c") VALUES (?, ?) for the columns whose bits are set in
// `mask`, in declared order; DEFAULT VALUES without any.
[[nodiscard]] QString insertSql(const TableLayout& layout,
                                quint64 mask,
                                InsertConflict conflict = InsertConflict::Abort);
// insertSql, then ON CONFLICT on the key: every column of `mask` but the key and those of
// `keptOnConflict` takes the proposed value ("excluded"); DO NOTHING when none is left.
[[nodiscard]] QString upsertSql(const TableLayout& layout, quint64 mask, quint64 keptOnConflict = 0);
// UPDATE "table" SET "a" = ?, ... for the columns of `mask` in declared order, then WHERE `where`
// when given.
[[nodiscard]] QString updateSql(const TableLayout& layout, quint64 mask, QStringView where);
// DELETE FROM "table".
[[nodiscard]] QString deleteAllSql(const TableLayout& layout);
// DELETE FROM "table" WHERE "key" = ?.
[[nodiscard]] QString deleteByKeySql(const TableLayout& layout);

// CREATE TABLE IF NOT EXISTS "name" (...); with the declared columns and key.
[[nodiscard]] QString createTableSql(const TableLayout& layout, QStringView name);
// ALTER TABLE "table" ADD COLUMN <the column's CREATE TABLE text>;
[[nodiscard]] QString addColumnSql(const TableLayout& layout, int column);
// CREATE [UNIQUE] INDEX name ON table (a, b), names written as the schema writes them.
[[nodiscard]] QString createIndexSql(QStringView name,
                                     bool unique,
                                     const TableLayout& layout,
                                     const QList<int>& columns);
