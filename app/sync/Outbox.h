#pragma once

// The outbox, the queue from which the sync services push changes: one writer for the write path
// and the change applier alike, its statement built from the `outbox` table's declaration. Runs
// on the database worker, inside the caller's transaction.
#include "data/DataFwd.h"
#include "sync/ChangeOp.h"
#include "sync/OutboxStatus.h"
#include "sync/OutboxTarget.h"

#include <QByteArrayView>
#include <QString>

// One row to append; `seq` and `attempts` come from the table's defaults.
struct OutboxAppend
{
    const QString& changeId;
    const QString& tableName;
    const QString& rowId;
    ChangeOp op;
    const QString& hlc;
    QByteArrayView payloadJson; // UTF-8
    OutboxTarget target;
    OutboxStatus status = OutboxStatus::pending;
    qint64 createdAt = 0;
};

void appendToOutbox(Connection& connection, const OutboxAppend& row);

// Whether an outbox row carries that change id (a change applied before).
[[nodiscard]] bool outboxHoldsChange(Connection& connection, const QString& changeId);

// The pending rows addressed to `target`.
[[nodiscard]] qint64 countPendingOutbox(Connection& connection, OutboxTarget target);

// Sets the status of the row `seq` once its receiver has answered, counting one more attempt.
void markOutboxRow(Connection& connection, qint64 seq, OutboxStatus status);
