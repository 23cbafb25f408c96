/*
 * Merges changes made on other devices into the local tables, the later clock winning. The public
 * methods hand over to a shared State, where applyAll and applyPage describe in a Source how their
 * batch is to be treated and pass its changes one by one to applyOne. That method checks the
 * change, merges its clock, compares it with the stored row, settles unique keys, writes the row
 * and may queue it for the cloud. A refusal comes back as a reason code and concerns one change,
 * whereas a malformed change throws FormatError and ends the batch.
 */
#include "sync/RemoteChangeApplier.h"

#include "core/errors/FormatError.h"
#include "core/logging/FileLogger.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcCounterOverflow.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/IndexDefinition.h"
#include "data/SqlText.h"
#include "data/TableDeclaration.h"
#include "data/tables/ConflictsTable.h"
#include "sync/Outbox.h"
#include "sync/RowValues.h"
#include "sync/SyncWriteContext.h"

#include <QHash>

#include <bit>
#include <functional>

namespace {

const char applierScope = 0; // the address keys this file's statements

// Part of the statement key: it tells apart statements that share this file's scope address and
// the same table layout.
enum ApplierStatement
{
    RawRowWrite,
    ClockById,
    KeyHolder,
    RowDelete
};

// Of two rows holding one unique key, the one with the later clock keeps it; clocks are unique
// per device and stamp, and the row id decides between equal texts. A clock that cannot be read
// counts as the oldest. Every device reaches the same verdict whatever the order of arrival.
bool isLater(const std::optional<HlcTimestamp>& clock,
             const QString& rowId,
             const std::optional<HlcTimestamp>& otherClock,
             const QString& otherRowId)
{
    if (clock.has_value() != otherClock.has_value())
        return clock.has_value();
    // Two unreadable clocks count as equal, which leaves the decision to the row id: of the ids
    // "a" and "b", "b" wins.
    const int byClock = clock ? clock->compareTo(*otherClock) : 0;
    return byClock != 0 ? byClock > 0 : rowId > otherRowId;
}

// How the changes of one batch or page are taken.
struct Source
{
    bool reviewed = false; // device pushes on the main register pass the table rules
    // Read only when `reviewed` is set.
    DeviceMode sender = DeviceMode::hub;
    bool skipSeen = false;                 // a change id the outbox holds was applied before
    std::optional<OutboxStatus> forwardAs; // each written change enters the outbox so
};

// What one change did, beyond its refusal.
struct Tally
{
    // Stays false for a change that is accepted without effect, such as one seen before or one
    // older than the stored row.
    bool written = false;
    qint64 aheadMs = 0; // of a change refused for drift
};

} // namespace

// Held through a shared pointer, so that a transaction job still waiting for the worker keeps it
// alive after the applier is gone. The database and the write context are held by reference and
// must outlive it.
struct RemoteChangeApplier::State
{
    State(AppDatabase& db,
          SyncWriteContext& writeContext,
          bool hub,
          std::shared_ptr<const Clock> wallClock,
          SyncRules tableRules)
        : database(db)
        , context(writeContext)
        , hubMode(hub)
        , clock(std::move(wallClock))
        , rules(std::move(tableRules))
    {
    }

    AppDatabase& database;
    SyncWriteContext& context;
    const bool hubMode;
    const std::shared_ptr<const Clock> clock;
    const SyncRules rules;
    // Touched only on the database worker, one batch at a time.
    const TableDefinition* lastTable = nullptr; // the table the last change named
    // Filled by uniqueKeysOf on first need. The key is the layout's address, so a layout must stay
    // where it is while this cache lives.
    QHash<const TableLayout*, QList<const IndexDefinition*>> uniqueKeys;

