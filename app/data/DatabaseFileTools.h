#pragma once

#include <QString>

// Work on a database file that no Database of this process has open: the backups and the file
// a restore replaces. Each opens its own short-lived connection.

// True only when SQLite opens the file read-only and `pragma integrity_check` answers "ok"; a
// missing, damaged or foreign file gives false, never an exception.
[[nodiscard]] bool databaseFilePassesIntegrityCheck(const QString& filePath);

// Writes every commit still held in the file's "-wal" into the file itself and empties the
// "-wal", so a plain copy of the file holds all that was committed (also after a crash, when the
// "-wal" was never checkpointed). Throws DbError when the file can't be opened or checkpointed.
void checkpointDatabaseFile(const QString& filePath);
