/*
 * Adds up an approximate size for each change and turns those over the limit into refusals,
 * leaving the others in the list.
 */
#include "sync/hub/ChangeSizeLimit.h"

qint64 changeSizeBytes(const ChangeRecord& change)
{
    qint64 bytes = change.changeId.size() + change.table.size() + change.rowId.size() + change.op.size() +
                   change.hlc.size();
    for (const auto& [name, value] : change.data) {
        bytes += name.size() + 4;
        switch (value.kind()) {
        case SqlValue::Kind::Text:
            bytes += value.text().size();
            break;
        case SqlValue::Kind::Blob:
            // Multiplied before dividing, so 300 bytes count as 400 and the integer division drops
            // only a fraction.
            bytes += value.blob().size() * 4 / 3; // as Base64
            break;
        default:
            bytes += 24;
            break;
        }
    }
    return bytes;
}

QList<RejectedChange> takeOversizedChanges(QList<ChangeRecord>& changes, qint64 maxBytes)
{
    QList<RejectedChange> refused;
    changes.removeIf([&](const ChangeRecord& change) {
        // A change of exactly `maxBytes` stays.
        if (changeSizeBytes(change) <= maxBytes)
            return false;
        // The id is read here, before `removeIf` discards the change.
        refused.append(RejectedChange::of(change.changeId, RejectReason::tooLarge));
        return true;
    });
    return refused;
}
