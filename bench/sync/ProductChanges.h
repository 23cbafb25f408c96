/*
 * Builds batches of product changes in memory, without touching a database, as input for the push
 * benchmark; ids are new on every call, so no two batches contain the same change.
 */
#pragma once

// Whole product rows of `branch` as a device pushes them: new ids, stamped by `device` a second
// ago, counter n for the n-th change (so at most 65 536 of them).
#include "core/time/HlcTimestamp.h"
#include "core/time/SystemClock.h"
#include "core/time/UuidV7Generator.h"
#include "sync/ChangeRecord.h"

#include <QList>

inline QList<ChangeRecord> productChanges(int count, const QString& device, const QString& branch)
{
    // Read once, so the whole batch shares one time and only the counter tells its timestamps
    // apart.
    const qint64 now = SystemClock().nowMs();
    QList<ChangeRecord> changes;
    changes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString id = newId();
        const QString hlc = HlcTimestamp(now - 1000, i, device).toString();
        // A default SqlValue stands for SQL NULL. Prices run from 100 upwards, so a batch of 200
        // ends at 299.
        ValueMap data{{QStringLiteral("id"), id},
                      {QStringLiteral("branch_id"), branch},
                      {QStringLiteral("created_at"), now},
                      {QStringLiteral("updated_at"), now},
                      {QStringLiteral("hlc"), hlc},
                      {QStringLiteral("origin_device_id"), device},
                      {QStringLiteral("deleted_at"), SqlValue()},
                      {QStringLiteral("category_id"), QStringLiteral("cat-1")},
                      {QStringLiteral("name"), QStringLiteral("Ürün %1").arg(i)},
                      {QStringLiteral("barcode"), SqlValue()},
                      {QStringLiteral("image_path"), SqlValue()},
                      {QStringLiteral("base_price"), 100 + i},
                      {QStringLiteral("kdv_rate_bp"), 1000},
                      {QStringLiteral("is_active"), true},
                      {QStringLiteral("sort_order"), 0}};
        // Row id and timestamp repeat those inside the data and must stay equal to them; the
        // change id is separate from the row id.
        changes.append(ChangeRecord{newId(), QStringLiteral("products"), id, QStringLiteral("UPSERT"), hlc,
                                    data, std::nullopt});
    }
    return changes;
}