    PushResponse applyAll(Connection& connection, const QList<ChangeRecord>& changes, DeviceMode sender);
    PulledPageResult applyPage(Connection& connection, const QList<ChangeRecord>& changes, PulledFeed feed);
    std::optional<RejectReason> applyOne(Connection& connection,
                                         const ChangeRecord& change,
                                         const Source& source,
                                         Tally& tally);
    std::optional<RejectReason> refusalOfValues(const ChangeRecord& change, const RowValues& values) const;
    bool settleUniqueKeys(Connection& connection,
                          const ChangeRecord& change,
                          const RowValues& values,
                          const HlcTimestamp& stamp);
    std::optional<StoredRow> keyHolder(Connection& connection,
                                       const IndexDefinition& key,
                                       const RowValues& values,
                                       const QString& rowId);
    const TableDefinition* findSyncedTable(QStringView sqlName);
    const QList<const IndexDefinition*>& uniqueKeysOf(const TableLayout& layout);
    // Whether the row exists, and its clock text (none when it is not a text).
    bool readClock(Connection& connection,
                   const TableLayout& layout,
                   const QString& rowId,
                   std::optional<QString>& hlc);
    void writeRow(Connection& connection, const RowValues& values);
    void deleteRow(Connection& connection, const TableLayout& layout, const QString& rowId);
    void forwardToCloud(Connection& connection,
                        const QString& changeId,
                        const RowValues& values,
                        const QString& hlc,
                        ChangeOp op,
                        const QString& rowId,
                        const QString& tableName,
                        OutboxStatus status = OutboxStatus::pending);
    void recordConflict(Connection& connection,
                        const ChangeRecord& change,
                        const RowValues& incoming,
                        const RowValues* local,
                        RejectReason reason);
    void reemitLocalState(Connection& connection,
                          const ChangeRecord& change,
                          const RowValues& incoming,
                          const RowValues* local);
};

void logRefusedChanges(const QString& feed, const QList<RejectedChange>& refused)
{
    for (const RejectedChange& change : refused)
        logWarning(QStringLiteral("Değişiklik reddedildi (%1)").arg(feed),
                   change.changeId + QStringLiteral(": ") + change.reason);
}

RemoteChangeApplier::RemoteChangeApplier(AppDatabase& database,
                                         SyncWriteContext& context,
                                         bool hubMode,
                                         std::shared_ptr<const Clock> clock,
                                         SyncRules rules)
    : m_state(std::make_shared<State>(database, context, hubMode, std::move(clock), std::move(rules)))
{
}

RemoteChangeApplier::~RemoteChangeApplier() = default;

bool RemoteChangeApplier::hubMode() const { return m_state->hubMode; }

QCoro::Task<PushResponse> RemoteChangeApplier::applyIncomingChanges(QList<ChangeRecord> changes,
                                                                    DeviceMode senderMode)
{
    // The job owns the changes and shares the state, so it depends neither on the caller's list
    // nor on this object while it waits to run.
    std::function<PushResponse(Connection&)> job = [state = m_state, changes = std::move(changes),
                                                    senderMode](Connection& connection) {
        return state->applyAll(connection, changes, senderMode);
    };
    PushResponse response = co_await m_state->database.transaction(std::move(job));
    co_return response;
}

// Opens no transaction of its own: the changes become part of whatever the caller has open on this
// connection.
PushResponse RemoteChangeApplier::applyIncomingChangesIn(Connection& connection,
                                                         const QList<ChangeRecord>& changes,
                                                         DeviceMode senderMode)
{
    return m_state->applyAll(connection, changes, senderMode);
}

PulledPageResult RemoteChangeApplier::applyPulledPage(Connection& connection,
                                                      const QList<ChangeRecord>& changes,
                                                      PulledFeed feed)
{
    return m_state->applyPage(connection, changes, feed);
}

// Puts each change into one of two lists. Accepted also covers a change that was seen before or
// lost to a newer row, so the sender can count it as delivered. A FormatError from applyOne passes
// through and leaves no response at all.
PushResponse RemoteChangeApplier::State::applyAll(Connection& connection,
                                                  const QList<ChangeRecord>& changes,
                                                  DeviceMode sender)
{
    // In hub mode a batch is reviewed, checked for repeats and queued as pending for the cloud. On
    // another device it is only merged.
    const Source source{.reviewed = hubMode,
                        .sender = sender,
                        .skipSeen = hubMode,
                        .forwardAs = hubMode ? std::optional(OutboxStatus::pending) : std::nullopt};
    PushResponse response;
    response.accepted.reserve(changes.size());
    for (const ChangeRecord& change : changes) {
        Tally tally;
        if (const std::optional<RejectReason> reason = applyOne(connection, change, source, tally))
            response.rejected.append(RejectedChange::of(change.changeId, *reason));
        else
            response.accepted.append(change.changeId);
    }
    response.serverTime = clock->nowMs();
    return response;
}

