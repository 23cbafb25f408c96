#include "data/Connection.h"

#include "data/DiskFull.h"
#include "data/Utf8Text.h"

#include <QHash>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <cstring>
#include <sqlite3.h>

struct Connection::Statement
{
    sqlite3_stmt* handle = nullptr;
    QVarLengthArray<QString, 2> writes; // tables this statement inserts into, updates or deletes from
    bool isRollback = false;
    int parameterCount = 0;

    ~Statement() { sqlite3_finalize(handle); }
};

namespace {

struct GeneratedKey
{
    const detail::TableLayout* layout;
    quint64 mask;
    int kind;
    bool operator==(const GeneratedKey&) const = default;
};

size_t qHash(const GeneratedKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, quintptr(key.layout), key.mask, key.kind);
}

enum GeneratedKind
{
    InsertPlain = 0,
    InsertOrReplace = 1,
    InsertOrIgnore = 2,
    Upsert = 3
};

// Statements are few and long-lived; a runaway of distinct texts (IN lists of every length)
// is bounded by starting over.
constexpr qsizetype MaxCachedStatements = 512;

// Bound as UTF-8, the database's encoding: a UTF-16 value would be converted again by SQLite,
// byte by byte, on every step. Text without surrogates is encoded here into the reused buffer;
// anything else goes through QString's own encoder.
int bindUtf16(sqlite3_stmt* handle, int index, QStringView text, QByteArray& scratch)
{
    const qsizetype size = text.size();
    if (scratch.size() < size * 3)
        scratch.resize(size * 3);
    char* out = size > 0 ? scratch.data() : nullptr;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            const QByteArray utf8 = text.toUtf8();
            return sqlite3_bind_text64(handle, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    // Never a null pointer: SQLite would bind NULL instead of an empty text.
    const char* start = size > 0 ? scratch.constData() : "";
    return sqlite3_bind_text64(handle, index, start, sqlite3_uint64(size > 0 ? out - start : 0),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindSqlValue(sqlite3_stmt* handle, int index, const SqlValue& value, QByteArray& scratch)
{
    switch (value.kind()) {
    case SqlValue::Kind::Null:
        return sqlite3_bind_null(handle, index);
    case SqlValue::Kind::Integer:
        return sqlite3_bind_int64(handle, index, value.integer());
    case SqlValue::Kind::Real:
        return sqlite3_bind_double(handle, index, value.real());
    case SqlValue::Kind::Text:
        return bindUtf16(handle, index, value.text(), scratch);
    case SqlValue::Kind::Blob: {
        const QByteArray& blob = value.blob();
        return sqlite3_bind_blob64(handle, index, blob.constData(), sqlite3_uint64(blob.size()),
                                   SQLITE_TRANSIENT);
    }
    case SqlValue::Kind::Bool:
        return sqlite3_bind_int(handle, index, value.boolean() ? 1 : 0);
    }
    return SQLITE_MISUSE;
}

SqlValue readValue(sqlite3_stmt* handle, int column)
{
    switch (sqlite3_column_type(handle, column)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(handle, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(handle, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
        return SqlValue(textFromUtf8(QByteArrayView(text, sqlite3_column_bytes(handle, column))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(handle, column));
        return SqlValue(QByteArray(data, sqlite3_column_bytes(handle, column)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

struct Connection::Cache
{
    QHash<QString, Statement*> byText;
    QHash<GeneratedKey, Statement*> generated;
    QHash<detail::StatementKey, Statement*> keyed;
    Statement* collecting = nullptr; // the statement being prepared, for the authorizer

    ~Cache() { clear(); }
    void clear()
    {
        qDeleteAll(byText);
        qDeleteAll(generated);
        qDeleteAll(keyed);
        byText.clear();
        generated.clear();
        keyed.clear();
    }
};

int connectionAuthorizer(void* context, int action, const char* first, const char*, const char*, const char*)
{
    auto* connection = static_cast<Connection*>(context);
    Connection::Statement* statement = connection->m_cache->collecting;
    if (!statement)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (!first || std::strncmp(first, "sqlite_", 7) == 0)
            break;
        const QString table = QString::fromUtf8(first);
        if (!statement->writes.contains(table))
            statement->writes.append(table);
        break;
    }
    case SQLITE_TRANSACTION:
        if (first && std::strcmp(first, "ROLLBACK") == 0)
            statement->isRollback = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

Connection::Connection(const QString& path)
    : m_cache(std::make_unique<Cache>())
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(rc & 0xff, extended, message + QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_set_authorizer(m_db, &connectionAuthorizer, this);
}

Connection::~Connection()
{
    discardDeferred();
    delete m_begin;
    delete m_commit;
    delete m_rollback;
    m_cache.reset();
    sqlite3_close(m_db);
}

void Connection::throwError(int rc)
{
    throw DbError(rc & 0xff, sqlite3_extended_errcode(m_db),
                  diskFullMessage(m_db, rc).value_or(QString::fromUtf8(sqlite3_errmsg(m_db))));
}

Connection::Statement& Connection::prepare(const QString& sql)
{
    const auto found = m_cache->byText.constFind(sql);
    if (found != m_cache->byText.constEnd())
        return **found;
    if (m_cache->byText.size() >= MaxCachedStatements) {
        qDeleteAll(m_cache->byText);
        m_cache->byText.clear();
        m_lastWriter = nullptr;
    }
    auto statement = std::make_unique<Statement>();
    m_cache->collecting = statement.get();
    const char16_t* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT,
                                        &statement->handle, reinterpret_cast<const void**>(&tail));
    m_cache->collecting = nullptr;
    if (rc != SQLITE_OK)
        throwError(rc);
    if (!statement->handle)
        throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement"));
    if (tail) {
        QStringView rest(reinterpret_cast<const QChar*>(tail),
                         reinterpret_cast<const char16_t*>(sql.utf16()) + sql.size() - tail);
        for (QChar c : rest) {
            if (!c.isSpace() && c != QLatin1Char(';'))
                throw DbError(SQLITE_MISUSE, SQLITE_MISUSE,
                              QStringLiteral("only one statement at a time: ") + sql);
        }
    }
    statement->parameterCount = sqlite3_bind_parameter_count(statement->handle);
    Statement* raw = statement.release();
    m_cache->byText.insert(sql, raw);
    return *raw;
}

Connection::Statement* Connection::findGenerated(const detail::TableLayout* layout, quint64 mask, int kind)
{
    return m_cache->generated.value(GeneratedKey{layout, mask, kind}, nullptr);
}

Connection::Statement& Connection::addGenerated(const detail::TableLayout* layout,
                                                quint64 mask,
                                                int kind,
                                                const QString& sql)
{
    auto statement = std::make_unique<Statement>();
    m_cache->collecting = statement.get();
    const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT,
                                        &statement->handle, nullptr);
    m_cache->collecting = nullptr;
    if (rc != SQLITE_OK)
        throwError(rc);
    statement->parameterCount = sqlite3_bind_parameter_count(statement->handle);
    Statement* raw = statement.release();
    m_cache->generated.insert(GeneratedKey{layout, mask, kind}, raw);
    return *raw;
}

void Connection::bind(Statement& statement, const SqlValue* values, qsizetype count, int offset)
{
    sqlite3_stmt* handle = statement.handle;
    for (qsizetype i = 0; i < count; ++i) {
        const int rc = bindSqlValue(handle, offset + int(i) + 1, values[i], m_scratch);
        if (rc != SQLITE_OK) {
            sqlite3_reset(handle);
            throwError(rc);
        }
    }
}

void Connection::finished(const Statement& statement)
{
    ++m_statementsRun;
    if (statement.isRollback) {
        m_pending.clear();
        m_lastWriter = nullptr;
    } else if (&statement != m_lastWriter && !statement.writes.isEmpty()) {
        for (const QString& table : statement.writes)
            m_pending.insert(table);
        m_lastWriter = &statement;
    }
    if (!m_pending.isEmpty() && sqlite3_get_autocommit(m_db)) {
        m_committed.unite(m_pending);
        m_pending.clear();
        m_lastWriter = nullptr;
    }
}

void Connection::failed(Statement& statement, int rc)
{
    const int extended = sqlite3_extended_errcode(m_db);
    const QString message = diskFullMessage(m_db, rc).value_or(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(statement.handle);
    // A failure that ended the whole transaction takes its writes with it.
    if (sqlite3_get_autocommit(m_db)) {
        m_pending.clear();
        m_lastWriter = nullptr;
    }
    throw DbError(rc & 0xff, extended, message);
}

int Connection::runToEnd(Statement& statement)
{
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        failed(statement, rc);
    sqlite3_reset(statement.handle);
    finished(statement);
    return sqlite3_changes(m_db);
}

namespace {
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

} // namespace

int Connection::execute(const QString& sql, const SqlParams& params)
{
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount, params.size(), sql);
    bind(statement, params.constData(), params.size(), 0);
    return runToEnd(statement);
}

void Connection::executeScript(QStringView sql)
{
    QString remaining = sql.toString();
    const char16_t* cursor = reinterpret_cast<const char16_t*>(remaining.utf16());
    const char16_t* end = cursor + remaining.size();
    while (cursor < end) {
        Statement statement;
        m_cache->collecting = &statement;
        const char16_t* tail = nullptr;
        const int rc = sqlite3_prepare16_v2(m_db, cursor, int((end - cursor) * 2), &statement.handle,
                                            reinterpret_cast<const void**>(&tail));
        m_cache->collecting = nullptr;
        if (rc != SQLITE_OK)
            throwError(rc);
        cursor = tail ? tail : end;
        if (statement.handle) {
            runToEnd(statement);
            // The next statement may reuse this address.
            if (m_lastWriter == &statement)
                m_lastWriter = nullptr;
        }
    }
}

QList<ResultRow> Connection::query(const QString& sql, const SqlParams& params)
{
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount, params.size(), sql);
    bind(statement, params.constData(), params.size(), 0);
    sqlite3_stmt* handle = statement.handle;
    const int columns = sqlite3_column_count(handle);
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(handle, i)));
    QList<ResultRow> rows;
    int rc;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        QList<SqlValue> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(readValue(handle, i));
        rows.append(ResultRow(names, std::move(values)));
    }
    if (rc != SQLITE_DONE)
        failed(statement, rc);
    sqlite3_reset(handle);
    finished(statement);
    return rows;
}

SqlValue Connection::queryValue(const QString& sql, const SqlParams& params)
{
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount, params.size(), sql);
    bind(statement, params.constData(), params.size(), 0);
    SqlValue value;
    int rc = sqlite3_step(statement.handle);
    if (rc == SQLITE_ROW && sqlite3_column_count(statement.handle) > 0)
        value = readValue(statement.handle, 0);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement.handle);
    if (rc != SQLITE_DONE)
        failed(statement, rc);
    sqlite3_reset(statement.handle);
    finished(statement);
    return value;
}

QString Connection::selectSql(const TableDefinition& table, QStringView clauses)
{
    QString sql = table.layout().selectAllPrefix;
    if (!clauses.isEmpty()) {
        sql += QLatin1Char(' ');
        sql += clauses;
    }
    return sql;
}

void Connection::forEachRowImpl(const QString& sql,
                                const SqlParams& params,
                                void (*onRow)(void*, const RowCursor&),
                                void* context)
{
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount, params.size(), sql);
    bind(statement, params.constData(), params.size(), 0);
    const RowCursor cursor(statement.handle);
    int rc;
    try {
        while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW)
            onRow(context, cursor);
    } catch (...) {
        sqlite3_reset(statement.handle);
        throw;
    }
    if (rc != SQLITE_DONE)
        failed(statement, rc);
    sqlite3_reset(statement.handle);
    finished(statement);
}

