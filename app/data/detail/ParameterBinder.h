#pragma once

// Sets the parameters of a statement about to run, by 1-based index; only valid on the database
// worker while the connection hands it out. Texts go to SQLite as UTF-8, the database's encoding,
// through one reused buffer.
#include "data/SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

struct sqlite3_stmt;

namespace detail {

class ParameterBinder
{
public:
    ParameterBinder(sqlite3_stmt* statement, QByteArray& scratch)
        : m_statement(statement)
        , m_scratch(&scratch)
    {
    }

    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, QStringView text);
    // Text already encoded as UTF-8.
    void bindUtf8(int index, QByteArrayView text);
    void bindBlob(int index, QByteArrayView data);
    // Booleans as 1 or 0.
    void bindValue(int index, const SqlValue& value);

    // How many bind calls were made: the statement checks that it matches its parameter count.
    [[nodiscard]] int count() const { return m_count; }

private:
    void check(int rc);

    sqlite3_stmt* m_statement;
    QByteArray* m_scratch;
    int m_count = 0;
};

} // namespace detail
