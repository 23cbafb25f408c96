/*
 * Adds one row to the outbox in either of two ways. newOutboxEntry fills a companion object that
 * insertOutboxEntry passes to the connection's general insert, while insertOutboxRow binds its
 * values straight to a cached statement. Both leave the status column out of the insert when no
 * status is given, because naming it would override the column's default.
 */
#include "sync/OutboxEntry.h"

#include "data/Connection.h"

namespace {

const char statementScope = 0; // the address keys this file's statements

} // namespace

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
    if (status)
        entry.status = *status;
    entry.createdAt = createdAt;
    return entry;
}

void insertOutboxEntry(Connection& connection, const OutboxCompanion& entry)
{
    // Built once, on first use, and shared by later calls.
    static const OutboxTable table;
    connection.insert(table, entry);
}

void insertOutboxRow(Connection& connection,
                     const QString& changeId,
                     qint64 createdAt,
                     const QString& hlc,
                     const QString& op,
                     QByteArrayView payloadJson,
                     const QString& rowId,
                     const QString& tableName,
                     const QString& target,
                     const QString* status)
{
    const bool withStatus = status != nullptr;
    // The two SQL texts differ in their number of placeholders, so the flag is part of the key.
    // Without it, a statement prepared for nine values could be handed to a call that binds eight.
    Statement& statement = connection.cachedStatement(
        StatementKey{&statementScope, nullptr, withStatus ? 1u : 0u, 0}, [withStatus] {
            return withStatus
                       ? QStringLiteral(
                             R"(INSERT INTO "outbox" ("change_id", "table_name", "row_id", "op", "hlc", )"
                             R"("payload_json", "target", "status", "created_at") )"
                             R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))")
                       : QStringLiteral(
                             R"(INSERT INTO "outbox" ("change_id", "table_name", "row_id", "op", "hlc", )"
                             R"("payload_json", "target", "created_at") )"
                             R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
        });
    // Positions start at 1, hence the increment before each use. The order must follow the column
    // list of the SQL text: created_at is parameter 9 with a status and parameter 8 without one.
    int index = 0;
    statement.bindText(++index, changeId);
    statement.bindText(++index, tableName);
    statement.bindText(++index, rowId);
    statement.bindText(++index, op);
    statement.bindText(++index, hlc);
    statement.bindUtf8(++index, payloadJson);
    statement.bindText(++index, target);
    if (status)
        statement.bindText(++index, *status);
    statement.bindInteger(++index, createdAt);
    connection.run(statement);
}
