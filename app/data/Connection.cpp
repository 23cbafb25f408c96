/*
 * Runs SQL on one SQLite handle, with cached statements and nested transactions. Text or a table
 * layout becomes a prepared statement, parameters are bound, and StatementRun steps it; when it
 * ends, finished() or failed() updates the record of written tables. The authorizer callback
 * learns while a statement is compiled which tables it writes. A begin() must be paired with
 * commit() or rollback(): the first level is a real transaction and deeper ones are savepoints.
 * Writes handed to deferUntilCommit() wait in the connection's state until the outermost commit or
 * the next nested begin().
 */
#include "data/Connection.h"

#include "data/DeferredWrites.h"
#include "data/DiskFull.h"
#include "data/IndexDefinition.h"
#include "data/LockWait.h"
#include "data/SqlText.h"
#include "data/StatementCache.h"
#include "data/WrittenTables.h"

#include <QVarLengthArray>

#include <cstring>
#include <sqlite3.h>

namespace {

enum GeneratedKind
{
    InsertPlain = 0,
    InsertOrReplace = 1,
    InsertOrIgnore = 2,
    Upsert = 3,
    Begin,
    Commit,
    Rollback
};

const char generatedScope = 0; // keys the statements this file generates from table layouts

struct StatementEffects
{
    QVarLengthArray<QString, 2> writes;
    bool isRollback = false;
};

void checkParameterCount(int expected, qsizetype given, QStringView sql)
{
    // Unbound parameters would keep stale values of an earlier run of the cached statement.
    if (expected != given) {
        throw DbError(SQLITE_RANGE, SQLITE_RANGE,
                      QStringLiteral("statement takes %1 parameters, %2 given: %3")
                          .arg(expected)
                          .arg(given)
                          .arg(sql.toString()));
    }
}

// Reports, while a statement is prepared, the tables it writes and whether it is a ROLLBACK.
int collectEffects(void* context, int action, const char* first, const char*, const char*, const char*)
{
    // The context is the address of State::collecting, which is null except during compile().
    // Calls that SQLite makes at other times, as when it prepares a statement again after a schema
    // change, are let through unrecorded.
    auto* effects = *static_cast<StatementEffects**>(context);
    if (!effects)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (!first || std::strncmp(first, "sqlite_", 7) == 0)
            break;
        const QString table = QString::fromUtf8(first);
        if (!effects->writes.contains(table))
            effects->writes.append(table);
        break;
    }
    case SQLITE_TRANSACTION:
        if (first && std::strcmp(first, "ROLLBACK") == 0)
            effects->isRollback = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

} // namespace

// What the connection keeps beside the handle, at a stable address that the authorizer knows.
struct Connection::State
{
    StatementEffects* collecting = nullptr; // first member: the authorizer reads it
    StatementCache cache;
    WrittenTables written;
    DeferredWrites deferred;
    QByteArray scratch; // UTF-8 of the text being bound
    // 0 outside begin(), 1 in the transaction, and one more for each open savepoint.
    int depth = 0;
    qint64 statementsRun = 0;
    // Goes with the state, before the handle closes: the file's last connection to close
    // checkpoints and removes the log, as without it.
    std::unique_ptr<WalCheckpointer> checkpointer;
};

void Connection::Close::operator()(sqlite3* db) const noexcept
{
    // The "v2" form closes once the last statement is finalized, whatever the order.
    sqlite3_close_v2(db);
}

Connection::Connection(const QString& path)
    : m_state(std::make_unique<State>())
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not
    // use it at the same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is looked at: a failed open usually still yields a handle, which
    // holds the message and has to be closed.
    m_db.reset(db);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        throw DbError(rc & 0xff, extended, message + QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    // From here on result codes come in extended form, so the primary code is taken with 0xff:
    // 2067, a broken UNIQUE constraint, gives 19.
    sqlite3_extended_result_codes(db, 1);
    waitForLocksInShortSteps(db, std::chrono::milliseconds(5000));
    sqlite3_set_authorizer(db, &collectEffects, &m_state->collecting);
}

// Writes still waiting for a commit are given up, not written. A connection that was moved from
// has no state left.
Connection::~Connection()
{
    if (m_state)
        m_state->deferred.discard();
}

Connection::Connection(Connection&& other) noexcept = default;

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        if (m_state)
            m_state->deferred.discard();
        // The old state goes before the old handle, so its statements and checkpointer are
        // released while the database is still open.
        m_state = std::move(other.m_state);
        m_db = std::move(other.m_db);
    }
    return *this;
}

void Connection::throwError(int rc) const
{
    sqlite3* db = m_db.get();
    throw DbError(rc & 0xff, sqlite3_extended_errcode(db),
                  diskFullMessage(db, rc).value_or(QString::fromUtf8(sqlite3_errmsg(db))));
}