int Connection::runKeyedImpl(const detail::StatementKey& key,
                             QString (*makeSql)(void*),
                             void* sqlContext,
                             void (*bindParams)(void*, detail::ParameterBinder&),
                             void* bindContext,
                             void (*onRow)(void*, const RowCursor&),
                             void* rowContext)
{
    Statement* statement = m_cache->keyed.value(key, nullptr);
    if (!statement) {
        const QString sql = makeSql(sqlContext);
        auto prepared = std::make_unique<Statement>();
        m_cache->collecting = prepared.get();
        const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT,
                                            &prepared->handle, nullptr);
        m_cache->collecting = nullptr;
        if (rc != SQLITE_OK)
            throwError(rc);
        if (!prepared->handle)
            throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement"));
        prepared->parameterCount = sqlite3_bind_parameter_count(prepared->handle);
        statement = prepared.release();
        m_cache->keyed.insert(key, statement);
    }
    sqlite3_stmt* handle = statement->handle;
    detail::ParameterBinder binder(handle, m_scratch);
    const RowCursor cursor(handle);
    int rows = 0;
    int rc;
    try {
        bindParams(bindContext, binder);
        if (binder.count() != statement->parameterCount) {
            // Unbound parameters would keep stale values of an earlier run.
            throw DbError(SQLITE_RANGE, SQLITE_RANGE,
                          QStringLiteral("statement takes %1 parameters, %2 given: %3")
                              .arg(statement->parameterCount)
                              .arg(binder.count())
                              .arg(QString::fromUtf8(sqlite3_sql(handle))));
        }
        while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
            ++rows;
            onRow(rowContext, cursor);
        }
    } catch (...) {
        sqlite3_reset(handle);
        throw;
    }
    if (rc != SQLITE_DONE)
        failed(*statement, rc);
    sqlite3_reset(handle);
    finished(*statement);
    return rows;
}

