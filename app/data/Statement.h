#pragma once

// One prepared SQLite statement: prepared by the connection, finalized with this object, bound by
// 1-based index. Only valid on the database worker. Texts are bound as UTF-8, the database's
// encoding, through the connection's reused buffer. Running a statement is the connection's job
// (Connection::run, Connection::forEachRow), which also records the tables it writes.
#include "data/RowCursor.h"
#include "data/SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class Statement
{
public:
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;
    ~Statement();

    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, QStringView text);
    // Text already encoded as UTF-8.
    void bindUtf8(int index, QByteArrayView text);
    void bindBlob(int index, QByteArrayView data);
    // Booleans as 1 or 0.
    void bindValue(int index, const SqlValue& value);
    // `values` to the parameters `first` + 1 onwards.
    void bindAll(const SqlValue* values, qsizetype count, int first = 0);

    [[nodiscard]] int parameterCount() const { return m_parameterCount; }
    // The bind calls made since the statement was last handed out: a run checks that every
    // parameter was bound, since an unbound one keeps its value of an earlier run.
    [[nodiscard]] int boundCount() const { return m_bound; }
    [[nodiscard]] QString sql() const;
    // The row the statement stands on while a run hands it out.
    [[nodiscard]] RowCursor cursor() const { return RowCursor(m_handle.get()); }

    // The tables the statement inserts into, updates or deletes from, as SQLite reported them
    // while preparing it; and whether it is a ROLLBACK.
    [[nodiscard]] const QVarLengthArray<QString, 2>& writtenTables() const { return m_writes; }
    [[nodiscard]] bool isRollback() const { return m_isRollback; }

private:
    friend class Connection;
    struct Finalize
    {
        void operator()(sqlite3_stmt* handle) const noexcept;
    };

    Statement(sqlite3_stmt* handle, QByteArray* scratch);
    void check(int rc);
    void startBinding() { m_bound = 0; }
    [[nodiscard]] sqlite3_stmt* handle() const { return m_handle.get(); }

    std::unique_ptr<sqlite3_stmt, Finalize> m_handle;
    QByteArray* m_scratch; // the connection's, which outlives its statements
    int m_parameterCount = 0;
    int m_bound = 0;
    QVarLengthArray<QString, 2> m_writes;
    bool m_isRollback = false;
};
