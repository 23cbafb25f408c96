#include "data/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <sqlite3.h>
#include <thread>

Database::Database(QString filePath, int schemaVersion, MigrationStrategy strategy, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_schemaVersion(schemaVersion)
    , m_strategy(std::move(strategy))
{
    m_thread.reset(QThread::create([this] { workerLoop(); }));
    m_thread->setObjectName(QStringLiteral("database"));
    // Delivered on the UI thread once the worker has closed the file and left its loop; the wait
    // covers only the thread's last bookkeeping after it emitted the signal.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        if (m_thread) {
            m_thread->wait();
            m_thread.reset();
        }
        for (const std::coroutine_handle<> waiter : std::exchange(m_closeWaiters, {}))
            waiter.resume();
    });
    m_thread->start();
}

Database::~Database() { closeAndWait(); }

void Database::detachLiveQueries()
{
    for (const QPointer<LiveQuery>& query : std::as_const(m_liveQueries)) {
        if (query)
            query->m_database = nullptr;
    }
    m_liveQueries.clear();
}

void Database::stopWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

namespace {

// Resumes the awaiting caller once the worker thread has finished (see the constructor).
struct WorkerFinished
{
    QThread* thread;
    QList<std::coroutine_handle<>>* waiters;

    bool await_ready() const noexcept { return thread == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) { waiters->append(handle); }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> Database::close()
{
    if (!m_closed) {
        m_closed = true;
        detachLiveQueries();
        stopWorker();
    }
    co_await WorkerFinished{m_thread.get(), &m_closeWaiters};
}

void Database::closeAndWait()
{
    if (!m_closed) {
        m_closed = true;
        detachLiveQueries();
        stopWorker();
    }
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

QSet<QString> Database::namesOf(WatchedTables tables)
{
    QSet<QString> names;
    for (const TableDefinition& table : tables)
        names.insert(table.actualTableName());
    return names;
}

void Database::submit(dataDetail::WorkerJob job)
{
    if (m_closed) {
        auto done = job(nullptr, std::make_exception_ptr(DbError(SQLITE_MISUSE, SQLITE_MISUSE,
                                                                 QStringLiteral("the database is closed"))));
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_queued.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void Database::workerLoop()
{
    for (;;) {
        dataDetail::WorkerJob job;
        // A caller awaiting one write usually sends the next right after resuming: a short spin
        // saves the sleep and wake-up of the worker for each of them.
        for (int spin = 0; spin < 200 && m_queued.load(std::memory_order_acquire) == 0; ++spin)
            std::this_thread::yield();
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queued.fetch_sub(1, std::memory_order_relaxed);
        }
        std::exception_ptr openError;
        Connection* connection = openConnection(openError);
        std::function<void()> done = job(connection, openError);
        QSet<QString> written = connection ? connection->takeCommittedTables() : QSet<QString>();
        // The announcement goes first, so that a caller resuming after its write finds the
        // live queries already asked to re-run.
        QMetaObject::invokeMethod(
            this,
            [this, written = std::move(written), done = std::move(done)] {
                if (!written.isEmpty())
                    announce(written);
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    }
    m_connection.reset();
}

Connection* Database::openConnection(std::exception_ptr& error)
{
    if (!m_openAttempted) {
        m_openAttempted = true;
        try {
            if (m_filePath.isEmpty())
                throw DbError(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                              QStringLiteral("no folder for the database file"));
            QDir().mkpath(QFileInfo(m_filePath).absolutePath());
            if (m_strategy.checkFile)
                m_strategy.checkFile(m_filePath);
            auto connection = std::make_unique<Connection>(m_filePath);
            openStep(*connection);
            connection->takeCommittedTables();
            m_connection = std::move(connection);
        } catch (...) {
            m_openError = std::current_exception();
        }
    }
    error = m_openError;
    return m_connection.get();
}

void Database::openStep(Connection& connection)
{
    const qint64 stored = connection.queryValue(QStringLiteral("PRAGMA user_version")).toInteger();
    if (stored > m_schemaVersion) {
        // Written by a newer program: its schema is unknown here, so neither read nor re-stamp it.
        throw DbError(
            SQLITE_CANTOPEN, SQLITE_CANTOPEN,
            QStringLiteral("The database file %1 has schema version %2, newer than version %3 that "
                           "this program knows; it was left untouched. Use a newer program version.")
                .arg(m_filePath)
                .arg(stored)
                .arg(m_schemaVersion));
    }
    if (stored != m_schemaVersion) {
        // Creation or upgrade and the version write commit together: a failure leaves the
        // previous schema and version as they were.
        connection.transaction([&](Connection& c) {
            if (stored <= 0) {
                if (m_strategy.onCreate)
                    m_strategy.onCreate(c);
            } else if (m_strategy.onUpgrade) {
                m_strategy.onUpgrade(c, int(stored), m_schemaVersion);
            }
            c.execute(QStringLiteral("PRAGMA user_version = %1").arg(m_schemaVersion));
        });
    }
    if (m_strategy.prepareConnection)
        m_strategy.prepareConnection(connection);
}

QCoro::Task<int> Database::execute(QString sql, SqlParams params)
{
    return call<int>(
        [sql = std::move(sql), params = std::move(params)](Connection& c) { return c.execute(sql, params); });
}

QCoro::Task<QList<ResultRow>> Database::query(QString sql, SqlParams params)
{
    return call<QList<ResultRow>>(
        [sql = std::move(sql), params = std::move(params)](Connection& c) { return c.query(sql, params); });
}

QCoro::Task<SqlValue> Database::queryValue(QString sql, SqlParams params)
{
    return call<SqlValue>([sql = std::move(sql), params = std::move(params)](Connection& c) {
        return c.queryValue(sql, params);
    });
}

LiveQuery* Database::createLiveQuery(QSet<QString> tables, LiveQuery::Runner runner, QObject* receiver)
{
    auto* query = new LiveQuery(this, std::move(tables), std::move(runner), receiver);
    m_liveQueries.removeAll(QPointer<LiveQuery>());
    m_liveQueries.append(query);
    // The first run is queued on the worker at once rather than on the next turn of the event
    // loop: the worker reads while the caller goes on (building its page, say).
    query->start();
    return query;
}

void Database::announce(const QSet<QString>& tables)
{
    emit tablesChanged(tables);
    m_liveQueries.removeAll(QPointer<LiveQuery>());
    const QList<QPointer<LiveQuery>> queries = m_liveQueries;
    for (const QPointer<LiveQuery>& query : queries) {
        if (query)
            query->tablesWritten(tables);
    }
}
