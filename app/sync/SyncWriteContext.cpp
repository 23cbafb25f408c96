#include "sync/SyncWriteContext.h"

#include "core/errors/InvalidArgument.h"
#include "core/errors/StateError.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/InvalidDataError.h"
#include "data/SqlText.h"
#include "data/tables/AllTables.h"
#include "sync/OutboxEntry.h"
#include "sync/RowPayload.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>

namespace {

enum class WriteKind
{
    Update,
    Upsert
};

const char statementScope = 0; // the address keys this file's statements

const QString idColumn = QStringLiteral("id");
const QString branchIdColumn = QStringLiteral("branch_id");
const QString createdAtColumn = QStringLiteral("created_at");
const QString updatedAtColumn = QStringLiteral("updated_at");
const QString hlcColumn = QStringLiteral("hlc");
const QString originColumn = QStringLiteral("origin_device_id");
const QString deletedAtColumn = QStringLiteral("deleted_at");

const QString loadClockSql = QStringLiteral(R"(SELECT "last_hlc" FROM "hlc_state" WHERE "id" = 1)");
const QString persistClockSql =
    QStringLiteral(R"(INSERT INTO "hlc_state" ("id", "last_hlc") VALUES (1, ?) )"
                   R"(ON CONFLICT ("id") DO UPDATE SET "last_hlc" = excluded."last_hlc")");

// Only the last clock a transaction stores survives it, so it is written once, as the transaction
// commits, rather than after every change (see DeferredWrite). Outside a transaction it is
// written at once.
struct StoredClock final : DeferredWrite
{
    std::optional<QString> waiting; // set while registered with the running transaction

    static void write(Connection& connection, const QString& text)
    {
        Statement& statement = connection.cachedStatement(StatementKey{&statementScope, nullptr, 0, -1},
                                                          [] { return persistClockSql; });
        statement.bindText(1, text);
        connection.run(statement);
    }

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
        const QString text = std::move(*waiting);
        waiting.reset();
        write(connection, text);
    }

    void discard() noexcept override { waiting.reset(); }
};

// Where a table keeps the envelope columns that the write path sets; -1 for one it lacks.
struct EnvelopeColumns
{
    int id;
    int branchId;
    int createdAt;
    int updatedAt;
    int hlc;
    int origin;
};

// The change as the old map form described it, for error texts only: the caller's values with
// the envelope set over them, in that order.
ValueMap envelopedRow(const ValueMap& values,
                      const QString& rowId,
                      qint64 now,
                      const QString& stampText,
                      const QString& deviceId)
{
    ValueMap row = values;
    row.remove(branchIdColumn);
    row.remove(createdAtColumn);
    row.insert(idColumn, rowId);
    row.insert(updatedAtColumn, now);
    row.insert(hlcColumn, stampText);
    row.insert(originColumn, deviceId);
    return row;
}

using ColumnSlots = QVarLengthArray<const SqlValue*, 64>;

// The present values in column order, as the integrity check and the statement take them.
PresentValues presentOf(const ColumnSlots& byColumn)
{
    PresentValues present;
    for (int i = 0; i < int(byColumn.size()); ++i) {
        if (byColumn[i])
            present.add(i, *byColumn[i]);
    }
    return present;
}

} // namespace

struct SyncWriteContext::State
{
    State(AppDatabase& db,
          DeviceIdentity deviceIdentity,
          QString target,
          std::shared_ptr<const Clock> wallClock)
        : database(&db)
        , identity(std::move(deviceIdentity))
        , outboxTarget(std::move(target))
        , clock(std::move(wallClock))
    {
    }

    AppDatabase* database;
    DeviceIdentity identity;
    QString outboxTarget;
    std::shared_ptr<const Clock> clock;
    // Touched only on the database worker, one transaction at a time.
    std::optional<HlcClock> hlc;
    std::shared_ptr<StoredClock> storedClock = std::make_shared<StoredClock>();
    QHash<const TableLayout*, EnvelopeColumns> envelopes;
    QByteArray payload; // the payload being written, kept for its capacity

    const EnvelopeColumns& envelopeOf(const TableLayout& layout)
    {
        auto it = envelopes.constFind(&layout);
        if (it == envelopes.constEnd()) {
            it = envelopes.insert(
                &layout, EnvelopeColumns{layout.indexOf(idColumn), layout.indexOf(branchIdColumn),
                                         layout.indexOf(createdAtColumn), layout.indexOf(updatedAtColumn),
                                         layout.indexOf(hlcColumn), layout.indexOf(originColumn)});
        }
        return *it;
    }

