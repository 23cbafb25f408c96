#pragma once

#include <QString>

// Refuses, before SQLite opens it, a database file that the program could read but not write:
// the file or its "-wal" or "-shm" companion read-only or owned by someone else, something other
// than a file in its place, or a folder where the companions can't be made. SQLite would open
// such a file read-only without a word, every write would fail later, and its companions would
// be left behind read-only. Throws DbError (SQLITE_READONLY or SQLITE_CANTOPEN) whose message
// names the file and says what is wrong. A missing or empty file passes: it gets a new schema.
void checkDatabaseFileWritable(const QString& filePath);
