#include "sync/OutboxChange.h"

#include "core/json/JsonDocumentReader.h"

#include <QJsonObject>

ChangeRecord changeFromOutboxRow(const OutboxEntry& row, bool withSeq)
{
    // Read through the exchange format's own reader, so a payload takes exactly the checks a
    // received change takes.
    const QJsonObject record{
        {QStringLiteral("changeId"), row.changeId},
        {QStringLiteral("table"), row.tableName_},
        {QStringLiteral("rowId"), row.rowId},
        {QStringLiteral("op"), row.op},
        {QStringLiteral("hlc"), row.hlc},
        {QStringLiteral("data"), readJsonObject(row.payloadJson.toUtf8())},
    };
    ChangeRecord change = ChangeRecord::fromJson(record, QStringLiteral("outbox[%1]").arg(row.seq));
    if (withSeq)
        change.seq = row.seq;
    return change;
}
