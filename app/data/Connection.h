#pragma once

// The SQLite connection, used only on the database worker: plain statements with bound
// parameters, prepared statements kept by key for generated SQL, typed selects, inserts and
// updates from change sets or column maps, schema steps and transactions. Every statement records
// the tables it writes; the set of a committed transaction is handed to the UI side, a
// rolled-back one is dropped. Move-only: the file closes with the last owner.
#include "data/DbError.h"
#include "data/DeferredWrite.h"
#include "data/InvalidDataError.h"
#include "data/ResultRow.h"
#include "data/RowCursor.h"
#include "data/SqlValue.h"
#include "data/Statement.h"
#include "data/StatementKey.h"
#include "data/TableDefinition.h"
#include "data/Transaction.h"
#include "data/ValueMap.h"
#include "data/WalCheckpointer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <type_traits>

class IndexDefinition;
struct sqlite3;

using SqlParams = QList<SqlValue>;

enum class InsertMode
{
    Plain,
    OrReplace,
    OrIgnore
};

class Connection
{
public:
    // Opens (creating when missing) the file at `path`; throws DbError.
    explicit Connection(const QString& path);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;

    // One statement; returns the number of rows it changed.
    int execute(const QString& sql, const SqlParams& params = {});
    // Several statements without parameters, not cached (schema scripts, tests).
    void executeScript(QStringView sql);
    [[nodiscard]] QList<ResultRow> query(const QString& sql, const SqlParams& params = {});
    // The first column of the first row; null when there is no row.
    [[nodiscard]] SqlValue queryValue(const QString& sql, const SqlParams& params = {});

    // The statement kept under `key`, prepared from `makeSql()` on the key's first use, for write
    // paths that run the same generated statement many times: bind every parameter, then `run` it
    // or read its rows with `forEachRow`.
    template <typename MakeSql> Statement& cachedStatement(const StatementKey& key, MakeSql&& makeSql)
    {
        if (Statement* statement = findCached(key))
            return *statement;
        return addCached(key, makeSql());
    }
    // Runs a bound statement to its end; returns the number of rows it changed.
    int run(Statement& statement);
    // Runs a bound statement, calling `onRow(const RowCursor&)` for each result row; returns the
    // number of rows. A cursor is valid only during its call.
    template <typename OnRow> int forEachRow(Statement& statement, OnRow&& onRow)
    {
        StatementRun run(*this, statement);
        int rows = 0;
        while (run.next()) {
            ++rows;
            onRow(statement.cursor());
        }
        return rows;
    }

    // Has `write` flushed just before the running transaction commits (see DeferredWrite).
    // Returns false outside a transaction: the caller then writes at once.
    bool deferUntilCommit(std::shared_ptr<DeferredWrite> write);

    // The rows of `table`, every column in declaration order; `clauses` follows the FROM
    // ("WHERE deleted_at IS NULL ORDER BY name"). `expectedRows` sizes the list up front: a list
    // of thousands grown row by row moves every row again at each growth.
    template <typename T>
    [[nodiscard]] QList<typename T::Row> select(const T& table,
                                                QStringView clauses = {},
                                                const SqlParams& params = {},
                                                qsizetype expectedRows = 0)
    {
        QList<typename T::Row> rows;
        if (expectedRows > 0)
            rows.reserve(expectedRows);
        forEachRow(prepareSelect(table, clauses, params),
                   [&rows](const RowCursor& cursor) { rows.append(T::readRow(cursor)); });
        return rows;
    }
    template <typename T>
    [[nodiscard]] std::optional<typename T::Row> selectOne(const T& table,
                                                           QStringView clauses = {},
                                                           const SqlParams& params = {})
    {
        std::optional<typename T::Row> row;
        forEachRow(prepareSelect(table, clauses, params), [&row](const RowCursor& cursor) {
            if (!row)
                row.emplace(T::readRow(cursor));
        });
        return row;
    }

    // Inserts the present values after the table's integrity check (InvalidDataError when it
    // refuses them); returns the new row's rowid.
    template <typename T>
    qint64 insert(const T& table, const typename T::Companion& values, InsertMode mode = InsertMode::Plain)
    {
        const PresentValues present = values.presentValues();
        check(table, present, true, [&values] { return values.toString(); });
        return insertPresent(table, present, mode);
    }
    qint64 insert(const TableDefinition& table, const ValueMap& values, InsertMode mode = InsertMode::Plain);

