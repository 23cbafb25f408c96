/*
 * Turns a table row into its payload in two ways: a value map built from a row already read, and
 * JSON text written straight from a statement's cursor. Both walk the layout in declared column
 * order and turn stored integers of Boolean columns into true or false, so a change to one has to
 * be matched in the other.
 */
#include "sync/RowPayload.h"

#include "data/JsonText.h"

#include <QLocale>

#include <charconv>
#include <cmath>

ValueMap encodeRowPayload(const TableDefinition& table, const ResultRow& row)
{
    const TableLayout& layout = table.layout();
    ValueMap payload;
    // Values are taken by position only if every name matches in order; otherwise each is looked
    // up by name.
    const bool sameOrder = row.size() == layout.columnCount && row.columnNames() == layout.sqlNames;
    for (int i = 0; i < layout.columnCount; ++i) {
        SqlValue value = sameOrder ? row.at(i) : row.value(layout.sqlNames[i]);
        if (layout.columns[i].sqlType == SqlType::Boolean && value.kind() == SqlValue::Kind::Integer)
            value = SqlValue(value.integer() != 0);
        payload.append(layout.sqlNames[i], std::move(value));
    }
    return payload;
}

void appendRowPayloadJson(QByteArray& out, const TableDefinition& table, const RowCursor& cursor)
{
    const TableLayout& layout = table.layout();
    Q_ASSERT(cursor.columnCount() == layout.columnCount);
    out.append('{');
    for (int i = 0; i < layout.columnCount; ++i) {
        if (i > 0)
            out.append(',');
        out.append(layout.jsonKeys[i]);
        // The storage class of the value decides its form; the declared type is consulted only to
        // tell booleans from numbers.
        switch (cursor.storage(i)) {
        case RowCursor::Storage::Null:
            out.append("null");
            break;
        case RowCursor::Storage::Integer: {
            const qint64 value = cursor.integer(i);
            if (layout.columns[i].sqlType == SqlType::Boolean) {
                out.append(value != 0 ? "true" : "false");
            } else {
                // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion
                // cannot run out of room.
                char digits[24];
                const auto result = std::to_chars(digits, digits + sizeof digits, value);
                out.append(digits, result.ptr - digits);
            }
            break;
        }
        case RowCursor::Storage::Real: {
            const double value = cursor.real(i);
            // JSON has no literal for infinity or NaN.
            if (std::isfinite(value))
                out.append(QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1());
            else
                out.append("null");
            break;
        }
        case RowCursor::Storage::Text: {
            appendJsonString(out, cursor.bytes(i));
            break;
        }
        case RowCursor::Storage::Blob:
            appendJsonString(out, QString::fromLatin1(cursor.bytes(i).toByteArray().toBase64()));
            break;
        }
    }
    out.append('}');
}
