/*
 * Reads the outbox as pages of ready-made JSON and wraps a page into the answer to a pull. Rows
 * are written straight into one byte array, with the stored payload pasted in unparsed, so no JSON
 * tree is built. A page ends at a row limit or a byte limit, and its lastSeq is the `since` of the
 * next request. Statements are cached on the connection under keys private to this code.
 */
#include "sync/hub/OutboxFeed.h"

#include "core/errors/StateError.h"
#include "data/Connection.h"
#include "data/JsonText.h"
#include "data/SqlText.h"
#include "data/tables/OutboxTable.h"

#include <algorithm>

namespace {

const char feedScope = 0; // the address keys this file's statements

enum FeedStatement
{
    PageSince,
    HighestSeq
};

// The columns a page reads, in the order of its SELECT list.
enum FeedColumn
{
    seqColumn,
    changeIdColumn,
    tableColumn,
    rowIdColumn,
    opColumn,
    hlcColumn,
    payloadColumn,
};

using OutboxColumn = OutboxTable::Meta::Idx;

QString pageSql(const TableLayout& layout)
{
    // The seq column fills %1 in the list, the filter and the sort. Ascending order is what makes
    // the last row's seq a valid point to resume from.
    const QStringList& q = layout.quotedNames;
    return QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 WHERE %1 > ? ORDER BY %1 LIMIT ?")
        .arg(q[OutboxColumn::seq], q[OutboxColumn::changeId], q[OutboxColumn::tableName_],
             q[OutboxColumn::rowId], q[OutboxColumn::op], q[OutboxColumn::hlc], q[OutboxColumn::payloadJson],
             quoteIdentifier(layout.sqlName));
}

// The stored payload goes out as it is: the write path and the applier store it as one JSON object.
QByteArrayView storedPayload(const RowCursor& row)
{
    const QByteArrayView payload = row.bytes(payloadColumn);
    // Looks at the first and last byte only, which is cheap but no full parse. Throwing names the
    // row and keeps a cut-off payload from spoiling the whole array.
    if (payload.isEmpty() || payload.front() != '{' || payload.back() != '}')
        throw StateError(QStringLiteral("Bozuk outbox kaydı: ") + QString::number(row.integer(seqColumn)));
    return payload;
}

} // namespace

OutboxPage readOutboxSince(Connection& connection, qint64 since, int limit, qint64 maxBytes)
{
    OutboxPage page;
    page.lastSeq = since;
    page.changesJson.reserve(qsizetype(std::min<qint64>(qint64(limit) * 512, maxBytes)));
    page.changesJson.append('[');
    int rows = 0;
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement = connection.cachedStatement(StatementKey{&feedScope, &layout, 0, PageSince},
                                                      [&layout] { return pageSql(layout); });
    statement.bindInteger(1, since);
    // One row more than asked for shows whether anything follows: with a limit of 500, a 501st row
    // sets hasMore and is not written.
    statement.bindInteger(2, qint64(limit) + 1);
    bool full = false;
    connection.forEachRow(statement, [&](const RowCursor& row) {
        // The callback cannot end the loop, so the remaining rows are passed over.
        if (full)
            return;
        if (++rows > limit) {
            page.hasMore = true;
            full = true;
            return;
        }
        QByteArray& out = page.changesJson;
        // The change's size is its stored texts plus a little framing; measured before it is
        // copied, so that a page never grows past its bound for the change that ends it.
        const qint64 changeBytes = row.bytes(payloadColumn).size() + row.bytes(changeIdColumn).size() +
                                   row.bytes(tableColumn).size() + row.bytes(rowIdColumn).size() +
                                   row.bytes(hlcColumn).size() + 128;
        // The first change goes out whatever its size, or a device could never get past it. With
        // maxBytes 1000 and 700 written, a change of 300 still fits; one of 301 ends the page and
        // is taken off the count.
        if (rows > 1 && out.size() + changeBytes > maxBytes) {
            page.hasMore = true;
            full = true;
            --rows;
            return;
        }
        if (rows > 1)
            out.append(',');
        out.append("{\"changeId\":");
        appendJsonString(out, row.bytes(changeIdColumn));
        out.append(",\"table\":");
        appendJsonString(out, row.bytes(tableColumn));
        out.append(",\"rowId\":");
        appendJsonString(out, row.bytes(rowIdColumn));
        out.append(",\"op\":");
        appendJsonString(out, row.bytes(opColumn));
        out.append(",\"hlc\":");
        appendJsonString(out, row.bytes(hlcColumn));
        out.append(",\"data\":");
        out.append(storedPayload(row));
        // Moves only with a written change, so the next pull starts at the first one left out.
        page.lastSeq = row.integer(seqColumn);
        out.append(",\"seq\":");
        out.append(QByteArray::number(page.lastSeq));
        out.append('}');
    });
    page.changesJson.append(']');
    // A page ended by the row limit has counted the extra row, 501 for a limit of 500.
    page.count = std::min(rows, limit);
    return page;
}

QByteArray pullResponseJson(const OutboxPage& page, qint64 serverTime)
{
    QByteArray out;
    // The fixed text takes 48 bytes, the two numbers at most 20 each and the flag 5, so 93 in all
    // fit the spare 96.
    out.reserve(page.changesJson.size() + 96);
    out.append("{\"changes\":");
    out.append(page.changesJson);
    out.append(",\"lastSeq\":");
    out.append(QByteArray::number(page.lastSeq));
    out.append(",\"hasMore\":");
    out.append(page.hasMore ? "true" : "false");
    out.append(",\"serverTime\":");
    out.append(QByteArray::number(serverTime));
    out.append('}');
    return out;
}

qint64 highestOutboxSeq(Connection& connection)
{
    const TableLayout& layout = OutboxTable::Meta::layout();
    Statement& statement =
        connection.cachedStatement(StatementKey{&feedScope, &layout, 0, HighestSeq}, [&layout] {
            // MAX over an empty table is NULL; COALESCE turns it into 0.
            return QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                .arg(layout.quotedNames[OutboxColumn::seq], quoteIdentifier(layout.sqlName));
        });
    qint64 highest = 0;
    connection.forEachRow(statement, [&highest](const RowCursor& row) { highest = row.integer(0); });
    return highest;
}