// Prepares the first statement of `sql` and notes its effects. `rest` becomes a view into the same
// text, so "SELECT 1; SELECT 2" leaves " SELECT 2"; blank or comment-only text gives a statement
// without a handle.
Statement Connection::compile(QStringView sql, bool persistent, QStringView* rest)
{
    StatementEffects effects;
    m_state->collecting = &effects;
    sqlite3_stmt* handle = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(m_db.get(), sql.utf16(), int(sql.size() * 2),
                                        persistent ? SQLITE_PREPARE_PERSISTENT : 0, &handle, &tail);
    // Cleared before an error can be thrown, as it points to a local variable.
    m_state->collecting = nullptr;
    if (rc != SQLITE_OK)
        throwError(rc);
    if (rest) {
        const auto* end = static_cast<const char16_t*>(tail);
        *rest = end ? sql.sliced(end - sql.utf16()) : QStringView();
    }
    Statement statement(handle, &m_state->scratch);
    statement.m_writes = std::move(effects.writes);
    statement.m_isRollback = effects.isRollback;
    return statement;
}

Statement& Connection::prepare(const QString& sql)
{
    if (Statement* cached = m_state->cache.find(sql)) {
        cached->startBinding();
        return *cached;
    }
    QStringView rest;
    Statement statement = compile(sql, true, &rest);
    if (!statement.handle())
        throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement"));
    // Only spaces and semicolons may follow: "SELECT 1;" passes, while a second statement or a
    // comment after the semicolon is refused.
    for (QChar c : rest) {
        if (!c.isSpace() && c != QLatin1Char(';'))
            throw DbError(SQLITE_MISUSE, SQLITE_MISUSE,
                          QStringLiteral("only one statement at a time: ") + sql);
    }
    bool dropped = false;
    Statement& kept = m_state->cache.add(sql, std::move(statement), &dropped);
    // The record of written tables knows statements by address, which a later statement may reuse
    // once the cache has let one go.
    if (dropped)
        m_state->written.forgetStatements();
    return kept;
}

Statement& Connection::bound(const QString& sql, const SqlParams& params)
{
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount(), params.size(), sql);
    statement.bindAll(params.constData(), params.size());
    return statement;
}

Statement* Connection::findCached(const StatementKey& key)
{
    Statement* statement = m_state->cache.find(key);
    if (statement)
        statement->startBinding();
    return statement;
}

Statement& Connection::addCached(const StatementKey& key, const QString& sql)
{
    Statement statement = compile(sql, true, nullptr);
    if (!statement.handle())
        throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement"));
    return m_state->cache.add(key, std::move(statement));
}

Connection::StatementRun::StatementRun(Connection& connection, Statement& statement)
    : m_connection(connection)
    , m_statement(statement)
{
    // Read first, for the error message, because startBinding() begins a new binding. That call is
    // needed here since the destructor does not run when a constructor throws.
    const int given = statement.boundCount();
    if (given != statement.parameterCount()) {
        statement.startBinding();
        checkParameterCount(statement.parameterCount(), given, statement.sql());
    }
}

Connection::StatementRun::~StatementRun()
{
    // Not done means the rows were left early, by an exception for instance; without the reset the
    // statement would stay open and keep its read going.
    if (!m_done)
        sqlite3_reset(m_statement.handle());
    m_statement.startBinding();
}

bool Connection::StatementRun::next()
{
    const int rc = sqlite3_step(m_statement.handle());
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE)
        m_connection.failed(m_statement, rc);
    sqlite3_reset(m_statement.handle());
    m_connection.finished(m_statement);
    return false;
}

void Connection::finished(const Statement& statement)
{
    ++m_state->statementsRun;
    // Autocommit is off while a transaction is open and on again after COMMIT or a lone write,
    // which tells whether the writes are already final. ROLLBACK turns it on as well, hence the
    // mark set by compile().
    m_state->written.statementFinished(statement, sqlite3_get_autocommit(m_db.get()) != 0);
}

void Connection::failed(Statement& statement, int rc)
{
    // Code and message are taken before the reset, since later calls may change what the handle
    // reports.
    const int extended = sqlite3_extended_errcode(m_db.get());
    const QString message =
        diskFullMessage(m_db.get(), rc).value_or(QString::fromUtf8(sqlite3_errmsg(m_db.get())));
    sqlite3_reset(statement.handle());
    // A failure that ended the whole transaction takes its writes with it.
    if (sqlite3_get_autocommit(m_db.get()))
        m_state->written.transactionDropped();
    throw DbError(rc & 0xff, extended, message);
}

