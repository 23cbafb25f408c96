#include "sync/RemoteChangeApplier.h"

#include "core/enums/TicketStatus.h"
#include "core/errors/FormatError.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcTimestamp.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "data/tables/AllTables.h"
#include "sync/OutboxEntry.h"
#include "sync/RowPayload.h"
#include "sync/SyncWriteContext.h"

#include <QStringList>
#include <QVarLengthArray>

#include <functional>

namespace {

const QString ticketsTable = QStringLiteral("tickets");
const QString paymentsTable = QStringLiteral("payments");
const QString statusColumn = QStringLiteral("status");

bool isWaiterTable(QStringView table)
{
    static const QStringList allowed{
        QStringLiteral("tickets"),
        QStringLiteral("ticket_items"),
        QStringLiteral("ticket_item_modifiers"),
        QStringLiteral("ticket_discounts"),
        QStringLiteral("ticket_events"),
        QStringLiteral("payments"),
        QStringLiteral("payment_item_allocations"),
        QStringLiteral("account_transactions"),
        QStringLiteral("reservations"),
        QStringLiteral("audit_logs"),
    };
    return allowed.contains(table);
}

// A text member that the rule needs; without it the change is malformed.
QString requireText(const ValueMap& data, const QString& name, const ChangeRecord& change)
{
    const SqlValue* value = data.find(name);
    if (!value || value->kind() != SqlValue::Kind::Text)
        throw FormatError(QStringLiteral("Eksik metin alanı"), change.table + QLatin1Char('.') + name);
    return value->text();
}

std::optional<QString> textOf(const std::optional<ValueMap>& row, const QString& name)
{
    if (!row)
        return std::nullopt;
    const SqlValue* value = row->find(name);
    if (!value || value->isNull())
        return std::nullopt;
    return value->toText();
}

QString jsonText(const ValueMap& map) { return QString::fromUtf8(map.toJsonText()); }

const char statementScope = 0; // the address keys this file's statements

enum StatementKind
{
    RawRowWrite,
    RowById,
    ClockById
};

const QString hlcColumn = QStringLiteral("hlc");

} // namespace

RemoteChangeApplier::RemoteChangeApplier(AppDatabase& database,
                                         SyncWriteContext& context,
                                         bool hubMode,
                                         std::shared_ptr<const Clock> clock)
    : m_database(database)
    , m_context(context)
    , m_hubMode(hubMode)
    , m_clock(std::move(clock))
{
}

QCoro::Task<PushResponse> RemoteChangeApplier::applyIncomingChanges(QList<ChangeRecord> changes,
                                                                    DeviceMode senderMode)
{
    std::function<PushResponse(Connection&)> job = [this, changes = std::move(changes),
                                                    senderMode](Connection& c) {
        return applyAll(c, changes, senderMode);
    };
    PushResponse response = co_await m_database.transaction(std::move(job));
    co_return response;
}

PushResponse RemoteChangeApplier::applyAll(Connection& connection,
                                           const QList<ChangeRecord>& changes,
                                           DeviceMode senderMode)
{
    PushResponse response;
    response.accepted.reserve(changes.size());
    for (const ChangeRecord& change : changes) {
        if (std::optional<QString> reason = applyOne(connection, change, senderMode))
            response.rejected.append({change.changeId, *reason});
        else
            response.accepted.append(change.changeId);
    }
    response.serverTime = m_clock->nowMs();
    return response;
}

std::optional<QString> RemoteChangeApplier::applyOne(Connection& connection,
                                                     const ChangeRecord& change,
                                                     DeviceMode senderMode)
{
    const TableDefinition* table = findSyncedTable(change.table);
    if (!table)
        return QStringLiteral("UNKNOWN_TABLE");
    if (m_hubMode && changeIdSeen(connection, change.changeId))
        return std::nullopt;
    const HlcTimestamp incoming = HlcTimestamp::parse(change.hlc);
    try {
        (void)m_context.receiveRemoteHlc(connection, incoming);
    } catch (const ClockDriftException&) {
        return QStringLiteral("CLOCK_DRIFT");
    }
    // The row is written under the id its data carries; a data id other than the change's row
    // id would slip past the checks made on the row id.
    const SqlValue* dataId = change.data.find(QStringLiteral("id"));
    if (!dataId || dataId->kind() != SqlValue::Kind::Text || dataId->text() != change.rowId)
        throw FormatError(QStringLiteral("Satır kimliği uyuşmuyor"),
                          change.table + QLatin1Char('/') + change.rowId);
    const TableLayout& layout = table->layout();
    RowValues values(layout.columnCount, nullptr);
    declaredColumns(*table, change.data, values);

    std::optional<QString> localHlc;
    bool hasLocal = false;
    if (m_hubMode) {
        const std::optional<ValueMap> local = selectRowById(connection, *table, change.rowId);
        if (std::optional<QString> reason = validate(connection, change, senderMode, local)) {
            recordConflict(connection, change, local, *reason);
            reemitLocalState(connection, *table, change, local);
            return reason;
        }
        hasLocal = local.has_value();
        localHlc = textOf(local, hlcColumn);
    } else {
        hasLocal = selectHlcById(connection, *table, change.rowId, localHlc);
    }
    // Last writer wins: only a strictly later clock replaces a stored row.
    if (hasLocal && localHlc && incoming.compareTo(HlcTimestamp::parse(*localHlc)) <= 0)
        return std::nullopt;
    writeRawRow(connection, *table, values);
    if (m_hubMode) {
        ValueMap data;
        for (int i = 0; i < layout.columnCount; ++i) {
            if (values[i])
                data.append(layout.sqlNames[i], *values[i]);
        }
        forwardToCloud(connection, change.changeId, data, change.hlc, change.op, change.rowId, change.table);
    }
    return std::nullopt;
}

