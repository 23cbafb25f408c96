/*
 * Writes changes to replicated tables: a change gets a stamp from the device's hybrid logical
 * clock, has the envelope columns set over the caller's values, is upserted or updated, read back,
 * and queued in the outbox with the stored row as payload. The coroutine methods open a
 * transaction of their own; the overloads taking a Connection work on the caller's, so several
 * changes can commit together. Both routes meet in State::writeChange, and the worker jobs share
 * that State. The clock is loaded on first use and then advances in memory, while its text is
 * saved with the transaction.
 */
#include "sync/SyncWriteContext.h"

#include "core/errors/InvalidArgument.h"
#include "core/errors/StateError.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/InvalidDataError.h"
#include "data/SqlText.h"
#include "data/TableDeclaration.h"
#include "data/tables/HlcStateTable.h"
#include "sync/Outbox.h"
#include "sync/RowPayload.h"
#include "sync/RowValues.h"

#include <atomic>
#include <functional>

namespace {

// The kind is part of the cache key, because an upsert and an update of the same table and columns
// need different SQL.
enum WriteStatement
{
    Update,
    Upsert,
    LoadClock,
    StoreClock,
    ReadWritten
};

const char writeScope = 0; // the address keys this file's statements

using ClockColumn = HlcStateTable::Meta::Idx;

// Column indexes must stay below 64, the width of the mask; a larger shift is undefined. Columns 0
// and 2 together give the mask 5.
constexpr quint64 bitOf(int column) { return quint64(1) << column; }

// The one row of `hlc_state`.
constexpr qint64 clockRowId = 1;

// Only the last clock a transaction stores survives it, so it is written once, as the transaction
// commits, rather than after every change (see DeferredWrite). Outside a transaction it is
// written at once.
struct StoredClock final : DeferredWrite
{
    // Holds the newest text not yet written. Having a value also means that this object is already
    // registered, so it must be cleared whenever the registration ends.
    std::optional<QString> waiting; // set while registered with the running transaction

    static void write(Connection& connection, const QString& text)
    {
        const TableLayout& layout = HlcStateTable::Meta::layout();
        constexpr quint64 columns = bitOf(ClockColumn::id) | bitOf(ClockColumn::lastHlc);
        Statement& statement =
            connection.cachedStatement(StatementKey{&writeScope, &layout, columns, StoreClock},
                                       [&layout] { return upsertSql(layout, columns); });
        statement.bindInteger(1, clockRowId);
        statement.bindText(2, text);
        connection.run(statement);
    }

    // `self` must be the pointer that owns this object, since it is what gets registered with the
    // transaction. If one transaction stores A, B and C, A registers, B and C replace the waiting
    // text, and flush() writes C alone.
    void store(Connection& connection, const QString& text, const std::shared_ptr<StoredClock>& self)
    {
        if (waiting)
            *waiting = text;
        else if (connection.deferUntilCommit(self))
            waiting = text;
        else
            write(connection, text);
    }

    void flush(Connection& connection) override
    {
        // The text is taken out and `waiting` cleared before the write, so the next store()
        // registers again even if this write throws.
        const QString text = std::move(*waiting);
        waiting.reset();
        write(connection, text);
    }

    // Drops the text without writing it. The clock in memory is not turned back, so stamps already
    // drawn are not drawn again by this State.
    void discard() noexcept override { waiting.reset(); }
};

// The stored clock text, or none while `hlc_state` has no row.
std::optional<QString> loadStoredClock(Connection& connection)
{
    const TableLayout& layout = HlcStateTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&writeScope, &layout, 0, LoadClock},
                                   [&layout] { return selectByKeySql(layout, {ClockColumn::lastHlc}); });
    statement.bindInteger(1, clockRowId);
    std::optional<QString> text;
    connection.forEachRow(statement, [&text](const RowCursor& cursor) {
        if (!text)
            text = cursor.text(0);
    });
    return text;
}

// The change as the caller's values with the envelope set over them, for error texts only.
ValueMap envelopedRow(const TableLayout& layout,
                      const ValueMap& values,
                      const RowValues& row,
                      std::initializer_list<int> stamped,
                      std::initializer_list<int> dropped)
{
    // Dropping comes before stamping, so a column named in both lists ends up with the stamped
    // value and not the caller's.
    ValueMap map = values;
    for (const int column : dropped)
        map.remove(layout.sqlNames[column]);
    for (const int column : stamped) {
        if (row[column])
            map.insert(layout.sqlNames[column], *row[column]);
    }
    return map;
}

