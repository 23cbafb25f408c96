/*
 * Turns row fields into SQL values and back, keeping null apart from real values. FieldRead
 * decides from the field's C++ type what a null means, then FieldReader fetches the plain value
 * from a stored SqlValue or the live cursor. For rows read by name, locateColumns runs first,
 * valueAt looks up through its result, and the pointer goes to FieldRead::fromValue.
 */
#pragma once

// The generic halves of the generated row types and change sets: value conversion, reading a
// field, and the text and map forms, written once over a table's layout.
#include "data/FieldValue.h"
#include "data/PresentValues.h"
#include "data/ResultRow.h"
#include "data/RowCursor.h"
#include "data/SqlValue.h"
#include "data/TableLayout.h"
#include "data/ValueMap.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <optional>

namespace dataDetail {

using AllValues = QVarLengthArray<SqlValue, 32>;

// A plain int is ambiguous between the qint64, bool and double overloads, so callers pass the
// exact type.
inline SqlValue toSqlValue(const QString& value) { return SqlValue(value); }
inline SqlValue toSqlValue(qint64 value) { return SqlValue(value); }
inline SqlValue toSqlValue(bool value) { return SqlValue(value); }
inline SqlValue toSqlValue(double value) { return SqlValue(value); }
// An empty optional becomes a default SqlValue. The scalar overloads must stay above this
// template: for built-in types the inner call finds only those declared before it.
template <typename T> SqlValue toSqlValue(const std::optional<T>& value)
{
    return value ? toSqlValue(*value) : SqlValue();
}

[[noreturn]] void throwNullInNotNull(const TableLayout& layout, int column);

template <typename T> struct FieldReader;

template <> struct FieldReader<QString>
{
    static QString fromValue(const SqlValue& value) { return value.toText(); }
    static QString fromCursor(const RowCursor& cursor, int column) { return cursor.text(column); }
};
template <> struct FieldReader<qint64>
{
    static qint64 fromValue(const SqlValue& value) { return value.toInteger(); }
    static qint64 fromCursor(const RowCursor& cursor, int column) { return cursor.integer(column); }
};
template <> struct FieldReader<bool>
{
    // Any non-zero integer is true, so a stored 2 reads as true.
    static bool fromValue(const SqlValue& value) { return value.toInteger() != 0; }
    static bool fromCursor(const RowCursor& cursor, int column) { return cursor.integer(column) != 0; }
};
template <> struct FieldReader<double>
{
    static double fromValue(const SqlValue& value) { return value.toReal(); }
    static double fromCursor(const RowCursor& cursor, int column) { return cursor.real(column); }
};

template <typename F> struct FieldRead
{
    // A null pointer means the column is missing from the row; a required field throws for that
    // just as for an SQL null.
    static F fromValue(const SqlValue* value, const TableLayout& layout, int column)
    {
        if (!value || value->isNull())
            throwNullInNotNull(layout, column);
        return FieldReader<F>::fromValue(*value);
    }
    static F fromCursor(const RowCursor& cursor, int position, const TableLayout& layout, int column)
    {
        // The position finds the value in the result, while the column index only identifies the
        // field in the error. The test comes first because FieldReader returns a plain F and
        // cannot report null.
        if (cursor.isNull(position))
            throwNullInNotNull(layout, column);
        return FieldReader<F>::fromCursor(cursor, position);
    }
};
// Optional fields take this specialisation: missing and null both give nullopt, and nothing
// throws.
template <typename F> struct FieldRead<std::optional<F>>
{
    static std::optional<F> fromValue(const SqlValue* value, const TableLayout&, int)
    {
        if (!value || value->isNull())
            return std::nullopt;
        return FieldReader<F>::fromValue(*value);
    }
    static std::optional<F> fromCursor(const RowCursor& cursor, int position, const TableLayout&, int)
    {
        if (cursor.isNull(position))
            return std::nullopt;
        return FieldReader<F>::fromCursor(cursor, position);
    }
};

// Where each column of a table stands in a result row read by name (with an optional prefix):
// -1 for a missing column.
QVarLengthArray<int, 32> locateColumns(const TableLayout& layout, const ResultRow& row, QStringView prefix);

// With located = {2, -1}, column 0 gives the address of row.at(2) and column 1 gives nullptr. The
// pointer is borrowed, so the row must outlive it.
inline const SqlValue* valueAt(const ResultRow& row, const QVarLengthArray<int, 32>& located, int column)
{
    const int position = located[column];
    return position >= 0 ? &row.at(position) : nullptr;
}

ValueMap columnMap(const TableLayout& layout, const AllValues& values);
ValueMap jsonMap(const TableLayout& layout, const AllValues& values);
QString rowText(const TableLayout& layout, const AllValues& values);
ValueMap presentColumnMap(const TableLayout& layout, const PresentValues& values);
QString companionText(const TableLayout& layout,
                      const PresentValues& values,
                      const FieldValue<qint64>* rowid);

template <typename T> size_t hashField(size_t seed, const T& value) { return qHashMulti(seed, value); }
// The leading 1 or 0 keeps an empty optional distinct from one holding 0.
template <typename T> size_t hashField(size_t seed, const std::optional<T>& value)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}
inline size_t hashRowid(size_t seed, const NoRowid&) { return seed; }
inline size_t hashRowid(size_t seed, const FieldValue<qint64>& rowid) { return qHash(rowid, seed); }
// Returns the argument's own address, so never pass a temporary and keep the pointer.
inline const FieldValue<qint64>* rowidSlot(const FieldValue<qint64>& rowid) { return &rowid; }
inline const FieldValue<qint64>* rowidSlot(const NoRowid&) { return nullptr; }

} // namespace dataDetail