bool Connection::deferUntilCommit(std::shared_ptr<detail::DeferredWrite> write)
{
    if (m_depth == 0 || !inTransaction())
        return false;
    for (const auto& waiting : m_deferred) {
        if (waiting == write)
            return true;
    }
    m_deferred.append(std::move(write));
    return true;
}

void Connection::flushDeferred()
{
    const auto writes = std::exchange(m_deferred, {});
    for (qsizetype i = 0; i < writes.size(); ++i) {
        try {
            writes[i]->flush(*this);
        } catch (...) {
            // The rollback that follows takes the others' statements too.
            for (qsizetype j = i + 1; j < writes.size(); ++j)
                writes[j]->discard();
            discardDeferred();
            throw;
        }
    }
}

void Connection::discardDeferred() noexcept
{
    for (const auto& write : m_deferred)
        write->discard();
    m_deferred.clear();
}

namespace {

QString insertSql(const detail::TableLayout& layout, const detail::PresentValues& present, int kind)
{
    QString sql;
    switch (kind) {
    case InsertOrReplace:
        sql = QStringLiteral("INSERT OR REPLACE INTO ");
        break;
    case InsertOrIgnore:
        sql = QStringLiteral("INSERT OR IGNORE INTO ");
        break;
    default:
        sql = QStringLiteral("INSERT INTO ");
    }
    sql += QLatin1Char('"') + layout.sqlName + QLatin1Char('"');
    if (present.indexes.isEmpty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    QString columns;
    QString marks;
    for (qsizetype i = 0; i < present.indexes.size(); ++i) {
        if (i > 0) {
            columns += QStringLiteral(", ");
            marks += QStringLiteral(", ");
        }
        columns += layout.quotedNames[present.indexes[i]];
        marks += QLatin1Char('?');
    }
    sql += QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    if (kind == Upsert) {
        sql += QStringLiteral(" ON CONFLICT (") + layout.quotedNames[layout.primaryKeyIndex] +
               QStringLiteral(") DO ");
        QStringList sets;
        for (const int index : present.indexes) {
            if (index != layout.primaryKeyIndex)
                sets.append(layout.quotedNames[index] + QStringLiteral(" = excluded.") +
                            layout.quotedNames[index]);
        }
        sql += sets.isEmpty() ? QStringLiteral("NOTHING")
                              : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", "));
    }
    return sql;
}

} // namespace

