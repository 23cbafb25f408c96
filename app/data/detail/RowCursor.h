#pragma once

// Reads the current row of a running statement, column by column; only valid on the database
// worker while the statement stands on that row.
#include <QString>

struct sqlite3_stmt;

namespace detail {

class RowCursor
{
public:
    explicit RowCursor(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] qint64 integer(int column) const;
    [[nodiscard]] double real(int column) const;

private:
    sqlite3_stmt* m_statement;
};

} // namespace detail
