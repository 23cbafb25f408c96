#pragma once

// The raw side of a screen benchmark: the application's file opened read-only with plain sqlite3,
// its statements prepared once (as the data layer keeps its own) and finalized when it closes.
#include <QString>

#include <sqlite3.h>
#include <stdexcept>
#include <vector>

class RawReadOnlyFile
{
public:
    explicit RawReadOnlyFile(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~RawReadOnlyFile()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    RawReadOnlyFile(const RawReadOnlyFile&) = delete;
    RawReadOnlyFile& operator=(const RawReadOnlyFile&) = delete;

    // A statement held until the file closes.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(statement);
        return statement;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// Steps each of `statements` to its end, the bytes of every column read, and resets it for the
// next round. Returns the rows of the last one.
inline int stepEveryColumn(const std::vector<sqlite3_stmt*>& statements)
{
    qint64 sink = 0;
    int lastRows = 0;
    for (sqlite3_stmt* statement : statements) {
        lastRows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sink += sqlite3_column_bytes(statement, c);
            ++lastRows;
        }
        sqlite3_reset(statement);
    }
    if (sink < 0) // keeps the reads from being optimised away
        std::puts("");
    return lastRows;
}