// Differs from applyAll in that nothing is reviewed by the table rules and a drifting clock stops
// the page instead of refusing one change.
PulledPageResult RemoteChangeApplier::State::applyPage(Connection& connection,
                                                       const QList<ChangeRecord>& changes,
                                                       PulledFeed feed)
{
    const bool fromCloud = feed == PulledFeed::cloud;
    // A change from the cloud enters the outbox as already sent: its id is then known to the
    // repeat check, but it is not pushed back to where it came from. On the hub a change from
    // another feed enters as pending, and on other devices nothing is queued.
    const Source source{.skipSeen = hubMode || fromCloud,
                        .forwardAs = fromCloud ? std::optional(OutboxStatus::sent)
                                     : hubMode ? std::optional(OutboxStatus::pending)
                                               : std::nullopt};
    PulledPageResult result;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        Tally tally;
        const std::optional<RejectReason> reason = applyOne(connection, changes[i], source, tally);
        // The page ends at this index, which the caller gets along with the size of the drift.
        // With a drift at index 3, changes 0 to 2 have been handled, and 3 and those after it have
        // not been written.
        if (reason == RejectReason::clockDrift) {
            result.driftAt = i;
            result.aheadMs = tally.aheadMs;
            break;
        }
        if (reason)
            result.refused.append(RejectedChange::of(changes[i].changeId, *reason));
        else if (tally.written)
            ++result.written;
    }
    return result;
}

// Returns the reason of a refusal, or nothing when the change was taken or had no effect; `tally`
// tells these two apart. The order of the steps matters. The checks on the change itself come
// before the clock merge, so a change refused there cannot move the local clock. The merge comes
// before the review, so that a stamp made by reemitLocalState is later than the refused change.
std::optional<RejectReason> RemoteChangeApplier::State::applyOne(Connection& connection,
                                                                 const ChangeRecord& change,
                                                                 const Source& source,
                                                                 Tally& tally)
{
    const TableDefinition* table = findSyncedTable(change.table);
    if (!table)
        return RejectReason::unknownTable;
    // A repeated delivery counts as accepted. The outbox knows the id because forwardToCloud
    // stored it when the change was first written.
    if (source.skipSeen && outboxHoldsChange(connection, change.changeId))
        return std::nullopt;
    const HlcTimestamp incoming = HlcTimestamp::parse(change.hlc);
    const TableLayout& layout = table->layout();
    RowValues values(layout);
    // The result is the name of a column that the table does not have.
    if (const std::optional<QString> unknown = values.assign(change.data))
        throw FormatError(QStringLiteral("Bilinmeyen sütun"), change.table + QLatin1Char('.') + *unknown);
    // The row is written under the id its data carries; a data id other than the change's row
    // id would slip past the checks made on the row id.
    if (values.text(EnvelopeColumn::id) != change.rowId)
        throw FormatError(QStringLiteral("Satır kimliği uyuşmuyor"),
                          change.table + QLatin1Char('/') + change.rowId);
    // A change carries the whole row: a required column it lacks would fail the statement.
    const quint64 missing = layout.requiredMask & ~values.mask();
    // The lowest set bit is the index of the first column that is lacking. With a required mask of
    // 0b1011 and a value mask of 0b0011, `missing` is 0b1000 and the index is 3. Zero has to be
    // ruled out first, since countr_zero would then give 64, which is no column index.
    if (missing != 0)
        throw FormatError(QStringLiteral("Eksik alan"),
                          change.table + QLatin1Char('.') + layout.sqlNames[std::countr_zero(missing)]);
    if (const std::optional<RejectReason> refusal = refusalOfValues(change, values))
        return refusal;
    // Both clock failures are turned into a refusal of this one change; left to propagate, they
    // would end the whole batch.
    try {
        (void)context.receiveRemoteHlc(connection, incoming);
    } catch (const ClockDriftException& drift) {
        tally.aheadMs = drift.aheadMs();
        return RejectReason::clockDrift;
    } catch (const HlcCounterOverflow&) {
        return RejectReason::clockOverflow;
    }

    std::optional<QString> localHlc;
    bool hasLocal = false;
    // The rules compare against the whole stored row, so it is read in full here. Without a
    // review, its clock alone is enough.
    if (source.reviewed) {
        const std::optional<StoredRow> local = StoredRow::read(connection, layout, change.rowId);
        // Without a stored row this is an empty set of values, and `localRow` is null to say so.
        // It must live as long as `localRow`, which points to it.
        const RowValues localValues = local ? local->values() : RowValues(layout);
        const RowValues* localRow = local ? &localValues : nullptr;
        if (const std::optional<RejectReason> reason =
                rules.review(ChangeReview(connection, change, values, localRow), source.sender)) {
            // The conflict keeps both versions for later inspection. The local state is then sent
            // out again under a newer clock, so that it wins over the refused version wherever
            // both arrive.
            recordConflict(connection, change, values, localRow, *reason);
            reemitLocalState(connection, change, values, localRow);
            return reason;
        }
        hasLocal = local.has_value();
        localHlc = localValues.text(EnvelopeColumn::hlc);
    } else {
        hasLocal = readClock(connection, layout, change.rowId, localHlc);
    }
    // Last writer wins: only a strictly later clock replaces a stored row. A stored clock that
    // cannot be read loses to any readable one, so a damaged row heals instead of blocking.
    if (hasLocal && localHlc) {
        const std::optional<HlcTimestamp> stored = HlcTimestamp::tryParse(*localHlc);
        // An equal clock normally means the same change once more. It is dropped without a write
        // or an outbox entry, yet counts as accepted.
        if (stored && incoming.compareTo(*stored) <= 0)
            return std::nullopt;
    }
    // Has to come before writeRow: its replacing insert would remove another row holding the same
    // unique key without recording a conflict.
    if (!settleUniqueKeys(connection, change, values, incoming))
        return std::nullopt;
    writeRow(connection, values);
    tally.written = true;
    if (source.forwardAs) {
        // The op travels unchecked; what the row says decides one that is no op code.
        const ChangeOp op = enumByCodeOrNull<ChangeOp>(change.op).value_or(
            values[EnvelopeColumn::deletedAt] && !values[EnvelopeColumn::deletedAt]->isNull()
                ? ChangeOp::delete_
                : ChangeOp::upsert);
        // The change keeps its own id and clock on the way to the cloud, so a repeat can be
        // recognised and its place in the order does not shift.
        forwardToCloud(connection, change.changeId, values, change.hlc, op, change.rowId, change.table,
                       *source.forwardAs);
    }
    return std::nullopt;
}