// An existing row keeps its id, branch and creation time.
constexpr quint64 keptOnUpdate =
    bitOf(EnvelopeColumn::id) | bitOf(EnvelopeColumn::branchId) | bitOf(EnvelopeColumn::createdAt);

// Upsert or UPDATE of the masked columns.
QString writeSql(const TableLayout& layout, quint64 mask, WriteStatement kind)
{
    // The update has one parameter more than the mask has columns: the row id of its WHERE clause,
    // which runWrite binds last. The upsert carries the id among its columns.
    return kind == Upsert
               ? upsertSql(layout, mask, keptOnUpdate)
               : updateSql(layout, mask, layout.quotedNames[EnvelopeColumn::id] + QStringLiteral(" = ?"));
}

// The whole row by its id, in declared order: what the outbox carries. Read back after the write
// rather than with RETURNING, which makes SQLite build a temporary table for every write.
QString readWrittenSql(const TableLayout& layout)
{
    return layout.selectAllPrefix + QStringLiteral(" WHERE ") + layout.quotedNames[EnvelopeColumn::id] +
           QStringLiteral(" = ?");
}

} // namespace

// Everything a write needs on the worker, held through a shared pointer so that a queued job can
// outlive the SyncWriteContext that made it. The database is a plain pointer and must itself
// outlive the jobs.
struct SyncWriteContext::State
{
    State(AppDatabase& db,
          DeviceIdentity deviceIdentity,
          OutboxTarget target,
          std::shared_ptr<const Clock> wallClock)
        : database(&db)
        , identity(std::move(deviceIdentity))
        , outboxTarget(target)
        , clock(std::move(wallClock))
    {
    }

    AppDatabase* database;
    DeviceIdentity identity;
    // Set on the UI thread when the device mode changes, read by writes on the worker.
    std::atomic<OutboxTarget> outboxTarget;
    std::shared_ptr<const Clock> clock;
    // Touched only on the database worker, one transaction at a time.
    std::optional<HlcClock> hlc;
    std::shared_ptr<StoredClock> storedClock = std::make_shared<StoredClock>();
    QByteArray payload; // the payload being written, kept for its capacity

    // Runs the write and keeps the payload of the row as stored; returns the number of rows written.
    int runWrite(Connection& connection,
                 const TableDefinition& table,
                 const PresentValues& present,
                 WriteStatement kind,
                 const QString& rowId)
    {
        // Emptied before each write, because an empty payload is the sign below that no row was
        // read back. Text left from an earlier change would otherwise be queued for this row.
        payload.resize(0);
        const TableLayout& layout = table.layout();
        Statement& statement =
            connection.cachedStatement(StatementKey{&writeScope, &layout, present.mask, kind},
                                       [&] { return writeSql(layout, present.mask, kind); });
        statement.bindAll(present.values.constData(), present.values.size());
        // The values take parameters 1 to n and the id takes n + 1: with three columns set, the id
        // is parameter 4.
        if (kind == Update)
            statement.bindText(int(present.values.size()) + 1, rowId);
        const int written = connection.run(statement);
        // Zero means that the update matched no row. It goes back to writeChange, which knows
        // whether that was an edit or a delete.
        if (written != 1)
            return written;
        // Reading the row back gives the payload the columns the caller left out, so a partial
        // edit is still sent as a whole row.
        Statement& read = connection.cachedStatement(StatementKey{&writeScope, &layout, 0, ReadWritten},
                                                     [&layout] { return readWrittenSql(layout); });
        read.bindText(1, rowId);
        connection.forEachRow(read, [&](const RowCursor& cursor) {
            if (payload.isEmpty())
                appendRowPayloadJson(payload, table, cursor);
        });
        // A write whose row can't be read back counts as zero rows, so it never reaches the outbox
        // with an empty payload.
        return payload.isEmpty() ? 0 : written;
    }

    QString writeChange(Connection& connection,
                        const TableDefinition& table,
                        const ValueMap& values,
                        const QString& rowId,
                        ChangeOp op);
    HlcClock& loadHlcClock(Connection& connection);
    void persistHlc(Connection& connection, const QString& stampText)
    {
        // `storedClock` is passed as its own owner, so a registration can keep it alive apart from
        // this State.
        storedClock->store(connection, stampText, storedClock);
    }
};

SyncWriteContext::SyncWriteContext(AppDatabase& database,
                                   DeviceIdentity identity,
                                   OutboxTarget outboxTarget,
                                   std::shared_ptr<const Clock> clock)
    : m_state(std::make_shared<State>(database, std::move(identity), outboxTarget, std::move(clock)))
{
}

SyncWriteContext::~SyncWriteContext() = default;

