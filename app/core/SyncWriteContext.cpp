/*
 * Writes changes to replicated tables so that the row, the hybrid logical clock and the outbox
 * move together. A change is stamped by the clock, stored by upsert or update, read back whole and
 * queued as JSON for the outbox target. The public methods come in two forms: the coroutines open
 * their own transaction on the database, and the overloads taking a Connection work inside the
 * caller's. Both end in the same State, which holds the clock and the cached SQL. The clock is
 * loaded from hlc_state on first use and written back after each stamp.
 */
#include "core/SyncWriteContext.h"

#include "core/InvalidArgument.h"
#include "core/OutboxEntry.h"
#include "core/RowPayload.h"
#include "core/StateError.h"
#include "core/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/InvalidDataError.h"

#include <QHash>

#include <functional>

namespace {

enum class WriteKind { Insert, Update, Upsert };

// Identifies one cached statement. The layout is compared by address, so tables with equal columns
// still get separate entries, and a layout must stay in place while the cache holds its key.
struct SqlKey
{
    const detail::TableLayout* layout;
    quint64 mask;
    WriteKind kind;
    bool operator==(const SqlKey&) const = default;
};

size_t qHash(const SqlKey& key, size_t seed = 0) noexcept
{
    // Hashes the same three fields that operator== compares; a field added to one belongs in the
    // other too.
    return qHashMulti(seed, key.layout, key.mask, int(key.kind));
}

const QString idColumn = QStringLiteral("id");
const QString branchIdColumn = QStringLiteral("branch_id");
const QString createdAtColumn = QStringLiteral("created_at");
const QString updatedAtColumn = QStringLiteral("updated_at");
const QString hlcColumn = QStringLiteral("hlc");
const QString originColumn = QStringLiteral("origin_device_id");
const QString deletedAtColumn = QStringLiteral("deleted_at");

// hlc_state holds the clock in a single row with id 1; the upsert below creates that row the first
// time and overwrites it afterwards.
const QString loadClockSql = QStringLiteral(R"(SELECT "last_hlc" FROM "hlc_state" WHERE "id" = 1)");
const QString persistClockSql = QStringLiteral(R"(INSERT INTO "hlc_state" ("id", "last_hlc") VALUES (1, ?) )"
                                               R"(ON CONFLICT ("id") DO UPDATE SET "last_hlc" = excluded."last_hlc")");

} // namespace

// Held by shared_ptr and copied into each worker job, so it can outlive the SyncWriteContext that
// made it.
struct SyncWriteContext::State
{
    // Not owned: the database must outlive the work started through this state.
    AppDatabase* database;
    DeviceIdentity identity;
    QString outboxTarget;
    std::shared_ptr<const Clock> clock;
    // Touched only on the database worker, one transaction at a time.
    std::optional<HlcClock> hlc;
    // One statement per table, column set and kind. Values are bound and not part of the text, so
    // repeated edits of the same columns reuse one entry.
    QHash<SqlKey, QString> sqlCache;

    // The values' columns as a bit mask over the table's columns; a name the table does not
    // declare is refused, so outside names never reach the SQL text.
    quint64 maskOf(const TableDefinition& table, const ValueMap& values) const
    {
        const detail::TableLayout& layout = table.layout();
        quint64 mask = 0;
        for (const auto& [name, value] : values) {
            const int index = layout.indexOf(name);
            if (index < 0)
                throw InvalidArgument(QStringLiteral("values"), QStringLiteral("Bilinmeyen sütun"),
                                      table.actualTableName() + QLatin1Char('.') + name);
            // Bit i stands for declared column i: with columns id, name, price, the values id and
            // price give 1 | 4 = 5. The mask has 64 bits, so column indexes must stay below 64.
            mask |= quint64(1) << index;
        }
        return mask;
    }