std::optional<RejectReason> RemoteChangeApplier::State::refusalOfValues(const ChangeRecord& change,
                                                                        const RowValues& values) const
{
    // The change's clock is the row's clock: a row stamped otherwise would be ordered by a clock
    // that no merge has checked.
    if (values.text(EnvelopeColumn::hlc) != change.hlc)
        return RejectReason::clockMismatch;
    const TableLayout& layout = values.layout();
    // Absent columns are skipped: applyOne has already made sure that the required ones are there,
    // and the others take their defaults.
    for (int i = 0; i < layout.columnCount; ++i) {
        if (values[i] && !layout.columns[i].accepts(*values[i]))
            return RejectReason::invalidValue;
    }
    if (values.text(EnvelopeColumn::branchId) != context.branchId())
        return RejectReason::wrongBranch;
    return std::nullopt;
}

// Looks, key by key, for another row that holds the same unique values and lets isLater choose
// between the two. False means that the incoming row lost and must not be written. Changes to the
// same row id are no collision here, since keyHolder leaves that id out.
bool RemoteChangeApplier::State::settleUniqueKeys(Connection& connection,
                                                  const ChangeRecord& change,
                                                  const RowValues& values,
                                                  const HlcTimestamp& stamp)
{
    for (const IndexDefinition* key : uniqueKeysOf(values.layout())) {
        const std::optional<StoredRow> holder = keyHolder(connection, *key, values, change.rowId);
        if (!holder)
            continue;
        const RowValues held = holder->values();
        const QString heldId = held.text(EnvelopeColumn::id).value_or(QString());
        const std::optional<QString> heldClock = held.text(EnvelopeColumn::hlc);
        const bool incomingKeeps = isLater(
            stamp, change.rowId, heldClock ? HlcTimestamp::tryParse(*heldClock) : std::nullopt, heldId);
        // Recorded whichever side wins, and before the delete below, so the losing row's values
        // remain readable in the conflict.
        recordConflict(connection, change, values, &held, RejectReason::duplicateKey);
        if (!incomingKeeps)
            return false;
        // The row is removed outright, with no deletedAt mark and no outbox entry: other devices
        // settle the same collision by the same comparison.
        deleteRow(connection, values.layout(), heldId);
    }
    return true;
}