OutboxTarget SyncWriteContext::outboxTargetFor(std::optional<DeviceMode> mode)
{
    // A device with no mode yet is treated like the main register and queues for the cloud; a
    // waiter device, for instance, queues for the hub.
    if (!mode || *mode == DeviceMode::hub)
        return OutboxTarget::cloud;
    return OutboxTarget::hub;
}

AppDatabase& SyncWriteContext::database() const { return *m_state->database; }

const QString& SyncWriteContext::deviceId() const { return m_state->identity.deviceId; }

const QString& SyncWriteContext::branchId() const { return m_state->identity.branchId; }

OutboxTarget SyncWriteContext::outboxTarget() const { return m_state->outboxTarget.load(); }

// Takes effect with the next outbox row written, even inside a running transaction. Rows already
// queued keep the target they were given.
void SyncWriteContext::setOutboxTarget(OutboxTarget target) { m_state->outboxTarget.store(target); }

const std::shared_ptr<const Clock>& SyncWriteContext::clock() const { return m_state->clock; }

void requireSyncedTable(const TableDefinition& table)
{
    // A replicated table begins with the envelope (checked where tables are declared), so its
    // first column is the text `id`.
    const TableLayout& layout = table.layout();
    // Being replicated is tested first, since the column test relies on the envelope standing at
    // the front of the table.
    if (!table.isReplicated() || layout.columns[EnvelopeColumn::id].sqlType != SqlType::Text)
        throw InvalidArgument(QStringLiteral("table"),
                              table.actualTableName() + QStringLiteral(" senkronize bir tablo değil"),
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
    // `table` is captured by reference, so the definition must live until the job has run. The
    // values and the row id are moved into the job.
    return [state = std::move(state), &table, values = std::move(values), rowId = std::move(rowId),
            op](Connection& connection) { return state->writeChange(connection, table, values, rowId, op); };
}

ValueMap softDeleteValues(qint64 now)
{
    ValueMap values;
    // A soft delete sets this single column; the rest of the envelope is added by
    // State::writeChange as for an edit.
    values.append(EnvelopeColumn::sqlName(EnvelopeColumn::deletedAt), now);
    return values;
}

} // namespace

QCoro::Task<QString> SyncWriteContext::recordUpsert(const TableDefinition& table,
                                                    ValueMap values,
                                                    std::optional<QString> rowId)
{
    QString id = rowId.value_or(QString());
    // Only an absent id is replaced by a new one. An empty text passed as the id is used as it
    // stands.
    if (!rowId)
        id = newId();
    return writeChange(table, std::move(values), std::move(id), ChangeOp::upsert);
}

QCoro::Task<QString> SyncWriteContext::softDeleteRow(const TableDefinition& table, QString rowId)
{
    // The deletion time is read here, but `updatedAt` is read later on the worker, so the two may
    // differ slightly.
    return writeChange(table, softDeleteValues(m_state->clock->nowMs()), std::move(rowId), ChangeOp::delete_);
}

QCoro::Task<QString> SyncWriteContext::writeChange(const TableDefinition& table,
                                                   ValueMap values,
                                                   QString rowId,
                                                   ChangeOp op)
{
    std::function<QString(Connection&)> job =
        writeJob(m_state, table, std::move(values), std::move(rowId), op);
    // The exception is thrown inside the coroutine, so the caller meets it when awaiting the task,
    // and no transaction has been started. State::writeChange tests again for callers that bring
    // their own connection.
    requireSyncedTable(table); // before any database work
    QString written = co_await m_state->database->transaction(std::move(job));
    co_return written;
}

QCoro::Task<QString> SyncWriteContext::nextHlcString()
{
    // Capturing the state rather than `this` lets the job finish after the context is gone.
    // Drawing the stamp and saving it share one transaction.
    std::function<QString(Connection&)> job = [state = m_state](Connection& connection) {
        QString text = state->loadHlcClock(connection).send().toString();
        state->persistHlc(connection, text);
        return text;
    };
    QString stamp = co_await m_state->database->transaction(std::move(job));
    co_return stamp;
}

QCoro::Task<void> SyncWriteContext::receiveRemoteHlc(QString remote)
{
    std::function<void(Connection&)> job = [state = m_state,
                                            remote = std::move(remote)](Connection& connection) {
        // Merging lifts the local clock to at least the remote stamp, so changes made after
        // receiving a remote change sort after it.
        const HlcTimestamp merged = state->loadHlcClock(connection).receive(HlcTimestamp::parse(remote));
        state->persistHlc(connection, merged.toString());
    };
    co_await m_state->database->transaction(std::move(job));
}