    // INSERT or UPDATE of the masked columns, returning the whole row in declared order.
    const QString& writeSql(const TableDefinition& table, quint64 mask, WriteKind kind)
    {
        const detail::TableLayout& layout = table.layout();
        const SqlKey key{&layout, mask, kind};
        auto it = sqlCache.constFind(key);
        if (it != sqlCache.constEnd())
            return *it;
        QString sql;
        const QString name = quoteIdentifier(layout.sqlName);
        if (kind == WriteKind::Insert || kind == WriteKind::Upsert) {
            QStringList columns;
            QStringList marks;
            QStringList sets;
            for (int i = 0; i < layout.columnCount; ++i) {
                // Columns and question marks are collected in ascending column order, the order in
                // which paramsOf binds the values.
                if (mask & (quint64(1) << i)) {
                    columns << layout.quotedNames[i];
                    marks << QStringLiteral("?");
                    // An existing row keeps its id, branch and creation time.
                    const QString& column = layout.sqlNames[i];
                    if (column != idColumn && column != branchIdColumn && column != createdAtColumn)
                        sets << layout.quotedNames[i] + QStringLiteral(" = excluded.") + layout.quotedNames[i];
                }
            }
            // For a table t with id and name this gives INSERT INTO "t" ("id", "name") VALUES (?,
            // ?), and the upsert adds ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name".
            // Passing the three texts to one arg call keeps a percent sign in a name from being
            // taken for a placeholder.
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            if (kind == WriteKind::Upsert)
                sql += QStringLiteral(" ON CONFLICT (\"id\") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
        } else {
            QStringList sets;
            for (int i = 0; i < layout.columnCount; ++i) {
                if (mask & (quint64(1) << i))
                    sets << layout.quotedNames[i] + QStringLiteral(" = ?");
            }
            // The last question mark is the row id, which is not in the mask; the caller appends
            // it after the masked values.
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"id\" = ?").arg(name, sets.join(QStringLiteral(", ")));
        }
        // Reading the row back from the same statement also picks up columns the caller did not
        // pass, such as untouched ones or defaults.
        sql += QStringLiteral(" RETURNING ") + quotedColumnList(table);
        // The reference points into the cache, and a later insertion may move entries, so use it
        // before asking for another statement.
        return *sqlCache.insert(key, sql);
    }

    QString writeChange(Connection& connection,
                        const TableDefinition& table,
                        const ValueMap& values,
                        const QString& rowId,
                        ChangeOp op);
    HlcClock& loadHlcClock(Connection& connection);
    static void persistHlc(Connection& connection, const HlcTimestamp& value);

    // Binds the masked values in column order.
    static SqlParams paramsOf(const TableDefinition& table, const ValueMap& values, quint64 mask)
    {
        const detail::TableLayout& layout = table.layout();
        SqlParams params;
        // One place more than the values, for the row id that an update appends.
        params.reserve(values.size() + 1);
        // Walks the columns and not the map, so the order in which the caller filled the values
        // does not matter.
        for (int i = 0; i < layout.columnCount; ++i) {
            if (mask & (quint64(1) << i))
                params.append(values.value(layout.sqlNames[i]));
        }
        return params;
    }
};

SyncWriteContext::SyncWriteContext(AppDatabase& database,
                                   DeviceIdentity identity,
                                   QString outboxTarget,
                                   std::shared_ptr<const Clock> clock)
    : m_state(std::make_shared<State>(
          State{&database, std::move(identity), std::move(outboxTarget), std::move(clock), std::nullopt, {}}))
{
}

SyncWriteContext::~SyncWriteContext() = default;

// Chooses where queued changes are headed: a hub, or a device with no mode set, sends to the
// cloud, and the other modes send to the hub.
QString SyncWriteContext::outboxTargetFor(std::optional<DeviceMode> mode)
{
    if (!mode || *mode == DeviceMode::hub)
        return QStringLiteral("CLOUD");
    return QStringLiteral("HUB");
}