// Finds a row of another id whose values equal the incoming ones in all columns of this key.
std::optional<StoredRow> RemoteChangeApplier::State::keyHolder(Connection& connection,
                                                               const IndexDefinition& key,
                                                               const RowValues& values,
                                                               const QString& rowId)
{
    // A key with a null part collides with nothing, as in the unique index itself.
    for (const int column : key.columns()) {
        if (!values[column] || values[column]->isNull())
            return std::nullopt;
    }
    const TableLayout& layout = values.layout();
    // The index's address takes the place that the layout has in the other keys, because each
    // index needs its own SQL text.
    Statement& statement =
        connection.cachedStatement(StatementKey{&applierScope, &key, 0, KeyHolder}, [&key, &layout] {
            // A key on columns "a" and "b" of a table with primary key "id" gives WHERE "a" = ?
            // AND "b" = ? AND "id" <> ? LIMIT 1.
            QString clauses = QStringLiteral("WHERE ");
            for (const int column : key.columns())
                clauses += layout.quotedNames[column] + QStringLiteral(" = ? AND ");
            clauses += layout.quotedNames[layout.primaryKeyIndex] + QStringLiteral(" <> ? LIMIT 1");
            return selectSql(layout, clauses);
        });
    int index = 0;
    // The loop at the top has ruled out absent values, so each optional can be read. The columns
    // are bound in the order in which the text was built, and the row id comes last.
    for (const int column : key.columns())
        statement.bindValue(++index, *values[column]);
    statement.bindText(++index, rowId);
    return StoredRow::first(connection, layout, statement);
}

const TableDefinition* RemoteChangeApplier::State::findSyncedTable(QStringView sqlName)
{
    // A batch mostly names one table after another: the last one found is tried first.
    if (lastTable && lastTable->actualTableName() == sqlName)
        return lastTable;
    const TableDefinition* table = database.schema().tableNamed(sqlName);
    if (!table || !table->isReplicated())
        return nullptr;
    // Only a replicated table is remembered, so the shortcut above need not check that again. A
    // failed lookup leaves the previous table in place.
    lastTable = table;
    return table;
}

// The reference points into the hash, and a later insert may move its entries. A caller looping
// over the list must therefore not ask for another layout's keys meanwhile.
const QList<const IndexDefinition*>& RemoteChangeApplier::State::uniqueKeysOf(const TableLayout& layout)
{
    auto found = uniqueKeys.constFind(&layout);
    if (found == uniqueKeys.constEnd())
        found = uniqueKeys.insert(&layout, database.schema().uniqueIndexesOf(layout));
    return *found;
}

bool RemoteChangeApplier::State::readClock(Connection& connection,
                                           const TableLayout& layout,
                                           const QString& rowId,
                                           std::optional<QString>& hlc)
{
    Statement& statement =
        connection.cachedStatement(StatementKey{&applierScope, &layout, 0, ClockById},
                                   [&layout] { return selectByKeySql(layout, {EnvelopeColumn::hlc}); });
    statement.bindText(1, rowId);
    bool found = false;
    connection.forEachRow(statement, [&found, &hlc](const RowCursor& cursor) {
        // The lookup is by primary key; should more rows come, the first one counts.
        if (found)
            return;
        found = true;
        // A clock stored as anything but text is reported as none, and applyOne then lets the
        // incoming row replace it.
        if (cursor.storage(0) == RowCursor::Storage::Text)
            hlc = cursor.text(0);
        else
            hlc.reset();
    });
    return found;
}