std::optional<QString> RemoteChangeApplier::validate(Connection& connection,
                                                     const ChangeRecord& change,
                                                     DeviceMode senderMode,
                                                     const std::optional<ValueMap>& local)
{
    if (senderMode == DeviceMode::waiter && !isWaiterTable(change.table))
        return QStringLiteral("FORBIDDEN_TABLE");
    if (change.table == ticketsTable) {
        const QString to = requireText(change.data, statusColumn, change);
        const std::optional<QString> from = textOf(local, statusColumn);
        if (!from || *from == to)
            return std::nullopt;
        const std::optional<TicketStatus> fromStatus = enumByCodeOrNull<TicketStatus>(from);
        const std::optional<TicketStatus> toStatus = enumByCodeOrNull<TicketStatus>(to);
        if (!fromStatus || !toStatus)
            return QStringLiteral("UNKNOWN_STATUS");
        if (!isAllowedTicketTransition(*fromStatus, *toStatus))
            return QStringLiteral("INVALID_TRANSITION");
        return std::nullopt;
    }
    if (change.table == paymentsTable && !local) {
        const QString ticketId = requireText(change.data, QStringLiteral("ticket_id"), change);
        const TableDefinition* tickets = findSyncedTable(ticketsTable);
        const std::optional<ValueMap> ticket =
            tickets ? selectRowById(connection, *tickets, ticketId) : std::nullopt;
        const std::optional<TicketStatus> status =
            enumByCodeOrNull<TicketStatus>(textOf(ticket, statusColumn));
        if (status && *status != TicketStatus::open && *status != TicketStatus::billRequested)
            return QStringLiteral("TICKET_NOT_ACTIVE");
    }
    return std::nullopt;
}

const TableDefinition* RemoteChangeApplier::findSyncedTable(QStringView sqlName) const
{
    // A batch mostly names one table after another: the last one found is tried first.
    if (m_lastTable && m_lastTable->actualTableName() == sqlName)
        return m_lastTable;
    const TableDefinition* table = m_database.schema().tableNamed(sqlName);
    if (!table || !table->isReplicated())
        return nullptr;
    m_lastTable = table;
    return table;
}

bool RemoteChangeApplier::changeIdSeen(Connection& connection, const QString& changeId)
{
    static const QString sql = QStringLiteral(R"(SELECT 1 FROM "outbox" WHERE "change_id" = ? LIMIT 1)");
    return !connection.queryValue(sql, {changeId}).isNull();
}

std::optional<ValueMap> RemoteChangeApplier::selectRowById(Connection& connection,
                                                           const TableDefinition& table,
                                                           const QString& rowId)
{
    std::optional<ValueMap> found;
    const QString& tableName = table.actualTableName();
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &table.layout(), 0, RowById}, [&tableName] {
            return QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(quoteIdentifier(tableName));
        });
    statement.bindText(1, rowId);
    connection.forEachRow(statement, [&found](const RowCursor& cursor) {
        if (found)
            return;
        ValueMap map;
        for (int i = 0; i < cursor.columnCount(); ++i)
            map.append(cursor.name(i), cursor.value(i));
        found = std::move(map);
    });
    return found;
}

bool RemoteChangeApplier::selectHlcById(Connection& connection,
                                        const TableDefinition& table,
                                        const QString& rowId,
                                        std::optional<QString>& hlc)
{
    const TableLayout& layout = table.layout();
    if (layout.indexOf(hlcColumn) < 0) {
        const std::optional<ValueMap> local = selectRowById(connection, table, rowId);
        hlc = textOf(local, hlcColumn);
        return local.has_value();
    }
    bool found = false;
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, 0, ClockById}, [&layout] {
            return QStringLiteral("SELECT \"hlc\" FROM %1 WHERE id = ?").arg(quoteIdentifier(layout.sqlName));
        });
    statement.bindText(1, rowId);
    connection.forEachRow(statement, [&found, &hlc](const RowCursor& cursor) {
        if (found)
            return;
        found = true;
        if (cursor.isNull(0))
            hlc.reset();
        else
            hlc = cursor.value(0).toText();
    });
    return found;
}