    // Upsert or UPDATE of the masked columns, returning the whole row in declared order.
    static QString writeSql(const TableDefinition& table, quint64 mask, WriteKind kind)
    {
        const TableLayout& layout = table.layout();
        QString sql;
        if (kind == WriteKind::Upsert) {
            QStringList sets;
            for (int i = 0; i < layout.columnCount; ++i) {
                // An existing row keeps its id, branch and creation time.
                const QString& column = layout.sqlNames[i];
                if ((mask & (quint64(1) << i)) && column != idColumn && column != branchIdColumn &&
                    column != createdAtColumn)
                    sets << layout.quotedNames[i] + QStringLiteral(" = excluded.") + layout.quotedNames[i];
            }
            sql = insertStatement(table, mask, QLatin1StringView("INSERT")) +
                  QStringLiteral(" ON CONFLICT (\"id\") DO UPDATE SET ") + sets.join(QStringLiteral(", "));
        } else {
            QStringList sets;
            for (int i = 0; i < layout.columnCount; ++i) {
                if (mask & (quint64(1) << i))
                    sets << layout.quotedNames[i] + QStringLiteral(" = ?");
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"id\" = ?")
                      .arg(quoteIdentifier(layout.sqlName), sets.join(QStringLiteral(", ")));
        }
        sql += QStringLiteral(" RETURNING ") + quotedColumnList(table);
        return sql;
    }

    // Runs the write and keeps the payload of the row it returns; returns the number of rows.
    int runWrite(Connection& connection,
                 const TableDefinition& table,
                 const PresentValues& present,
                 WriteKind kind,
                 const QString* whereId)
    {
        payload.resize(0);
        Statement& statement = connection.cachedStatement(
            StatementKey{&statementScope, &table.layout(), present.mask, int(kind)},
            [&] { return writeSql(table, present.mask, kind); });
        statement.bindAll(present.values.constData(), present.values.size());
        if (whereId)
            statement.bindText(int(present.values.size()) + 1, *whereId);
        return connection.forEachRow(statement, [&](const RowCursor& cursor) {
            if (payload.isEmpty())
                appendRowPayloadJson(payload, table, cursor);
        });
    }

    QString writeChange(Connection& connection,
                        const TableDefinition& table,
                        const ValueMap& values,
                        const QString& rowId,
                        ChangeOp op);
    HlcClock& loadHlcClock(Connection& connection);
    void persistHlc(Connection& connection, const QString& stampText)
    {
        storedClock->store(connection, stampText, storedClock);
    }
};

SyncWriteContext::SyncWriteContext(AppDatabase& database,
                                   DeviceIdentity identity,
                                   QString outboxTarget,
                                   std::shared_ptr<const Clock> clock)
    : m_state(
          std::make_shared<State>(database, std::move(identity), std::move(outboxTarget), std::move(clock)))
{
}

SyncWriteContext::~SyncWriteContext() = default;

QString SyncWriteContext::outboxTargetFor(std::optional<DeviceMode> mode)
{
    if (!mode || *mode == DeviceMode::hub)
        return QStringLiteral("CLOUD");
    return QStringLiteral("HUB");
}

AppDatabase& SyncWriteContext::database() const { return *m_state->database; }

const QString& SyncWriteContext::deviceId() const { return m_state->identity.deviceId; }

const QString& SyncWriteContext::branchId() const { return m_state->identity.branchId; }

const QString& SyncWriteContext::outboxTarget() const { return m_state->outboxTarget; }

const std::shared_ptr<const Clock>& SyncWriteContext::clock() const { return m_state->clock; }

void requireSyncedTable(const TableDefinition& table)
{
    const TableLayout& layout = table.layout();
    const int id = layout.indexOf(idColumn);
    if (!table.isReplicated() || id < 0 || layout.columns[id].sqlType != SqlType::Text)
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
    return [state = std::move(state), &table, values = std::move(values), rowId = std::move(rowId),
            op](Connection& connection) { return state->writeChange(connection, table, values, rowId, op); };
}

} // namespace

QCoro::Task<QString> SyncWriteContext::recordUpsert(const TableDefinition& table,
                                                    ValueMap values,
                                                    std::optional<QString> rowId)
{
    QString id = rowId.value_or(QString());
    if (!rowId)
        id = newId();
    return writeChange(table, std::move(values), std::move(id), ChangeOp::upsert);
}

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
    std::function<QString(Connection&)> job =
        writeJob(m_state, table, std::move(values), std::move(rowId), op);
    requireSyncedTable(table); // before any database work
    QString written = co_await m_state->database->transaction(std::move(job));
    co_return written;
}

QCoro::Task<QString> SyncWriteContext::nextHlcString()
{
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
    return writeChange(connection, table, values, rowId ? *rowId : newId(), ChangeOp::upsert);
}