void RemoteChangeApplier::State::writeRow(Connection& connection, const RowValues& values)
{
    // A whole-row replace: a column the change lacks takes its default. The unique keys are
    // settled before, so the only row it replaces is the one of the same id.
    const TableLayout& layout = values.layout();
    // The insert names just the columns that are present, so the mask is part of the key: two
    // changes to one table with different sets of columns need two statements.
    const quint64 mask = values.mask();
    Statement& statement =
        connection.cachedStatement(StatementKey{&applierScope, &layout, mask, RawRowWrite}, [&layout, mask] {
            return insertSql(layout, mask, InsertConflict::Replace);
        });
    values.bindTo(statement);
    connection.run(statement);
}

void RemoteChangeApplier::State::deleteRow(Connection& connection,
                                           const TableLayout& layout,
                                           const QString& rowId)
{
    Statement& statement = connection.cachedStatement(StatementKey{&applierScope, &layout, 0, RowDelete},
                                                      [&layout] { return deleteByKeySql(layout); });
    statement.bindText(1, rowId);
    connection.run(statement);
}

// Queues the whole row as payload, not just what changed, because the receiving side requires
// complete rows. The creation time is this device's wall clock and is separate from the change's
// own clock.
void RemoteChangeApplier::State::forwardToCloud(Connection& connection,
                                                const QString& changeId,
                                                const RowValues& values,
                                                const QString& hlc,
                                                ChangeOp op,
                                                const QString& rowId,
                                                const QString& tableName,
                                                OutboxStatus status)
{
    const QByteArray payload = values.toJson();
    appendToOutbox(connection, {.changeId = changeId,
                                .tableName = tableName,
                                .rowId = rowId,
                                .op = op,
                                .hlc = hlc,
                                .payloadJson = payload,
                                .target = OutboxTarget::cloud,
                                .status = status,
                                .createdAt = clock->nowMs()});
}

void RemoteChangeApplier::State::recordConflict(Connection& connection,
                                                const ChangeRecord& change,
                                                const RowValues& incoming,
                                                const RowValues* local,
                                                RejectReason reason)
{
    ConflictsCompanion conflict;
    // A fresh id for each conflict, as one change can cause several, for instance by colliding on
    // two unique keys.
    conflict.id = newId();
    conflict.tableName_ = change.table;
    conflict.rowId = change.rowId;
    // Left without a value when there is no stored row, which keeps that case apart from a row
    // with an empty payload.
    conflict.localPayloadJson =
        local ? std::optional<QString>(QString::fromUtf8(local->toJson())) : std::optional<QString>();
    conflict.remotePayloadJson = QString::fromUtf8(incoming.toJson());
    conflict.reason = enumCode(reason);
    conflict.createdAt = clock->nowMs();
    connection.insert(database.conflicts(), conflict);
}

// Answers a refused change with a newer version of the same row: the stored row where there is
// one, otherwise the refused row marked as deleted. The clock of the refused change was merged
// before, so the next stamp lies after it and this version wins the comparison.
void RemoteChangeApplier::State::reemitLocalState(Connection& connection,
                                                  const ChangeRecord& change,
                                                  const RowValues& incoming,
                                                  const RowValues* local)
{
    const SqlValue stamp(context.nextHlcString(connection));
    const SqlValue now(clock->nowMs());
    // A copy, so the caller's values keep their old clock.
    RowValues row = local ? *local : incoming;
    row.set(EnvelopeColumn::hlc, &stamp);
    ChangeOp op = ChangeOp::upsert;
    if (!local) {
        // The refused row is kept as deleted, unless that would take a unique key from a row of
        // another id: a refused change never displaces anything.
        row.set(EnvelopeColumn::deletedAt, &now);
        row.set(EnvelopeColumn::updatedAt, &now);
        op = ChangeOp::delete_;
        // This row's own id does not count as a holder. If another row has the key, nothing is
        // written or queued, and the conflict record remains the only trace of the refused change.
        for (const IndexDefinition* key : uniqueKeysOf(row.layout())) {
            if (keyHolder(connection, *key, row, change.rowId))
                return;
        }
    }
    // The row is stored with the very stamp it is sent with, so the local clock and the one in the
    // outbox agree.
    writeRow(connection, row);
    // A new change id, because this is a change of its own. The refused id does not enter the
    // outbox, so if that change arrives again it is checked again and not taken for one already
    // applied.
    forwardToCloud(connection, newId(), row, stamp.text(), op, change.rowId, change.table);
}