qint64 Connection::insertPresent(const TableDefinition& table,
                                 const detail::PresentValues& present,
                                 InsertMode mode)
{
    const detail::TableLayout& layout = table.layout();
    const int kind = mode == InsertMode::OrReplace  ? InsertOrReplace
                     : mode == InsertMode::OrIgnore ? InsertOrIgnore
                                                    : InsertPlain;
    Statement* statement = findGenerated(&layout, present.mask, kind);
    if (!statement)
        statement = &addGenerated(&layout, present.mask, kind, insertSql(layout, present, kind));
    bind(*statement, present.values.constData(), present.values.size(), 0);
    runToEnd(*statement);
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::upsertPresent(const TableDefinition& table, const detail::PresentValues& present)
{
    const detail::TableLayout& layout = table.layout();
    if (!(present.mask & (quint64(1) << layout.primaryKeyIndex)))
        throw DbError(
            SQLITE_MISUSE, SQLITE_MISUSE,
            QStringLiteral("insert-or-update of %1 needs its key %2").arg(layout.sqlName, layout.primaryKey));
    Statement* statement = findGenerated(&layout, present.mask, Upsert);
    if (!statement)
        statement = &addGenerated(&layout, present.mask, Upsert, insertSql(layout, present, Upsert));
    bind(*statement, present.values.constData(), present.values.size(), 0);
    runToEnd(*statement);
}

int Connection::updatePresent(const TableDefinition& table,
                              const detail::PresentValues& present,
                              QStringView where,
                              const SqlParams& whereParams)
{
    if (present.indexes.isEmpty())
        return 0;
    const detail::TableLayout& layout = table.layout();
    QString sql = QStringLiteral("UPDATE \"") + layout.sqlName + QStringLiteral("\" SET ");
    for (qsizetype i = 0; i < present.indexes.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += layout.quotedNames[present.indexes[i]] + QStringLiteral(" = ?");
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.toString();
    Statement& statement = prepare(sql);
    checkParameterCount(statement.parameterCount, present.values.size() + whereParams.size(), sql);
    bind(statement, present.values.constData(), present.values.size(), 0);
    bind(statement, whereParams.constData(), whereParams.size(), int(present.values.size()));
    return runToEnd(statement);
}

qint64 Connection::insert(const TableDefinition& table, const ValueMap& values, InsertMode mode)
{
    const detail::PresentValues present = detail::presentFromMap(table.layout(), values);
    check(table, present, true, [&values] { return values.toString(); });
    return insertPresent(table, present, mode);
}

int Connection::update(const TableDefinition& table,
                       const ValueMap& values,
                       QStringView where,
                       const SqlParams& whereParams)
{
    const detail::PresentValues present = detail::presentFromMap(table.layout(), values);
    check(table, present, false, [&values] { return values.toString(); });
    return updatePresent(table, present, where, whereParams);
}

void Connection::insertOrUpdate(const TableDefinition& table, const ValueMap& values)
{
    const detail::PresentValues present = detail::presentFromMap(table.layout(), values);
    check(table, present, true, [&values] { return values.toString(); });
    upsertPresent(table, present);
}

void Connection::createTable(const TableDefinition& table) { executeScript(table.createTableStatement()); }

void Connection::createIndex(const IndexDefinition& index) { executeScript(index.createStatement()); }

void Connection::addColumn(const TableDefinition& table, QStringView column)
{
    const QString definition = table.columnDefinitionText(column);
    if (definition.isEmpty())
        throw DbError(
            SQLITE_ERROR, SQLITE_ERROR,
            QStringLiteral("table %1 declares no column %2").arg(table.actualTableName(), column.toString()));
    executeScript(QStringLiteral("ALTER TABLE \"") + table.actualTableName() +
                  QStringLiteral("\" ADD COLUMN ") + definition + QLatin1Char(';'));
}

bool Connection::inTransaction() const { return !sqlite3_get_autocommit(m_db); }

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int Connection::changes() const { return sqlite3_changes(m_db); }

QSet<QString> Connection::takeCommittedTables() { return std::exchange(m_committed, {}); }

void Connection::runFixed(Statement*& statement, const char* sql)
{
    if (!statement) {
        auto prepared = std::make_unique<Statement>();
        m_cache->collecting = prepared.get();
        const int rc =
            sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared->handle, nullptr);
        m_cache->collecting = nullptr;
        if (rc != SQLITE_OK)
            throwError(rc);
        statement = prepared.release();
    }
    runToEnd(*statement);
}

void Connection::begin()
{
    if (m_depth == 0 && inTransaction())
        throw DbError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("a transaction is already open"));
    if (m_depth == 0) {
        runFixed(m_begin, "BEGIN IMMEDIATE");
    } else {
        // Waiting writes belong to the enclosing level: a rollback of the savepoint must not
        // take them with it.
        flushDeferred();
        execute(QStringLiteral("SAVEPOINT brevano_%1").arg(m_depth));
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth == 1) {
        if (inTransaction()) {
            flushDeferred();
            runFixed(m_commit, "COMMIT");
        } else {
            discardDeferred();
        }
    } else {
        execute(QStringLiteral("RELEASE brevano_%1").arg(m_depth - 1));
    }
    --m_depth;
}

