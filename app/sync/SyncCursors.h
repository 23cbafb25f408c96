#pragma once

// The pull positions of a device, one `sync_cursors` row per peer ("HUB": the main register's
// feed, "CLOUD": the cloud's feed).
#include <QCoroTask>
#include <QString>

class AppDatabase;

// `last_pulled_seq` of the peer's row, 0 without one.
QCoro::Task<qint64> readSyncCursor(AppDatabase& database, QString peer);
// Inserts the peer's row or updates it: the new position and the time it was written.
QCoro::Task<void> writeSyncCursor(AppDatabase& database, QString peer, qint64 seq, qint64 nowMs);
// Inserts the peer's row unless one exists: a newly linked device starts where it is told.
QCoro::Task<void> seedSyncCursor(AppDatabase& database, QString peer, qint64 seq);