ValueMap RemoteChangeApplier::declaredColumns(const TableDefinition& table, const ValueMap& data) const
{
    // In the table's column order, so the payload forwarded on reads like one the write path made.
    const TableLayout& layout = table.layout();
    for (const auto& [name, value] : data) {
        if (layout.indexOf(name) < 0)
            throw FormatError(QStringLiteral("Bilinmeyen sütun"),
                              table.actualTableName() + QLatin1Char('.') + name);
    }
    ValueMap ordered;
    for (int i = 0; i < layout.columnCount; ++i) {
        if (const SqlValue* value = data.find(layout.sqlNames[i]))
            ordered.append(layout.sqlNames[i], *value);
    }
    return ordered;
}

void RemoteChangeApplier::declaredColumns(const TableDefinition& table,
                                          const ValueMap& data,
                                          RowValues& values) const
{
    const TableLayout& layout = table.layout();
    int hint = 0;
    for (const auto& [name, value] : data) {
        const int index = layout.indexOf(name, hint);
        if (index < 0)
            throw FormatError(QStringLiteral("Bilinmeyen sütun"),
                              table.actualTableName() + QLatin1Char('.') + name);
        if (!values[index])
            values[index] = &value;
        hint = index + 1;
    }
}

void RemoteChangeApplier::writeRawRow(Connection& connection,
                                      const TableDefinition& table,
                                      const RowValues& values)
{
    const TableLayout& layout = table.layout();
    quint64 mask = 0;
    for (int i = 0; i < layout.columnCount; ++i) {
        if (values[i])
            mask |= quint64(1) << i;
    }
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, mask, RawRowWrite}, [&table, mask] {
            return insertStatement(table, mask, QLatin1StringView("INSERT OR REPLACE"));
        });
    int index = 0;
    for (const SqlValue* value : values) {
        if (value)
            statement.bindValue(++index, *value); // booleans bind as 1 or 0
    }
    connection.run(statement);
}

void RemoteChangeApplier::writeRawRow(Connection& connection,
                                      const TableDefinition& table,
                                      const ValueMap& data)
{
    RowValues values(table.layout().columnCount, nullptr);
    declaredColumns(table, data, values); // refuses a column the table does not declare
    writeRawRow(connection, table, values);
}

void RemoteChangeApplier::forwardToCloud(Connection& connection,
                                         const QString& changeId,
                                         const ValueMap& data,
                                         const QString& hlc,
                                         const QString& op,
                                         const QString& rowId,
                                         const QString& tableName,
                                         const QString& status)
{
    insertOutboxEntry(connection, newOutboxEntry(changeId, m_clock->nowMs(), hlc, op, jsonText(data), rowId,
                                                 tableName, QStringLiteral("CLOUD"), status));
}

void RemoteChangeApplier::recordConflict(Connection& connection,
                                         const ChangeRecord& change,
                                         const std::optional<ValueMap>& local,
                                         const QString& reason)
{
    ConflictsCompanion conflict;
    conflict.id = newId();
    conflict.tableName_ = change.table;
    conflict.rowId = change.rowId;
    conflict.localPayloadJson = local ? std::optional<QString>(jsonText(*local)) : std::nullopt;
    conflict.remotePayloadJson = jsonText(change.data);
    conflict.reason = reason;
    conflict.createdAt = m_clock->nowMs();
    connection.insert(m_database.conflicts(), conflict);
}

void RemoteChangeApplier::reemitLocalState(Connection& connection,
                                           const TableDefinition& table,
                                           const ChangeRecord& change,
                                           const std::optional<ValueMap>& local)
{
    const QString clock = m_context.nextHlcString(connection);
    const qint64 now = m_clock->nowMs();
    ValueMap row;
    QString op;
    if (local) {
        row = *local;
        row.insert(QStringLiteral("hlc"), clock);
        op = QStringLiteral("UPSERT");
    } else {
        row = declaredColumns(table, change.data);
        row.insert(QStringLiteral("hlc"), clock);
        row.insert(QStringLiteral("deleted_at"), now);
        row.insert(QStringLiteral("updated_at"), now);
        op = QStringLiteral("DELETE");
    }
    writeRawRow(connection, table, row);
    forwardToCloud(connection, newId(), row, clock, op, change.rowId, change.table);
}