QString SyncWriteContext::recordUpsert(Connection& connection,
                                       const TableDefinition& table,
                                       const ValueMap& values,
                                       std::optional<QString> rowId)
{
    // Runs on the caller's connection and opens no transaction. The caller must be on the database
    // worker, inside a transaction if the row, its outbox entry and the clock are to stand or fall
    // together.
    return writeChange(connection, table, values, rowId ? *rowId : newId(), ChangeOp::upsert);
}

QString SyncWriteContext::softDeleteRow(Connection& connection,
                                        const TableDefinition& table,
                                        const QString& rowId)
{
    return writeChange(connection, table, softDeleteValues(m_state->clock->nowMs()), rowId,
                       ChangeOp::delete_);
}

QString SyncWriteContext::writeChange(Connection& connection,
                                      const TableDefinition& table,
                                      const ValueMap& values,
                                      const QString& rowId,
                                      ChangeOp op)
{
    return m_state->writeChange(connection, table, values, rowId, op);
}

QString SyncWriteContext::State::writeChange(Connection& connection,
                                             const TableDefinition& table,
                                             const ValueMap& values,
                                             const QString& rowId,
                                             ChangeOp op)
{
    requireSyncedTable(table);
    // The stamp is drawn before the values are checked, so a refused change leaves a gap in the
    // sequence instead of a stamp used twice.
    const HlcTimestamp stamp = loadHlcClock(connection).send();
    const QString stampText = stamp.toString();
    const qint64 now = clock->nowMs();
    const TableLayout& layout = table.layout();

    // A name the table does not declare is refused, so outside names never reach the SQL text.
    RowValues given(layout);
    if (const std::optional<QString> unknown = given.assign(values))
        throw InvalidArgument(QStringLiteral("values"), QStringLiteral("Bilinmeyen sütun"),
                              table.actualTableName() + QLatin1Char('.') + *unknown);

    // The envelope overwrites whatever the caller passed for it.
    const SqlValue idValue(rowId);
    const SqlValue nowValue(now);
    const SqlValue stampValue(stampText);
    const SqlValue originValue(identity.deviceId);
    const SqlValue branchValue(identity.branchId);
    RowValues row = given;
    // Null takes a column out of the write. Branch and creation time belong to new rows only, so
    // they are removed here, even if the caller gave them, and put back in `insert` alone.
    row.set(EnvelopeColumn::branchId, nullptr);
    row.set(EnvelopeColumn::createdAt, nullptr);
    row.set(EnvelopeColumn::id, &idValue);
    row.set(EnvelopeColumn::updatedAt, &nowValue);
    row.set(EnvelopeColumn::hlc, &stampValue);
    row.set(EnvelopeColumn::originDeviceId, &originValue);

    // A change that could stand as a whole new row is written with one upsert; a partial change
    // (an edit of a few columns, a soft delete) updates the existing row, which must be there.
    RowValues insert = row;
    insert.set(EnvelopeColumn::branchId, &branchValue);
    insert.set(EnvelopeColumn::createdAt, &nowValue);
    const PresentValues inserted = insert.present();
    // Checked as a complete new row. The result is kept, because it explains the failure further
    // down if there turns out to be no row to update.
    VerificationResult check = table.validatePresent(inserted, true);
    int written = 0;
    // A delete takes the update path even when its values would pass as a whole row, so it can't
    // create a row that is already deleted.
    if (check.isValid() && op == ChangeOp::upsert) {
        written = runWrite(connection, table, inserted, Upsert, rowId);
    } else {
        RowValues update = row;
        // The id finds the row in the WHERE clause, so it is not among the columns being set.
        update.set(EnvelopeColumn::id, nullptr);
        const PresentValues updated = update.present();
        VerificationResult updateCheck = table.validatePresent(updated, false);
        // The looser check covers the columns present and does not ask for missing ones. It runs
        // before any SQL, so invalid values don't touch the row.
        if (!updateCheck.isValid()) {
            const ValueMap map =
                envelopedRow(layout, values, row,
                             {EnvelopeColumn::updatedAt, EnvelopeColumn::hlc, EnvelopeColumn::originDeviceId},
                             {EnvelopeColumn::branchId, EnvelopeColumn::createdAt, EnvelopeColumn::id});
            throw InvalidDataError(map.toString(), std::move(updateCheck));
        }
        written = runWrite(connection, table, updated, Update, rowId);
        if (written == 0) {
            // Deleting an id that isn't there is an error and not a silent success. Throwing here
            // keeps a delete without a payload out of the outbox.
            if (op == ChangeOp::delete_)
                throw StateError(QStringLiteral("Silinecek satır yok: ") + table.actualTableName() +
                                 QLatin1Char('/') + rowId);
            // An edit of one column for an unknown id arrives here: too little for an insert, and
            // nothing to update. The error carries the insert check, which tells why the values
            // could not form a new row.
            const ValueMap map = envelopedRow(layout, values, insert,
                                              {EnvelopeColumn::id, EnvelopeColumn::updatedAt,
                                               EnvelopeColumn::hlc, EnvelopeColumn::originDeviceId,
                                               EnvelopeColumn::branchId, EnvelopeColumn::createdAt},
                                              {EnvelopeColumn::branchId, EnvelopeColumn::createdAt});
            throw InvalidDataError(map.toString(), std::move(check));
        }
    }
    // This is reached with another count after an upsert that could not be read back, or when a
    // statement reports more than one row. The exception comes before the outbox entry is made.
    if (written != 1)
        throw StateError(QStringLiteral("Yazılan satır okunamadı: ") + table.actualTableName() +
                         QLatin1Char('/') + rowId);

    // Saved only once the row is written, so a change that threw above has not handed its stamp to
    // storage.
    persistHlc(connection, stampText);
    // The change has an id of its own, apart from the row's: two edits of one row make two outbox
    // entries with the same row id and different change ids.
    const QString changeId = newId();
    appendToOutbox(connection, {.changeId = changeId,
                                .tableName = table.actualTableName(),
                                .rowId = rowId,
                                .op = op,
                                .hlc = stampText,
                                .payloadJson = payload,
                                .target = outboxTarget.load(),
                                .status = OutboxStatus::pending,
                                .createdAt = now});
    return rowId;
}

