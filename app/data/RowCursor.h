#pragma once

// Reads the current row of a running statement, column by column; only valid on the database
// worker while the statement stands on that row.
#include "data/SqlValue.h"

#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

class RowCursor
{
public:
    // How SQLite stores a column's value in this row.
    enum class Storage
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    };

    explicit RowCursor(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString name(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] Storage storage(int column) const;
    [[nodiscard]] QString text(int column) const;
    // A text column's UTF-8 bytes or a blob's bytes, valid until the cursor moves on.
    [[nodiscard]] QByteArrayView bytes(int column) const;
    [[nodiscard]] qint64 integer(int column) const;
    [[nodiscard]] double real(int column) const;
    // The value as stored (no boolean: a boolean column reads as an integer).
    [[nodiscard]] SqlValue value(int column) const;

private:
    sqlite3_stmt* m_statement;
};