void Connection::rollback() noexcept
{
    // Everything still waiting was written since this level began (see begin()).
    discardDeferred();
    try {
        if (m_depth == 1) {
            if (inTransaction())
                runFixed(m_rollback, "ROLLBACK");
            m_pending.clear();
            m_lastWriter = nullptr;
        } else {
            const QString name = QStringLiteral("brevano_%1").arg(m_depth - 1);
            execute(QStringLiteral("ROLLBACK TO ") + name);
            execute(QStringLiteral("RELEASE ") + name);
        }
    } catch (...) {
        // The original failure is what the caller needs to see.
        if (m_depth == 1) {
            m_pending.clear();
            m_lastWriter = nullptr;
        }
    }
    --m_depth;
}

int RowCursor::columnCount() const { return sqlite3_column_count(m_statement); }

bool RowCursor::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

QString RowCursor::name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

RowCursor::Storage RowCursor::storage(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_TEXT:
        return Storage::Text;
    case SQLITE_BLOB:
        return Storage::Blob;
    default:
        return Storage::Null;
    }
}

QByteArrayView RowCursor::bytes(int column) const
{
    // The pointer first, then the size: the size is that of the form just asked for.
    const char* data = sqlite3_column_type(m_statement, column) == SQLITE_BLOB
                           ? static_cast<const char*>(sqlite3_column_blob(m_statement, column))
                           : reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

SqlValue RowCursor::value(int column) const { return readValue(m_statement, column); }

QString RowCursor::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return textFromUtf8(QByteArrayView(text, sqlite3_column_bytes(m_statement, column)));
}

