#pragma once

// Appending to `outbox`, the queue from which the sync services push changes. Used by the write
// path and by the change applier.
#include "data/tables/OutboxTable.h"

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
