/*
 * Reads columns of a borrowed statement, which it neither steps nor finalizes. The storage class
 * decides how value and bytes fetch a column, while text, integer and real let SQLite convert
 * whatever is stored. The type is asked for before the value, because SQLite leaves it undefined
 * after a conversion.
 */
#include "data/RowCursor.h"

#include "data/Utf8Text.h"

#include <sqlite3.h>

int RowCursor::columnCount() const { return sqlite3_column_count(m_statement); }

bool RowCursor::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

QString RowCursor::name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

RowCursor::Storage RowCursor::storage(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_TEXT:
        return Storage::Text;
    case SQLITE_BLOB:
        return Storage::Blob;
    default:
        return Storage::Null;
    }
}

// NULL gives an empty view, and a number is converted to its text form. A blob is fetched as a
// blob, so no text conversion touches its bytes.
QByteArrayView RowCursor::bytes(int column) const
{
    // The pointer first, then the size: the size is that of the form just asked for.
    const char* data = sqlite3_column_type(m_statement, column) == SQLITE_BLOB
                           ? static_cast<const char*>(sqlite3_column_blob(m_statement, column))
                           : reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

SqlValue RowCursor::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT:
        return SqlValue(text(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        // Copies the bytes, so the value outlives the row.
        return SqlValue(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
    }
    default:
        return SqlValue();
    }
}

QString RowCursor::text(int column) const
{
    // As in bytes, the size is asked for after the text, since a conversion can change it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return textFromUtf8(QByteArrayView(text, sqlite3_column_bytes(m_statement, column)));
}

// SQLite's conversion applies: NULL gives 0, and the text "12abc" gives 12.
qint64 RowCursor::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

double RowCursor::real(int column) const { return sqlite3_column_double(m_statement, column); }
