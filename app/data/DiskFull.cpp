#include "data/DiskFull.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <sqlite3.h>

namespace {

// Below this much free space a failed write is taken for a full disk even when SQLite lost the
// system's error code: no page of ours fits any more.
constexpr qint64 nearlyFullBytes = 64 * 1024;

} // namespace

std::optional<QString> diskFullMessage(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    if (!db || (primary != SQLITE_FULL && primary != SQLITE_IOERR))
        return std::nullopt;
    const char* name = sqlite3_db_filename(db, "main");
    const QString file = name ? QString::fromUtf8(name) : QString();
    const int error = sqlite3_system_errno(db);
    bool full = primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT;
    if (!full && !file.isEmpty()) {
        const QStorageInfo storage(QFileInfo(file).absolutePath());
        full = storage.isValid() && storage.bytesAvailable() < nearlyFullBytes;
    }
    if (!full)
        return std::nullopt;
    return QStringLiteral("The disk is full: the database file %1 can't be written (%2)")
        .arg(QDir::toNativeSeparators(file), QString::fromUtf8(sqlite3_errstr(rc)));
}
