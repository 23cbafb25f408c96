#include "sync/Outbox.h"

#include "data/Connection.h"
#include "data/SqlText.h"
#include "data/tables/OutboxTable.h"

#include <bit>

namespace {

const char statementScope = 0; // the address keys this file's statements

enum StatementKind
{
    Append,
    HoldsChange,
    PendingCount,
    Mark
};

using Column = OutboxTable::Meta::Idx;

constexpr quint64 bitOf(int column) { return quint64(1) << column; }

// Every column the writer sets: all but the key and the attempt count.
constexpr quint64 appendedColumns = bitOf(Column::changeId) | bitOf(Column::tableName_) |
                                    bitOf(Column::rowId) | bitOf(Column::op) | bitOf(Column::hlc) |
                                    bitOf(Column::payloadJson) | bitOf(Column::target) |
                                    bitOf(Column::status) | bitOf(Column::createdAt);

// The parameter that takes `column` in a statement over the columns of `mask` in declared order.
constexpr int parameterOf(quint64 mask, int column) { return std::popcount(mask & (bitOf(column) - 1)) + 1; }

} // namespace

void appendToOutbox(Connection& connection, const OutboxAppend& row)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, appendedColumns, Append},
                                   [&layout] { return insertSql(layout, appendedColumns); });
    const auto at = [](int column) { return parameterOf(appendedColumns, column); };
    statement.bindText(at(Column::changeId), row.changeId);
    statement.bindText(at(Column::tableName_), row.tableName);
    statement.bindText(at(Column::rowId), row.rowId);
    statement.bindUtf8(at(Column::op), enumEntry(row.op).code);
    statement.bindText(at(Column::hlc), row.hlc);
    statement.bindUtf8(at(Column::payloadJson), row.payloadJson);
    statement.bindUtf8(at(Column::target), enumEntry(row.target).code);
    statement.bindUtf8(at(Column::status), enumEntry(row.status).code);
    statement.bindInteger(at(Column::createdAt), row.createdAt);
    connection.run(statement);
}

bool outboxHoldsChange(Connection& connection, const QString& changeId)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, 0, HoldsChange}, [&layout] {
            return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[Column::changeId]);
        });
    statement.bindText(1, changeId);
    return connection.forEachRow(statement, [](const RowCursor&) {}) > 0;
}

qint64 countPendingOutbox(Connection& connection, OutboxTarget target)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, 0, PendingCount}, [&layout] {
            return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[Column::target],
                     layout.quotedNames[Column::status]);
        });
    statement.bindUtf8(1, enumEntry(target).code);
    statement.bindUtf8(2, enumEntry(OutboxStatus::pending).code);
    qint64 count = 0;
    connection.forEachRow(statement, [&count](const RowCursor& row) { count = row.integer(0); });
    return count;
}

void markOutboxRow(Connection& connection, qint64 seq, OutboxStatus status)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&statementScope, &layout, 0, Mark}, [&layout] {
            const QString& attempts = layout.quotedNames[Column::attempts];
            return QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1 WHERE %4 = ?")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[Column::status], attempts,
                     layout.quotedNames[Column::seq]);
        });
    statement.bindUtf8(1, enumEntry(status).code);
    statement.bindInteger(2, seq);
    connection.run(statement);
}