AppDatabase& SyncWriteContext::database() const
{
    return *m_state->database;
}

const QString& SyncWriteContext::deviceId() const
{
    return m_state->identity.deviceId;
}

const QString& SyncWriteContext::branchId() const
{
    return m_state->identity.branchId;
}

const QString& SyncWriteContext::outboxTarget() const
{
    return m_state->outboxTarget;
}

const std::shared_ptr<const Clock>& SyncWriteContext::clock() const
{
    return m_state->clock;
}

// Refuses a table that is not replicated or lacks a text id column; the write path finds rows by
// that id and puts it in the outbox entry.
void requireSyncedTable(const TableDefinition& table)
{
    const detail::TableLayout& layout = table.layout();
    const int id = layout.indexOf(idColumn);
    if (!table.isReplicated() || id < 0 || layout.columns[id].sqlType != SqlType::Text)
        throw InvalidArgument(QStringLiteral("table"), table.actualTableName() + QStringLiteral(" senkronize bir tablo değil"),
                              table.actualTableName());
}

namespace {

// The worker jobs are built outside the coroutines: the coroutine frames then hold plain values
// only, and the job holds the state, so a context dropped meanwhile does not dangle.
std::function<QString(Connection&)> writeJob(std::shared_ptr<SyncWriteContext::State> state,
                                             const TableDefinition& table,
                                             ValueMap values,
                                             QString rowId,
                                             ChangeOp op)
{
    // The table is captured by reference, so the definition must live until the job has run;
    // values and id are moved in.
    return [state = std::move(state), &table, values = std::move(values), rowId = std::move(rowId), op](
               Connection& connection) { return state->writeChange(connection, table, values, rowId, op); };
}

} // namespace

// Inserts or edits a row and returns its id, generating one when none is given. Whether the values
// make a new row or a partial edit is decided later, in State::writeChange.
QCoro::Task<QString> SyncWriteContext::recordUpsert(const TableDefinition& table,
                                                    ValueMap values,
                                                    std::optional<QString> rowId)
{
    QString id = rowId.value_or(QString());
    if (!rowId)
        id = newId();
    return writeChange(table, std::move(values), std::move(id), ChangeOp::upsert);
}

// Marks the row as deleted by setting deleted_at; the row itself stays, so the deletion can be
// queued like any other change.
QCoro::Task<QString> SyncWriteContext::softDeleteRow(const TableDefinition& table, QString rowId)
{
    ValueMap values;
    values.append(deletedAtColumn, m_state->clock->nowMs());
    return writeChange(table, std::move(values), std::move(rowId), ChangeOp::delete_);
}

QCoro::Task<QString> SyncWriteContext::writeChange(const TableDefinition& table,
                                                   ValueMap values,
                                                   QString rowId,
                                                   ChangeOp op)
{
    // The job takes its own copy of m_state, so nothing after this line's hand-over depends on the
    // context except the call that starts the transaction.
    std::function<QString(Connection&)> job = writeJob(m_state, table, std::move(values), std::move(rowId), op);
    requireSyncedTable(table); // before any database work
    QString written = co_await m_state->database->transaction(std::move(job));
    co_return written;
}

// Issues a stamp without writing a row. Loading, advancing and storing the clock happen in one
// transaction on the worker.
QCoro::Task<QString> SyncWriteContext::nextHlcString()
{
    std::function<QString(Connection&)> job = [state = m_state](Connection& connection) {
        const HlcTimestamp stamp = state->loadHlcClock(connection).send();
        State::persistHlc(connection, stamp);
        return stamp.toString();
    };
    QString stamp = co_await m_state->database->transaction(std::move(job));
    co_return stamp;
}

