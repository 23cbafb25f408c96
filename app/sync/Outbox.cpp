/*
 * Appends, looks up, counts and marks outbox rows through statements cached on the connection.
 * Each function forms a key from this file's scope, the table layout, a column mask and a
 * statement kind, passes a lambda that builds the SQL, then binds its values and runs the
 * statement. Table and column names come from the layout, and enum values are bound as their text
 * codes, so the writes and the pending count agree on the spelling.
 */
#include "sync/Outbox.h"

#include "data/Connection.h"
#include "data/SqlText.h"
#include "data/tables/OutboxTable.h"

#include <bit>

namespace {

const char outboxScope = 0; // the address keys this file's statements

// The three statements other than Append share the same layout and a zero mask, so this value
// alone keeps their cache keys apart.
enum OutboxStatement
{
    Append,
    HoldsChange,
    PendingCount,
    Mark
};

using OutboxIdx = OutboxTable::Meta::Idx;

constexpr quint64 outboxBit(int column) { return quint64(1) << column; }

// Every column the writer sets: all but the key and the attempt count.
constexpr quint64 appendedColumns =
    outboxBit(OutboxIdx::changeId) | outboxBit(OutboxIdx::tableName_) | outboxBit(OutboxIdx::rowId) |
    outboxBit(OutboxIdx::op) | outboxBit(OutboxIdx::hlc) | outboxBit(OutboxIdx::payloadJson) |
    outboxBit(OutboxIdx::target) | outboxBit(OutboxIdx::status) | outboxBit(OutboxIdx::createdAt);

// The parameter that takes `column` in a statement over the columns of `mask` in declared order.
constexpr int parameterOf(quint64 mask, int column)
{
    // Counts the mask's bits below the column and adds one, because SQL parameters start at 1.
    // With mask 0b10110 and column 4, two lower bits are set, giving parameter 3. The column must
    // itself be in the mask, or the result is another column's position.
    return std::popcount(mask & (outboxBit(column) - 1)) + 1;
}

} // namespace

void appendToOutbox(Connection& connection, const OutboxAppend& row)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    // The mask in the key, in the SQL and in the parameter lookup must be the same, or values
    // would land in the wrong columns.
    Statement& statement =
        connection.cachedStatement(StatementKey{&outboxScope, &layout, appendedColumns, Append},
                                   [&layout] { return insertSql(layout, appendedColumns); });
    const auto at = [](int column) { return parameterOf(appendedColumns, column); };
    statement.bindText(at(OutboxIdx::changeId), row.changeId);
    statement.bindText(at(OutboxIdx::tableName_), row.tableName);
    statement.bindText(at(OutboxIdx::rowId), row.rowId);
    statement.bindUtf8(at(OutboxIdx::op), enumEntry(row.op).code);
    statement.bindText(at(OutboxIdx::hlc), row.hlc);
    statement.bindUtf8(at(OutboxIdx::payloadJson), row.payloadJson);
    statement.bindUtf8(at(OutboxIdx::target), enumEntry(row.target).code);
    statement.bindUtf8(at(OutboxIdx::status), enumEntry(row.status).code);
    statement.bindInteger(at(OutboxIdx::createdAt), row.createdAt);
    connection.run(statement);
}

bool outboxHoldsChange(Connection& connection, const QString& changeId)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&outboxScope, &layout, 0, HoldsChange}, [&layout] {
            return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[OutboxIdx::changeId]);
        });
    statement.bindText(1, changeId);
    // Only the number of rows matters, so the callback is empty; LIMIT 1 makes it 0 or 1.
    return connection.forEachRow(statement, [](const RowCursor&) {}) > 0;
}

qint64 countPendingOutbox(Connection& connection, OutboxTarget target)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&outboxScope, &layout, 0, PendingCount}, [&layout] {
            return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[OutboxIdx::target],
                     layout.quotedNames[OutboxIdx::status]);
        });
    statement.bindUtf8(1, enumEntry(target).code);
    statement.bindUtf8(2, enumEntry(OutboxStatus::pending).code);
    qint64 count = 0;
    // COUNT(*) yields one row even when nothing matches, so this runs once and gives 0 for an
    // empty queue.
    connection.forEachRow(statement, [&count](const RowCursor& row) { count = row.integer(0); });
    return count;
}

void markOutboxRow(Connection& connection, qint64 seq, OutboxStatus status)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&outboxScope, &layout, 0, Mark}, [&layout] {
            const QString& attempts = layout.quotedNames[OutboxIdx::attempts];
            // %3 appears twice and takes the same name both times, so the database increments the
            // stored count itself without a prior read. The placeholders are then status first,
            // seq second.
            return QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1 WHERE %4 = ?")
                .arg(quoteIdentifier(layout.sqlName), layout.quotedNames[OutboxIdx::status], attempts,
                     layout.quotedNames[OutboxIdx::seq]);
        });
    statement.bindUtf8(1, enumEntry(status).code);
    statement.bindInteger(2, seq);
    connection.run(statement);
}
