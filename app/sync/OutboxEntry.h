#pragma once

// Appending to `outbox`, the queue from which the sync services push changes. Used by the write
// path and by the change applier.
#include "data/tables/OutboxTable.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

class Connection;

// The insert of one outbox row; without a status the column default "PENDING" applies.
[[nodiscard]] OutboxCompanion newOutboxEntry(const QString& changeId,
                                             qint64 createdAt,
                                             const QString& hlc,
                                             const QString& op,
                                             const QString& payloadJson,
                                             const QString& rowId,
                                             const QString& tableName,
                                             const QString& target,
                                             const std::optional<QString>& status = std::nullopt);

// Runs on the database worker, inside the caller's transaction.
void insertOutboxEntry(Connection& connection, const OutboxCompanion& entry);

// The same insert through one prepared statement, for the write path and the change applier:
// every value here is made by the sync code itself, so the required columns are known present
// and not null and the integrity check is not run again. `payloadJson` is UTF-8. Without a
// status the column default "PENDING" applies.
void insertOutboxRow(Connection& connection,
                     const QString& changeId,
                     qint64 createdAt,
                     const QString& hlc,
                     const QString& op,
                     QByteArrayView payloadJson,
                     const QString& rowId,
                     const QString& tableName,
                     const QString& target,
                     const QString* status = nullptr);