// Steps through all rows, dropping them. The result is SQLite's count for the latest INSERT,
// UPDATE or DELETE, so after a statement such as BEGIN it is an older number.
int Connection::run(Statement& statement)
{
    StatementRun run(*this, statement);
    while (run.next()) {
    }
    return sqlite3_changes(m_db.get());
}

int Connection::execute(const QString& sql, const SqlParams& params) { return run(bound(sql, params)); }

// Each statement is compiled only after the one before has run, so it may use a table just
// created. When one fails, the earlier ones stay unless the caller has a transaction to roll back.
void Connection::executeScript(QStringView sql)
{
    QStringView remaining = sql;
    while (!remaining.isEmpty()) {
        QStringView rest;
        Statement statement = compile(remaining, false, &rest);
        remaining = rest;
        if (statement.handle()) {
            run(statement);
            // The next statement may take this one's address.
            m_state->written.forgetStatements();
        }
    }
}

QList<ResultRow> Connection::query(const QString& sql, const SqlParams& params)
{
    Statement& statement = bound(sql, params);
    const RowCursor cursor = statement.cursor();
    const int columns = cursor.columnCount();
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(cursor.name(i));
    QList<ResultRow> rows;
    forEachRow(statement, [&](const RowCursor& row) {
        QList<SqlValue> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(row.value(i));
        rows.append(ResultRow(names, std::move(values)));
    });
    return rows;
}

// Gives the first column of the first row, or a default SqlValue when there is no row. Further
// rows are no error; they are passed over.
SqlValue Connection::queryValue(const QString& sql, const SqlParams& params)
{
    SqlValue value;
    bool first = true;
    forEachRow(bound(sql, params), [&](const RowCursor& row) {
        if (first && row.columnCount() > 0)
            value = row.value(0);
        first = false;
    });
    return value;
}

Statement& Connection::prepareSelect(const TableDefinition& table,
                                     QStringView clauses,
                                     const SqlParams& params)
{
    return bound(selectSql(table.layout(), clauses), params);
}

// False means that nothing was queued and the caller must do the write itself: outside begin(), or
// when SQLite has already ended the transaction. True means the write waits for the flush in
// commit() or a nested begin(), and is dropped by a rollback before that.
bool Connection::deferUntilCommit(std::shared_ptr<DeferredWrite> write)
{
    if (m_state->depth == 0 || !inTransaction())
        return false;
    m_state->deferred.add(std::move(write));
    return true;
}

qint64 Connection::insertPresent(const TableDefinition& table, const PresentValues& present, InsertMode mode)
{
    const TableLayout& layout = table.layout();
    const int kind = mode == InsertMode::OrReplace  ? InsertOrReplace
                     : mode == InsertMode::OrIgnore ? InsertOrIgnore
                                                    : InsertPlain;
    const InsertConflict conflict = mode == InsertMode::OrReplace  ? InsertConflict::Replace
                                    : mode == InsertMode::OrIgnore ? InsertConflict::Ignore
                                                                   : InsertConflict::Abort;
    Statement& statement = cachedStatement(StatementKey{&generatedScope, &layout, present.mask, kind},
                                           [&] { return insertSql(layout, present.mask, conflict); });
    statement.bindAll(present.values.constData(), present.values.size());
    run(statement);
    // When InsertMode::OrIgnore skips the row, this is still the rowid of an earlier insert.
    return sqlite3_last_insert_rowid(m_db.get());
}

void Connection::upsertPresent(const TableDefinition& table, const PresentValues& present)
{
    const TableLayout& layout = table.layout();
    // The mask has bit i set for column i: with the key at index 2 the bit is 4, so a mask of 3 is
    // refused.
    if (!(present.mask & (quint64(1) << layout.primaryKeyIndex)))
        throw DbError(
            SQLITE_MISUSE, SQLITE_MISUSE,
            QStringLiteral("insert-or-update of %1 needs its key %2").arg(layout.sqlName, layout.primaryKey));
    Statement& statement = cachedStatement(StatementKey{&generatedScope, &layout, present.mask, Upsert},
                                           [&] { return upsertSql(layout, present.mask); });
    statement.bindAll(present.values.constData(), present.values.size());
    run(statement);
}

int Connection::updatePresent(const TableDefinition& table,
                              const PresentValues& present,
                              QStringView where,
                              const SqlParams& whereParams)
{
    // An UPDATE with nothing to set is not valid SQL, so none is run.
    if (present.indexes.isEmpty())
        return 0;
    const QString sql = updateSql(table.layout(), present.mask, where);
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount(), present.values.size() + whereParams.size(), sql);
    statement.bindAll(present.values.constData(), present.values.size());
    // The WHERE parameters follow the new values: with two values, the first of them is the third
    // parameter.
    statement.bindAll(whereParams.constData(), whereParams.size(), int(present.values.size()));
    return run(statement);
}