QString SyncWriteContext::softDeleteRow(Connection& connection,
                                        const TableDefinition& table,
                                        const QString& rowId)
{
    ValueMap values;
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

QString SyncWriteContext::State::writeChange(Connection& connection,
                                             const TableDefinition& table,
                                             const ValueMap& values,
                                             const QString& rowId,
                                             ChangeOp op)
{
    requireSyncedTable(table);
    const HlcTimestamp stamp = loadHlcClock(connection).send();
    const QString stampText = stamp.toString();
    const qint64 now = clock->nowMs();
    const TableLayout& layout = table.layout();

    // The caller's values by column. A name the table does not declare is refused, so outside
    // names never reach the SQL text; of a repeated name the first counts, as in a map lookup.
    ColumnSlots given(layout.columnCount, nullptr);
    int hint = 0;
    for (const auto& [name, value] : values) {
        const int index = layout.indexOf(name, hint);
        if (index < 0)
            throw InvalidArgument(QStringLiteral("values"), QStringLiteral("Bilinmeyen sütun"),
                                  table.actualTableName() + QLatin1Char('.') + name);
        if (!given[index])
            given[index] = &value;
        hint = index + 1;
    }
    const EnvelopeColumns& envelope = envelopeOf(layout);
    const auto requireColumn = [&table](int index, const QString& name) {
        if (index < 0)
            throw InvalidArgument(QStringLiteral("values"), QStringLiteral("Bilinmeyen sütun"),
                                  table.actualTableName() + QLatin1Char('.') + name);
    };

    // The envelope overwrites whatever the caller passed for it.
    const SqlValue idValue(rowId);
    const SqlValue nowValue(now);
    const SqlValue stampValue(stampText);
    const SqlValue originValue(identity.deviceId);
    const SqlValue branchValue(identity.branchId);
    requireColumn(envelope.updatedAt, updatedAtColumn);
    requireColumn(envelope.hlc, hlcColumn);
    requireColumn(envelope.origin, originColumn);
    ColumnSlots row = given;
    if (envelope.branchId >= 0)
        row[envelope.branchId] = nullptr;
    if (envelope.createdAt >= 0)
        row[envelope.createdAt] = nullptr;
    row[envelope.id] = &idValue;
    row[envelope.updatedAt] = &nowValue;
    row[envelope.hlc] = &stampValue;
    row[envelope.origin] = &originValue;

    // A change that could stand as a whole new row is written with one upsert; a partial change
    // (an edit of a few columns, a soft delete) updates the existing row, which must be there.
    ColumnSlots insert = row;
    if (envelope.branchId >= 0)
        insert[envelope.branchId] = &branchValue;
    if (envelope.createdAt >= 0)
        insert[envelope.createdAt] = &nowValue;
    const PresentValues inserted = presentOf(insert);
    VerificationResult check = table.validatePresent(inserted, true);
    const auto insertText = [&] {
        ValueMap map = envelopedRow(values, rowId, now, stampText, identity.deviceId);
        map.insert(branchIdColumn, identity.branchId);
        map.insert(createdAtColumn, now);
        return map.toString();
    };
    int written = 0;
    if (check.isValid() && op == ChangeOp::upsert) {
        requireColumn(envelope.branchId, branchIdColumn);
        requireColumn(envelope.createdAt, createdAtColumn);
        written = runWrite(connection, table, inserted, WriteKind::Upsert, nullptr);
    } else {
        ColumnSlots update = row;
        update[envelope.id] = nullptr;
        const PresentValues updated = presentOf(update);
        VerificationResult updateCheck = table.validatePresent(updated, false);
        if (!updateCheck.isValid()) {
            ValueMap map = envelopedRow(values, rowId, now, stampText, identity.deviceId);
            map.remove(idColumn);
            throw InvalidDataError(map.toString(), std::move(updateCheck));
        }
        written = runWrite(connection, table, updated, WriteKind::Update, &rowId);
        if (written == 0) {
            if (op == ChangeOp::delete_)
                throw StateError(QStringLiteral("Silinecek satır yok: ") + table.actualTableName() +
                                 QLatin1Char('/') + rowId);
            throw InvalidDataError(insertText(), std::move(check));
        }
    }
    if (written != 1)
        throw StateError(QStringLiteral("Yazılan satır okunamadı: ") + table.actualTableName() +
                         QLatin1Char('/') + rowId);

    persistHlc(connection, stampText);
    insertOutboxRow(connection, newId(), now, stampText, enumCode(op), payload, rowId,
                    table.actualTableName(), outboxTarget);
    return rowId;
}

HlcClock& SyncWriteContext::loadHlcClock(Connection& connection) { return m_state->loadHlcClock(connection); }

HlcClock& SyncWriteContext::State::loadHlcClock(Connection& connection)
{
    State& state = *this;
    if (!state.hlc) {
        const SqlValue stored = connection.queryValue(loadClockSql);
        // Keep time and counter, but continue under this device's node id: a database copied from
        // another device must not stamp in that device's name.
        HlcTimestamp last = stored.isNull() ? HlcTimestamp::zero(state.identity.deviceId)
                                            : HlcTimestamp::parse(stored.toText());
        state.hlc.emplace(HlcTimestamp(last.physicalMs(), last.counter(), state.identity.deviceId),
                          state.clock);
    }
    return *state.hlc;
}

void SyncWriteContext::persistHlc(Connection& connection, const HlcTimestamp& value)
{
    m_state->persistHlc(connection, value.toString());
}

QString SyncWriteContext::nextHlcString(Connection& connection)
{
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
    persistHlc(connection, merged);
    return merged;
}

QCoro::Task<void> wipeLocalData(AppDatabase& database)
{
    std::function<void(Connection&)> job = [&database](Connection& connection) {
        for (const TableDefinition* table : database.schema().tables()) {
            if (table->actualTableName() == QStringLiteral("hlc_state"))
                continue;
            connection.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table->actualTableName()));
        }
    };
    co_await database.transaction(std::move(job));
}
