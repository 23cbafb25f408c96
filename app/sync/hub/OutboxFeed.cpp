#include "sync/hub/OutboxFeed.h"

#include "core/errors/StateError.h"
#include "data/Connection.h"
#include "data/JsonText.h"

namespace {

const char statementScope = 0; // the address keys this file's statements

enum Column
{
    seqColumn,
    changeIdColumn,
    tableColumn,
    rowIdColumn,
    opColumn,
    hlcColumn,
    payloadColumn,
};

// The stored payload goes out as it is: the write path and the applier store it as one JSON object.
QByteArrayView storedPayload(const RowCursor& row)
{
    const QByteArrayView payload = row.bytes(payloadColumn);
    if (payload.isEmpty() || payload.front() != '{' || payload.back() != '}')
        throw StateError(QStringLiteral("Bozuk outbox kaydı: ") + QString::number(row.integer(seqColumn)));
    return payload;
}

} // namespace

OutboxPage readOutboxSince(Connection& connection, qint64 since, int limit)
{
    OutboxPage page;
    page.lastSeq = since;
    page.changesJson.reserve(limit * 512);
    page.changesJson.append('[');
    int rows = 0;
    connection.runKeyed(
        detail::StatementKey{&statementScope, nullptr, 0, 0},
        [] {
            return QStringLiteral(R"(SELECT "seq", "change_id", "table_name", "row_id", "op", "hlc", )"
                                  R"("payload_json" FROM "outbox" WHERE "seq" > ? ORDER BY "seq" LIMIT ?)");
        },
        [&](detail::ParameterBinder& binder) {
            binder.bindInteger(1, since);
            binder.bindInteger(2, qint64(limit) + 1);
        },
        [&](const RowCursor& row) {
            if (++rows > limit) {
                page.hasMore = true;
                return;
            }
            QByteArray& out = page.changesJson;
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
            page.lastSeq = row.integer(seqColumn);
            out.append(",\"seq\":");
            out.append(QByteArray::number(page.lastSeq));
            out.append('}');
        });
    page.changesJson.append(']');
    page.count = std::min(rows, limit);
    return page;
}

QByteArray pullResponseJson(const OutboxPage& page, qint64 serverTime)
{
    QByteArray out;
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
    return connection.queryValue(QStringLiteral("SELECT COALESCE(MAX(seq), 0) AS s FROM outbox")).toInteger();
}
