#pragma once

// The SQLite connection, used only on the database worker: plain statements with bound
// parameters, typed selects, inserts and updates from change sets or column maps, schema steps
// and transactions. Prepared statements are cached per SQL text (and per set of present columns
// for generated inserts). Every statement records the tables it writes; the set of a committed
// transaction is handed to the UI side, a rolled-back one is dropped.
#include "data/DbError.h"
#include "data/IndexDefinition.h"
#include "data/InvalidDataError.h"
#include "data/ResultRow.h"
#include "data/RowCursor.h"
#include "data/SqlValue.h"
#include "data/TableDefinition.h"
#include "data/ValueMap.h"
#include "data/detail/DeferredWrite.h"
#include "data/detail/ParameterBinder.h"
#include "data/detail/RowSupport.h"
#include "data/detail/StatementKey.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <type_traits>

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
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One statement; returns the number of rows it changed.
    int execute(const QString& sql, const SqlParams& params = {});
    // Several statements without parameters, not cached (schema scripts, tests).
    void executeScript(QStringView sql);
    [[nodiscard]] QList<ResultRow> query(const QString& sql, const SqlParams& params = {});
    // The first column of the first row; null when there is no row.
    [[nodiscard]] SqlValue queryValue(const QString& sql, const SqlParams& params = {});

    // Runs the statement kept under `key` (prepared from `makeSql()` on the key's first use):
    // `bindParams(detail::ParameterBinder&)` sets every parameter, `onRow(const RowCursor&)`
    // reads each result row. Returns the number of rows. For write paths that run the same
    // generated statement many times.
    template <typename MakeSql, typename Bind, typename OnRow>
    int runKeyed(const detail::StatementKey& key, MakeSql&& makeSql, Bind&& bindParams, OnRow&& onRow)
    {
        return runKeyedImpl(
            key,
            [](void* context) -> QString {
                return (*static_cast<std::remove_reference_t<MakeSql>*>(context))();
            },
            const_cast<void*>(static_cast<const void*>(&makeSql)),
            [](void* context, detail::ParameterBinder& binder) {
                (*static_cast<std::remove_reference_t<Bind>*>(context))(binder);
            },
            const_cast<void*>(static_cast<const void*>(&bindParams)),
            [](void* context, const RowCursor& cursor) {
                (*static_cast<std::remove_reference_t<OnRow>*>(context))(cursor);
            },
            const_cast<void*>(static_cast<const void*>(&onRow)));
    }

    // Has `write` flushed just before the running transaction commits (see DeferredWrite).
    // Returns false outside a transaction: the caller then writes at once.
    bool deferUntilCommit(std::shared_ptr<detail::DeferredWrite> write);

    // The rows of `table`, every column in declaration order; `clauses` follows the FROM
    // ("WHERE deleted_at IS NULL ORDER BY name").
    template <typename T>
    [[nodiscard]] QList<typename T::Row> select(const T& table,
                                                QStringView clauses = {},
                                                const SqlParams& params = {})
    {
        QList<typename T::Row> rows;
        forEachRow(selectSql(table, clauses), params,
                   [&rows](const RowCursor& cursor) { rows.append(T::readRow(cursor)); });
        return rows;
    }
    template <typename T>
    [[nodiscard]] std::optional<typename T::Row> selectOne(const T& table,
                                                           QStringView clauses = {},
                                                           const SqlParams& params = {})
    {
        std::optional<typename T::Row> row;
        forEachRow(selectSql(table, clauses), params, [&row](const RowCursor& cursor) {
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
        const detail::PresentValues present = values.presentValues();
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
        const detail::PresentValues present = values.presentValues();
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
        const detail::PresentValues present = values.presentValues();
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
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Connection&>>) {
                body(*this);
                commit();
            } else {
                auto result = body(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    [[nodiscard]] bool inTransaction() const;

    [[nodiscard]] qint64 lastInsertRowId() const;
    // The statements run to their end on this connection since it opened (queries, writes,
    // transaction steps): what a test counts to hold a read path to its number of queries.
    [[nodiscard]] qint64 statementsRun() const { return m_statementsRun; }
    [[nodiscard]] int changes() const;

    // The tables written by transactions committed since the last call.
    QSet<QString> takeCommittedTables();

private:
    struct Statement;
    struct Cache;

    template <typename Fn> void forEachRow(const QString& sql, const SqlParams& params, Fn&& onRow)
    {
        forEachRowImpl(
            sql, params,
            [](void* context, const RowCursor& cursor) {
                (*static_cast<std::remove_reference_t<Fn>*>(context))(cursor);
            },
            &onRow);
    }
    void forEachRowImpl(const QString& sql,
                        const SqlParams& params,
                        void (*onRow)(void*, const RowCursor&),
                        void* context);
    static QString selectSql(const TableDefinition& table, QStringView clauses);
    int runKeyedImpl(const detail::StatementKey& key,
                     QString (*makeSql)(void*),
                     void* sqlContext,
                     void (*bindParams)(void*, detail::ParameterBinder&),
                     void* bindContext,
                     void (*onRow)(void*, const RowCursor&),
                     void* rowContext);
    void flushDeferred();
    void discardDeferred() noexcept;

    template <typename Describe>
    static void check(const TableDefinition& table,
                      const detail::PresentValues& present,
                      bool inserting,
                      Describe describe)
    {
        VerificationResult result = table.validatePresent(present, inserting);
        if (!result.isValid())
            throw InvalidDataError(describe(), std::move(result));
    }
    qint64 insertPresent(const TableDefinition& table, const detail::PresentValues& present, InsertMode mode);
    int updatePresent(const TableDefinition& table,
                      const detail::PresentValues& present,
                      QStringView where,
                      const SqlParams& whereParams);
    void upsertPresent(const TableDefinition& table, const detail::PresentValues& present);

    Statement& prepare(const QString& sql);
    Statement* findGenerated(const detail::TableLayout* layout, quint64 mask, int kind);
    Statement& addGenerated(const detail::TableLayout* layout, quint64 mask, int kind, const QString& sql);
    void bind(Statement& statement, const SqlValue* values, qsizetype count, int offset);
    int runToEnd(Statement& statement);
    void finished(const Statement& statement);
    [[noreturn]] void failed(Statement& statement, int rc);
    [[noreturn]] void throwError(int rc);

    void runFixed(Statement*& statement, const char* sql);
    void begin();
    void commit();
    void rollback() noexcept;

    sqlite3* m_db = nullptr;
    std::unique_ptr<Cache> m_cache;
    int m_depth = 0;
    qint64 m_statementsRun = 0;
    Statement* m_begin = nullptr;
    Statement* m_commit = nullptr;
    Statement* m_rollback = nullptr;
    const Statement* m_lastWriter = nullptr; // its tables are already in m_pending
    QSet<QString> m_pending;
    QSet<QString> m_committed;
    QVarLengthArray<std::shared_ptr<detail::DeferredWrite>, 2> m_deferred;
    QByteArray m_scratch; // UTF-8 of the text being bound

    friend int connectionAuthorizer(void*, int, const char*, const char*, const char*, const char*);
};
