/*
 * Builds outbox rows and inserts them through the connection it is handed, in two steps so that a
 * caller can prepare the entry first.
 */
#include "core/OutboxEntry.h"

#include "data/Connection.h"

OutboxCompanion newOutboxEntry(const QString& changeId,
                               qint64 createdAt,
                               const QString& hlc,
                               const QString& op,
                               const QString& payloadJson,
                               const QString& rowId,
                               const QString& tableName,
                               const QString& target,
                               const std::optional<QString>& status)
{
    OutboxCompanion entry;
    entry.changeId = changeId;
    entry.tableName_ = tableName;
    entry.rowId = rowId;
    entry.op = op;
    entry.hlc = hlc;
    entry.payloadJson = payloadJson;
    entry.target = target;
    // Leaving status unset, rather than setting an empty text, is what lets the column default
    // apply.
    if (status)
        entry.status = *status;
    entry.createdAt = createdAt;
    return entry;
}

void insertOutboxEntry(Connection& connection, const OutboxCompanion& entry)
{
    // Shared by all calls, so the table definition is built once, on the first insert.
    static const OutboxTable table;
    connection.insert(table, entry);
}