qint64 Connection::insert(const TableDefinition& table, const ValueMap& values, InsertMode mode)
{
    const PresentValues present = dataDetail::presentFromMap(table.layout(), values);
    check(table, present, true, [&values] { return values.toString(); });
    return insertPresent(table, present, mode);
}

int Connection::update(const TableDefinition& table,
                       const ValueMap& values,
                       QStringView where,
                       const SqlParams& whereParams)
{
    const PresentValues present = dataDetail::presentFromMap(table.layout(), values);
    check(table, present, false, [&values] { return values.toString(); });
    return updatePresent(table, present, where, whereParams);
}

void Connection::insertOrUpdate(const TableDefinition& table, const ValueMap& values)
{
    const PresentValues present = dataDetail::presentFromMap(table.layout(), values);
    check(table, present, true, [&values] { return values.toString(); });
    upsertPresent(table, present);
}

void Connection::createTable(const TableDefinition& table) { executeScript(table.createTableStatement()); }

void Connection::createIndex(const IndexDefinition& index) { executeScript(index.createStatement()); }

void Connection::addColumn(const TableDefinition& table, QStringView column)
{
    const int index = table.layout().indexOf(column);
    if (index < 0)
        throw DbError(
            SQLITE_ERROR, SQLITE_ERROR,
            QStringLiteral("table %1 declares no column %2").arg(table.actualTableName(), column.toString()));
    executeScript(addColumnSql(table.layout(), index));
}

// Asks SQLite rather than the depth: an error can end the transaction while levels are still
// counted, and a BEGIN run as plain SQL is not counted at all.
bool Connection::inTransaction() const { return !sqlite3_get_autocommit(m_db.get()); }

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db.get()); }

qint64 Connection::statementsRun() const { return m_state->statementsRun; }

int Connection::changes() const { return sqlite3_changes(m_db.get()); }

QSet<QString> Connection::takeCommittedTables() { return m_state->written.takeCommitted(); }

bool Connection::checkpointInBackground(WalCheckpointLimits limits)
{
    // Released first, so that the old and new checkpointers are not attached to the handle
    // together.
    m_state->checkpointer.reset();
    m_state->checkpointer = WalCheckpointer::attach(m_db.get(), limits);
    return m_state->checkpointer != nullptr;
}

WalCheckpointer* Connection::walCheckpointer() const { return m_state->checkpointer.get(); }

Statement& Connection::transactionStatement(int kind)
{
    return cachedStatement(StatementKey{&generatedScope, nullptr, 0, kind}, [kind] {
        // IMMEDIATE takes the write lock at once, so a wait for another writer comes here and not
        // at the first write in the middle of the work.
        return kind == Begin ? QStringLiteral("BEGIN IMMEDIATE")
                             : (kind == Commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    });
}

void Connection::begin()
{
    State& state = *m_state;
    if (state.depth == 0 && inTransaction())
        throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("a transaction is already open"));
    if (state.depth == 0) {
        run(transactionStatement(Begin));
    } else {
        // Waiting writes belong to the enclosing level: a rollback of the savepoint must not
        // take them with it.
        state.deferred.flush(*this);
        // Named by the depth before it goes up: the second level is brevano_1, and commit() and
        // rollback() find it as depth 2 minus 1.
        execute(QStringLiteral("SAVEPOINT brevano_%1").arg(state.depth));
    }
    ++state.depth;
}

void Connection::commit()
{
    State& state = *m_state;
    if (state.depth == 1) {
        if (inTransaction()) {
            state.deferred.flush(*this);
            run(transactionStatement(Commit));
        } else {
            state.deferred.discard();
        }
    } else {
        // Writes still waiting are not flushed here; they stay queued for the enclosing level.
        execute(QStringLiteral("RELEASE brevano_%1").arg(state.depth - 1));
    }
    // Not reached when the flush or the statement throws: the level still counts, and rollback()
    // must follow to end it.
    --state.depth;
}

void Connection::rollback() noexcept
{
    State& state = *m_state;
    // Everything still waiting was written since this level began (see begin()).
    state.deferred.discard();
    try {
        if (state.depth == 1) {
            if (inTransaction())
                run(transactionStatement(Rollback));
            state.written.transactionDropped();
        } else {
            const QString name = QStringLiteral("brevano_%1").arg(state.depth - 1);
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then
            // removes it.
            execute(QStringLiteral("ROLLBACK TO ") + name);
            execute(QStringLiteral("RELEASE ") + name);
        }
    } catch (...) {
        // The original failure is what the caller needs to see.
        if (state.depth == 1)
            state.written.transactionDropped();
    }
    // Goes down even after a failure, so that the level ends in any case.
    --state.depth;
}