qint64 RowCursor::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

double RowCursor::real(int column) const { return sqlite3_column_double(m_statement, column); }

namespace detail {

void ParameterBinder::check(int rc)
{
    ++m_count;
    if (rc != SQLITE_OK) {
        sqlite3* db = sqlite3_db_handle(m_statement);
        throw DbError(rc & 0xff, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

void ParameterBinder::bindNull(int index) { check(sqlite3_bind_null(m_statement, index)); }

void ParameterBinder::bindInteger(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
}

void ParameterBinder::bindReal(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value));
}

void ParameterBinder::bindText(int index, QStringView text)
{
    check(bindUtf16(m_statement, index, text, *m_scratch));
}

void ParameterBinder::bindUtf8(int index, QByteArrayView text)
{
    // Never a null pointer: SQLite would bind NULL instead of an empty text.
    check(sqlite3_bind_text64(m_statement, index, text.isEmpty() ? "" : text.data(),
                              sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void ParameterBinder::bindBlob(int index, QByteArrayView data)
{
    check(
        sqlite3_bind_blob64(m_statement, index, data.data(), sqlite3_uint64(data.size()), SQLITE_TRANSIENT));
}

void ParameterBinder::bindValue(int index, const SqlValue& value)
{
    check(bindSqlValue(m_statement, index, value, *m_scratch));
}

} // namespace detail