// Merges a stamp from another device into the local clock, so that later local stamps sort after
// it.
QCoro::Task<void> SyncWriteContext::receiveRemoteHlc(QString remote)
{
    std::function<void(Connection&)> job = [state = m_state, remote = std::move(remote)](Connection& connection) {
        const HlcTimestamp merged = state->loadHlcClock(connection).receive(HlcTimestamp::parse(remote));
        State::persistHlc(connection, merged);
    };
    co_await m_state->database->transaction(std::move(job));
}

// For callers already in a transaction on the database worker; it opens none itself, so the row
// and its outbox entry commit with the caller's other work.
QString SyncWriteContext::recordUpsert(Connection& connection,
                                       const TableDefinition& table,
                                       const ValueMap& values,
                                       std::optional<QString> rowId)
{
    return writeChange(connection, table, values, rowId ? *rowId : newId(), ChangeOp::upsert);
}

QString SyncWriteContext::softDeleteRow(Connection& connection, const TableDefinition& table, const QString& rowId)
{
    ValueMap values;
    // This time is read separately from the one writeChange uses for updated_at, so the two may
    // differ slightly.
    values.append(deletedAtColumn, m_state->clock->nowMs());
    return writeChange(connection, table, values, rowId, ChangeOp::delete_);
}

QString SyncWriteContext::writeChange(Connection& connection,
                                      const TableDefinition& table,
                                      const ValueMap& values,
                                      const QString& rowId,
                                      ChangeOp op)
{
    return m_state->writeChange(connection, table, values, rowId, op);
}

// The single path for every recorded change. It must run inside a transaction, because the row,
// the clock and the outbox entry are separate statements that have to succeed or fail together. It
// returns the row id and throws when the values are invalid or the row to edit is missing.
QString SyncWriteContext::State::writeChange(Connection& connection,
                                             const TableDefinition& table,
                                             const ValueMap& values,
                                             const QString& rowId,
                                             ChangeOp op)
{
    requireSyncedTable(table);
    State& state = *this;
    // The clock in memory advances here, before validation; a later failure undoes the database
    // work but does not turn this object back.
    const HlcTimestamp stamp = loadHlcClock(connection).send();
    const QString stampText = stamp.toString();
    const qint64 now = state.clock->nowMs();

    // The envelope overwrites whatever the caller passed for it.
    ValueMap row = values;
    // Removed so that an edit cannot move a row to another branch or change its creation time; the
    // insert candidate below gets its own values for both.
    row.remove(branchIdColumn);
    row.remove(createdAtColumn);
    row.insert(idColumn, rowId);
    row.insert(updatedAtColumn, now);
    row.insert(hlcColumn, stampText);
    row.insert(originColumn, state.identity.deviceId);

    // A change that could stand as a whole new row is written with one upsert; a partial change
    // (an edit of a few columns, a soft delete) updates the existing row, which must be there.
    QList<ResultRow> written;
    // The candidate for a complete new row. If a table requires name and price and the caller
    // passed just name, the check below fails and the change is treated as a partial edit.
    ValueMap insert = row;
    insert.insert(branchIdColumn, state.identity.branchId);
    insert.insert(createdAtColumn, now);
    VerificationResult check = table.validateIntegrity(insert, true);
    // A delete takes the update branch even when the check passes, so it cannot create a row.
    if (check.isValid() && op == ChangeOp::upsert) {
        const quint64 insertMask = state.maskOf(table, insert);
        written = connection.query(state.writeSql(table, insertMask, WriteKind::Upsert),
                                   State::paramsOf(table, insert, insertMask));
    } else {
        ValueMap update = row;
        // The id selects the row in the WHERE clause, so it is not among the columns being set.
        update.remove(idColumn);
        const quint64 updateMask = state.maskOf(table, update);
        VerificationResult updateCheck = table.validateIntegrity(update, false);
        if (!updateCheck.isValid())
            throw InvalidDataError(update.toString(), std::move(updateCheck));
        SqlParams params = State::paramsOf(table, update, updateMask);
        // Must come last, to match the final question mark of the UPDATE.
        params.append(rowId);
        written = connection.query(state.writeSql(table, updateMask, WriteKind::Update), params);
        // No row has this id. For an upsert the insert check is reported, since the values were
        // too incomplete to create the row.
        if (written.isEmpty()) {
            if (op == ChangeOp::delete_)
                throw StateError(QStringLiteral("Silinecek satır yok: ") + table.actualTableName() + QLatin1Char('/') +
                                 rowId);
            throw InvalidDataError(insert.toString(), std::move(check));
        }
    }
    // The id should match exactly one row, and the outbox payload below is built from it.
    if (written.size() != 1)
        throw StateError(QStringLiteral("Yazılan satır okunamadı: ") + table.actualTableName() + QLatin1Char('/') + rowId);

    persistHlc(connection, stamp);
    // The payload is the whole stored row, not just the edited columns: changing one column of ten
    // queues all ten. The entry carries the row's own stamp and time, while newId() identifies the
    // change itself.
    insertOutboxEntry(connection,
                      newOutboxEntry(newId(), now, stampText, enumCode(op),
                                     QString::fromUtf8(encodeRowPayload(table, written.front()).toJsonText()), rowId,
                                     table.actualTableName(), state.outboxTarget));
    return rowId;
}

