#pragma once

// The access layer's database: one SQLite connection owned by one worker thread. Every
// statement, query and transaction runs there, in the order issued; callers await the result on
// the UI thread. The first job opens the file and runs the open step (create, upgrade, prepare),
// so statements issued before it finishes simply wait. Exceptions thrown on the worker (DbError,
// InvalidDataError, or whatever a transaction body throws) reach the awaiting caller unchanged.
// After every commit the written tables are announced (tablesChanged) and live queries re-run.
#include "data/Connection.h"
#include "data/LiveQuery.h"
#include "data/MigrationStrategy.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QThread;

namespace dataDetail {

// Runs on the worker with the open connection (or null and the open step's error); returns
// what to run on the UI thread afterwards.
using WorkerJob = std::function<std::function<void()>(Connection*, std::exception_ptr)>;

template <typename R> struct WorkerState
{
    std::optional<R> value;
    std::exception_ptr error;
};
template <> struct WorkerState<void>
{
    std::exception_ptr error;
};

} // namespace dataDetail

class Database : public QObject
{
    Q_OBJECT
public:
    Database(QString filePath, int schemaVersion, MigrationStrategy strategy, QObject* parent = nullptr);
    ~Database() override;

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] int targetVersion() const { return m_schemaVersion; }

    // Stops the live queries, lets the queued work finish and closes the connection on the
    // worker, without blocking the caller; completes once the file is closed. Every later call
    // fails with a DbError.
    QCoro::Task<void> close();
    // The same, blocking until the worker has finished: for where the process, or this object,
    // ends (the destructor).
    void closeAndWait();
    [[nodiscard]] bool isClosed() const { return m_closed; }

    // `body(Connection&)` in one transaction on the worker; committed when it returns, rolled
    // back when it throws.
    template <typename Fn, typename R = std::invoke_result_t<Fn&, Connection&>>
    QCoro::Task<R> transaction(Fn body)
    {
        return call<R>([body = std::move(body)](Connection& connection) mutable -> R {
            return connection.transaction(body);
        });
    }
    // `body(Connection&)` on the worker, outside a transaction (each statement commits alone).
    template <typename Fn, typename R = std::invoke_result_t<Fn&, Connection&>> QCoro::Task<R> run(Fn body)
    {
        return call<R>(std::move(body));
    }

    QCoro::Task<int> execute(QString sql, SqlParams params = {});
    QCoro::Task<QList<ResultRow>> query(QString sql, SqlParams params = {});
    QCoro::Task<SqlValue> queryValue(QString sql, SqlParams params = {});

    template <typename T>
    QCoro::Task<QList<typename T::Row>> select(T table, QString clauses = {}, SqlParams params = {})
    {
        return call<QList<typename T::Row>>(
            [table = std::move(table), clauses = std::move(clauses),
             params = std::move(params)](Connection& c) { return c.select(table, clauses, params); });
    }
    template <typename T>
    QCoro::Task<std::optional<typename T::Row>> selectOne(T table,
                                                          QString clauses = {},
                                                          SqlParams params = {})
    {
        return call<std::optional<typename T::Row>>(
            [table = std::move(table), clauses = std::move(clauses),
             params = std::move(params)](Connection& c) { return c.selectOne(table, clauses, params); });
    }
    template <typename T>
    QCoro::Task<qint64> insert(T table, typename T::Companion values, InsertMode mode = InsertMode::Plain)
    {
        return call<qint64>([table = std::move(table), values = std::move(values), mode](Connection& c) {
            return c.insert(table, values, mode);
        });
    }
    template <typename T>
    QCoro::Task<int> update(T table, typename T::Companion values, QString where, SqlParams whereParams = {})
    {
        return call<int>([table = std::move(table), values = std::move(values), where = std::move(where),
                          whereParams = std::move(whereParams)](Connection& c) {
            return c.update(table, values, where, whereParams);
        });
    }
    template <typename T> QCoro::Task<void> insertOrUpdate(T table, typename T::Companion values)
    {
        return call<void>([table = std::move(table), values = std::move(values)](Connection& c) {
            c.insertOrUpdate(table, values);
        });
    }

    // The tables a live query reads: `{db.users(), db.roles()}`.
    using WatchedTables = std::initializer_list<std::reference_wrapper<const TableDefinition>>;

    // Watches `tables`: runs `query(Connection&)` on the worker now and after every commit that
    // wrote one of them, and calls `onResult(result)` on the UI thread. The live query is a child
    // of `receiver` and ends with it.
    template <typename Fn, typename Callback>
    LiveQuery* watch(WatchedTables tables, Fn query, QObject* receiver, Callback onResult)
    {
        using R = std::invoke_result_t<Fn&, Connection&>;
        LiveQuery::Runner runner = [query = std::move(query), onResult = std::move(onResult)](
                                       Connection& connection) mutable -> std::function<void()> {
            R result = query(connection);
            return [result = std::move(result), onResult]() mutable { onResult(result); };
        };
        return createLiveQuery(namesOf(tables), std::move(runner), receiver);
    }

    // Queues a job on the worker (the building block of everything above).
    void submit(dataDetail::WorkerJob job);

signals:
    // The tables written by a transaction (or single statement) that has just committed.
    void tablesChanged(const QSet<QString>& tables);

private:
    template <typename R> class Call
    {
    public:
        Call(Database* database, std::function<R(Connection&)> body)
            : m_database(database)
            , m_body(std::move(body))
            , m_state(std::make_shared<dataDetail::WorkerState<R>>())
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_database->submit([state = m_state, body = std::move(m_body),
                                handle](Connection* connection, std::exception_ptr openError) mutable {
                try {
                    if (!connection)
                        std::rethrow_exception(openError);
                    if constexpr (std::is_void_v<R>)
                        body(*connection);
                    else
                        state->value.emplace(body(*connection));
                } catch (...) {
                    state->error = std::current_exception();
                }
                return std::function<void()>([handle] { handle.resume(); });
            });
        }
        R await_resume()
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<R>)
                return std::move(*m_state->value);
        }

    private:
        Database* m_database;
        std::function<R(Connection&)> m_body;
        std::shared_ptr<dataDetail::WorkerState<R>> m_state;
    };

    template <typename R> QCoro::Task<R> call(std::function<R(Connection&)> body)
    {
        co_return co_await Call<R>(this, std::move(body));
    }

    static QSet<QString> namesOf(WatchedTables tables);
    LiveQuery* createLiveQuery(QSet<QString> tables, LiveQuery::Runner runner, QObject* receiver);
    void stopWorker();
    void detachLiveQueries();
    void announce(const QSet<QString>& tables);
    void workerLoop();
    Connection* openConnection(std::exception_ptr& error);
    void openStep(Connection& connection);

    QString m_filePath;
    int m_schemaVersion;
    MigrationStrategy m_strategy;
    bool m_closed = false;
    QList<QPointer<LiveQuery>> m_liveQueries;

    // Awaiting callers of close(), resumed once the worker has finished.
    QList<std::coroutine_handle<>> m_closeWaiters;

    // Worker side.
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<dataDetail::WorkerJob> m_jobs;
    std::atomic<int> m_queued = 0;
    bool m_stopping = false;
    bool m_openAttempted = false;
    std::unique_ptr<Connection> m_connection;
    std::exception_ptr m_openError;
};