    // UPDATE of the present values on the rows that `where` selects (its parameters follow the
    // values). Without present values no statement runs and 0 is returned.
    template <typename T>
    int update(const T& table,
               const typename T::Companion& values,
               QStringView where,
               const SqlParams& whereParams = {})
    {
        const PresentValues present = values.presentValues();
        check(table, present, false, [&values] { return values.toString(); });
        return updatePresent(table, present, where, whereParams);
    }
    int update(const TableDefinition& table,
               const ValueMap& values,
               QStringView where,
               const SqlParams& whereParams = {});

    // INSERT ... ON CONFLICT (key) DO UPDATE SET every present non-key column to the proposed
    // value ("excluded"); absent columns keep their stored values.
    template <typename T> void insertOrUpdate(const T& table, const typename T::Companion& values)
    {
        const PresentValues present = values.presentValues();
        check(table, present, true, [&values] { return values.toString(); });
        upsertPresent(table, present);
    }
    void insertOrUpdate(const TableDefinition& table, const ValueMap& values);

    void createTable(const TableDefinition& table);
    void createIndex(const IndexDefinition& index);
    // ALTER TABLE "t" ADD COLUMN <the column's CREATE TABLE text>;
    void addColumn(const TableDefinition& table, QStringView column);

    // Runs `body` in a transaction (a savepoint when one is open): committed when it returns,
    // rolled back when it throws (the exception goes on).
    template <typename Fn> auto transaction(Fn&& body) -> std::invoke_result_t<Fn&, Connection&>
    {
        Transaction scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Connection&>>) {
            body(*this);
            scope.commit();
        } else {
            auto result = body(*this);
            scope.commit();
            return result;
        }
    }
    [[nodiscard]] bool inTransaction() const;

    [[nodiscard]] qint64 lastInsertRowId() const;
    // The statements run to their end on this connection since it opened (queries, writes,
    // transaction steps): what a test counts to hold a read path to its number of queries.
    [[nodiscard]] qint64 statementsRun() const;
    [[nodiscard]] int changes() const;

    // The tables written by transactions committed since the last call.
    QSet<QString> takeCommittedTables();

    // Moves the checkpoints of the file's write-ahead log off this connection's commits to a
    // thread of their own (see WalCheckpointer); false, keeping SQLite's own, when the file is
    // not in that mode or the second connection can't be opened. Ends when this connection closes.
    bool checkpointInBackground(WalCheckpointLimits limits = {});
    // The checkpointer set up above, or null.
    [[nodiscard]] WalCheckpointer* walCheckpointer() const;

private:
    friend class Transaction;
    struct State;
    struct Close
    {
        void operator()(sqlite3* db) const noexcept;
    };

    // One run of a statement: checks that every parameter is bound, steps it, and resets it
    // afterwards whatever happens; a run that reaches its end records the tables it wrote.
    class StatementRun
    {
    public:
        StatementRun(Connection& connection, Statement& statement);
        ~StatementRun();
        StatementRun(const StatementRun&) = delete;
        StatementRun& operator=(const StatementRun&) = delete;
        // Steps to the next row; false at the end. Throws DbError on a failure.
        bool next();

    private:
        Connection& m_connection;
        Statement& m_statement;
        bool m_done = false;
    };

    template <typename Describe>
    static void check(const TableDefinition& table,
                      const PresentValues& present,
                      bool inserting,
                      Describe describe)
    {
        VerificationResult result = table.validatePresent(present, inserting);
        if (!result.isValid())
            throw InvalidDataError(describe(), std::move(result));
    }

    Statement& prepareSelect(const TableDefinition& table, QStringView clauses, const SqlParams& params);
    qint64 insertPresent(const TableDefinition& table, const PresentValues& present, InsertMode mode);
    int updatePresent(const TableDefinition& table,
                      const PresentValues& present,
                      QStringView where,
                      const SqlParams& whereParams);
    void upsertPresent(const TableDefinition& table, const PresentValues& present);

    // A statement of `sql` (one statement only), kept by its text.
    Statement& prepare(const QString& sql);
    Statement& bound(const QString& sql, const SqlParams& params);
    Statement* findCached(const StatementKey& key);
    Statement& addCached(const StatementKey& key, const QString& sql);
    // Prepares the first statement of `sql`; `rest` receives what follows it. The statement
    // handle is null for text without a statement.
    Statement compile(QStringView sql, bool persistent, QStringView* rest);
    void finished(const Statement& statement);
    [[noreturn]] void failed(Statement& statement, int rc);
    [[noreturn]] void throwError(int rc) const;

    Statement& transactionStatement(int kind);
    void begin();
    void commit();
    void rollback() noexcept;

    // Declared first, so the statements of m_state are finalized before the file closes.
    std::unique_ptr<sqlite3, Close> m_db;
    std::unique_ptr<State> m_state;
};
