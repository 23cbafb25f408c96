/*
 * Merges a page of cloud changes into the local tables, where the newer clock wins row by row.
 * Each change passes the same steps in order: skip it if unknown or seen, take in its clock, check
 * its row id, compare it with the stored row, then write the row and its outbox entry. Nothing is
 * committed here; the transaction belongs to the caller.
 */
#include "sync/cloud/CloudChangeApplier.h"

#include "core/errors/FormatError.h"
#include "core/time/ClockDriftException.h"
#include "core/time/HlcTimestamp.h"
#include "data/Connection.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/SyncWriteContext.h"

namespace {

const QString hlcColumn = QStringLiteral("hlc");

// The row's values in the table's column order, as the write path makes payloads.
ValueMap inColumnOrder(const TableDefinition& table, const ValueMap& data)
{
    // Columns missing from the data are left out rather than filled with null, and names the table
    // lacks are dropped.
    ValueMap ordered;
    for (const ColumnDefinition& column : table.columns()) {
        if (const SqlValue* value = data.find(column.name))
            ordered.append(column.name, *value);
    }
    return ordered;
}

} // namespace

CloudApplyResult applyCloudChanges(RemoteChangeApplier& applier,
                                   SyncWriteContext& context,
                                   Connection& connection,
                                   const QList<ChangeRecord>& changes)
{
    CloudApplyResult result;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const ChangeRecord& change = changes[i];
        const TableDefinition* table = applier.findSyncedTable(change.table);
        if (!table || applier.changeIdSeen(connection, change.changeId))
            continue;
        const HlcTimestamp incoming = HlcTimestamp::parse(change.hlc);
        try {
            (void)context.receiveRemoteHlc(connection, incoming);
        } catch (const ClockDriftException& drift) {
            // Returned rather than rethrown, so the caller can keep what was written: driftAt 3
            // means changes 0 to 2 are dealt with.
            result.driftAt = i;
            result.aheadMs = drift.aheadMs();
            return result;
        }
        // The row is stored under the id its data carries; it must be the change's row id.
        const SqlValue* dataId = change.data.find(QStringLiteral("id"));
        // The comparison below looks up the change's row id while the write uses the data's id; if
        // they differed, one row would be compared and another overwritten.
        if (!dataId || dataId->kind() != SqlValue::Kind::Text || dataId->text() != change.rowId)
            throw FormatError(QStringLiteral("Satır kimliği uyuşmuyor"),
                              change.table + QLatin1Char('/') + change.rowId);
        const std::optional<ValueMap> local = applier.selectRowById(connection, *table, change.rowId);
        if (local) {
            const SqlValue localHlc = local->value(hlcColumn);
            // An equal clock keeps the stored row; a stored row without a clock gives way.
            if (!localHlc.isNull() && incoming.compareTo(HlcTimestamp::parse(localHlc.toText())) <= 0)
                continue;
        }
        const ValueMap row = inColumnOrder(*table, change.data);
        // Gets the unfiltered data, because `row` has already lost any undeclared column and could
        // not be refused for it.
        applier.writeRawRow(connection, *table, change.data); // refuses an undeclared column
        applier.forwardToCloud(connection, change.changeId, row, change.hlc, change.op, change.rowId,
                               change.table, QStringLiteral("SENT"));
        ++result.written;
    }
    return result;
}