HlcClock& SyncWriteContext::loadHlcClock(Connection& connection)
{
    return m_state->loadHlcClock(connection);
}

// Reads the stored clock on the first call and returns the same object afterwards, so later
// changes to hlc_state made elsewhere are not noticed.
HlcClock& SyncWriteContext::State::loadHlcClock(Connection& connection)
{
    State& state = *this;
    if (!state.hlc) {
        // NULL means that no clock has been stored yet, and counting starts from zero.
        const SqlValue stored = connection.queryValue(loadClockSql);
        // Keep time and counter, but continue under this device's node id: a database copied from
        // another device must not stamp in that device's name.
        HlcTimestamp last = stored.isNull() ? HlcTimestamp::zero(state.identity.deviceId)
                                            : HlcTimestamp::parse(stored.toText());
        state.hlc.emplace(HlcTimestamp(last.physicalMs(), last.counter(), state.identity.deviceId), state.clock);
    }
    return *state.hlc;
}

void SyncWriteContext::persistHlc(Connection& connection, const HlcTimestamp& value)
{
    State::persistHlc(connection, value);
}

void SyncWriteContext::State::persistHlc(Connection& connection, const HlcTimestamp& value)
{
    connection.execute(persistClockSql, {value.toString()});
}

// Unlike the coroutine of the same name, this runs in the caller's transaction, so the stored
// clock advances only if the caller commits.
QString SyncWriteContext::nextHlcString(Connection& connection)
{
    const HlcTimestamp stamp = loadHlcClock(connection).send();
    persistHlc(connection, stamp);
    return stamp.toString();
}

// Returns the merged stamp after storing it, again within the caller's transaction.
HlcTimestamp SyncWriteContext::receiveRemoteHlc(Connection& connection, const QString& remote)
{
    HlcClock& clock = loadHlcClock(connection);
    const HlcTimestamp merged = clock.receive(HlcTimestamp::parse(remote));
    persistHlc(connection, merged);
    return merged;
}

// Empties the tables of the schema in one transaction, outbox included if the schema lists it.
// These are direct deletes: no stamps are issued and nothing is queued for other devices.
QCoro::Task<void> wipeLocalData(AppDatabase& database)
{
    std::function<void(Connection&)> job = [&database](Connection& connection) {
        for (const TableDefinition* table : database.schema().tables()) {
            // The clock survives the wipe, so stamps issued afterwards continue from the stored
            // one and do not start again from zero.
            if (table->actualTableName() == QStringLiteral("hlc_state"))
                continue;
            // A table name cannot be bound as a parameter, so it is quoted into the text.
            connection.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table->actualTableName()));
        }
    };
    co_await database.transaction(std::move(job));
}
