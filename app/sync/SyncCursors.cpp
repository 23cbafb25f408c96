/*
 * Reads, overwrites and seeds the pull position of a peer through the database's typed statements.
 */
#include "sync/SyncCursors.h"

#include "data/AppDatabase.h"
#include "data/tables/SyncCursorsTable.h"

QCoro::Task<qint64> readSyncCursor(AppDatabase& database, QString peer)
{
    SqlParams params{SqlValue(peer)}; // named: braced lists inside co_await trip g++ 12
    auto reading = database.selectOne(database.syncCursors(), QStringLiteral("WHERE peer = ?"), params);
    const std::optional<SyncCursor> row = co_await std::move(reading);
    co_return row ? row->lastPulledSeq : 0;
}

QCoro::Task<void> writeSyncCursor(AppDatabase& database, QString peer, qint64 seq, qint64 nowMs)
{
    SyncCursorsCompanion cursor;
    cursor.peer = peer;
    // The position is stored as given, without comparing it to the old one, so a lower `seq` moves
    // the peer back.
    cursor.lastPulledSeq = seq;
    cursor.lastPushAt = nowMs;
    co_await database.insertOrUpdate(database.syncCursors(), cursor);
}

QCoro::Task<void> seedSyncCursor(AppDatabase& database, QString peer, qint64 seq)
{
    // With a row at 900, seeding 500 leaves 900. The push time is left unset.
    SyncCursorsCompanion cursor;
    cursor.peer = peer;
    cursor.lastPulledSeq = seq;
    co_await database.insert(database.syncCursors(), cursor, InsertMode::OrIgnore);
}
