#pragma once

#include <QString>

#include <optional>

struct sqlite3;

// SQLite reports a full disk as "database or disk is full", and as a plain "disk I/O error"
// when the space ran out while it grew its shared-memory or log file. Either way the user must
// be told that the disk is full, and of which file. For a failure `rc` on `db`: that message,
// or none when the disk is not full.
[[nodiscard]] std::optional<QString> diskFullMessage(sqlite3* db, int rc);
