#pragma once

// How a connection waits for a lock that another connection of the same file holds: the
// checkpoint thread restarting the write-ahead log, a backup, a second program. SQLite's own wait
// (sqlite3_busy_timeout) sleeps 1, 2, 5, 10 ... up to 100 ms between tries, so a commit held up
// for a few milliseconds goes on up to tens of milliseconds after the lock was let go. Here the
// tries come in short steps that grow from 50 µs to 1 ms: the statement goes on within about a
// millisecond of the release, and gives up with SQLITE_BUSY once `limit` has passed, as before.
#include <chrono>

struct sqlite3;

void waitForLocksInShortSteps(sqlite3* db, std::chrono::milliseconds limit);
