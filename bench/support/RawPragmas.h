#pragma once

// The settings a raw sqlite3 baseline writes with, so that its commits do the same work as the
// application's: the write-ahead log, synchronous NORMAL, and no checkpoint inside a commit (the
// application's writer hands its checkpoints to a thread of its own, so none of its commits waits
// for the two syncs of the disk a checkpoint takes; a baseline that checkpointed in its commits
// would be timing the disk, not the work).
#include <sqlite3.h>

inline int setRawPragmasAsTheAppDoes(sqlite3* db)
{
    return sqlite3_exec(
        db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0", nullptr,
        nullptr, nullptr);
}