HlcClock& SyncWriteContext::loadHlcClock(Connection& connection) { return m_state->loadHlcClock(connection); }

HlcClock& SyncWriteContext::State::loadHlcClock(Connection& connection)
{
    // `hlc_state` is read once per State; after that the clock in memory leads. Another writer of
    // that row would go unnoticed, and its value would be overwritten by the next store.
    if (!hlc) {
        const std::optional<QString> stored = loadStoredClock(connection);
        // Keep time and counter, but continue under this device's node id: a database copied from
        // another device must not stamp in that device's name.
        const HlcTimestamp last =
            stored ? HlcTimestamp::parse(*stored) : HlcTimestamp::zero(identity.deviceId);
        // A stored stamp of 1000 ms, counter 3, from device A continues on device B as 1000 ms,
        // counter 3, under B's id.
        hlc.emplace(HlcTimestamp(last.physicalMs(), last.counter(), identity.deviceId), clock);
    }
    return *hlc;
}

void SyncWriteContext::persistHlc(Connection& connection, const HlcTimestamp& value)
{
    // Saves the text and leaves the clock in memory as it is, so `value` should come from that
    // clock, as in receiveRemoteHlc.
    m_state->persistHlc(connection, value.toString());
}

QString SyncWriteContext::nextHlcString(Connection& connection)
{
    // Each call uses up a stamp, even if the caller's transaction is rolled back later.
    QString text = loadHlcClock(connection).send().toString();
    m_state->persistHlc(connection, text);
    return text;
}

HlcTimestamp SyncWriteContext::receiveRemoteHlc(Connection& connection, const QString& remote)
{
    return receiveRemoteHlc(connection, HlcTimestamp::parse(remote));
}

HlcTimestamp SyncWriteContext::receiveRemoteHlc(Connection& connection, const HlcTimestamp& remote)
{
    HlcClock& clock = loadHlcClock(connection);
    const HlcTimestamp merged = clock.receive(remote);
    // The merged value is stored even if no local change follows, so a restart does not fall
    // behind a remote stamp already seen.
    persistHlc(connection, merged);
    return merged;
}

QCoro::Task<void> wipeLocalData(AppDatabase& database)
{
    // One transaction covers all the deletes, so a failure part way leaves the data as it was. The
    // database is captured by reference and must outlive the job.
    std::function<void(Connection&)> job = [&database](Connection& connection) {
        // The clock survives, so stamps made afterwards stay above every earlier one.
        const TableLayout& clockTable = HlcStateTable::Meta::layout();
        for (const TableDefinition* table : database.schema().tables()) {
            // Tables are told apart by the address of their layout, so the schema has to hold the
            // same layout object that HlcStateTable returns.
            if (&table->layout() != &clockTable)
                connection.execute(deleteAllSql(table->layout()));
        }
    };
    co_await database.transaction(std::move(job));
}
