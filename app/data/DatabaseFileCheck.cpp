/*
 * Refuses a database path that SQLite could not open for writing, before anything touches it. The
 * database file is examined first, then its "-wal" and "-shm" companions, and last the folder that
 * holds them. The first problem found throws a DbError, so a normal return means that no check
 * failed. Nothing is created or changed here.
 */
#include "data/DatabaseFileCheck.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(int code, const QString& path, const QString& problem)
{
    // Both texts go in through one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    throw DbError(code, code,
                  QStringLiteral("The database file %1 %2; it was left untouched.")
                      .arg(QDir::toNativeSeparators(path), problem));
}

// `path` must be `databasePath` plus a suffix, possibly empty: the suffix is cut off by length
// alone.
void checkExisting(const QString& databasePath, const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(encoded.constData(), &info) != 0) {
        // A missing file passes, since a new database has none of the three yet; other stat()
        // errors refuse.
        if (errno == ENOENT)
            return;
        refuse(SQLITE_CANTOPEN, databasePath,
               QStringLiteral("can't be examined (%1: %2)")
                   .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The database itself, or its companion ("-wal", "-shm") named in the message.
    const QString suffix = path.mid(databasePath.size());
    const auto describe = [&suffix](const QString& itself, const QString& companion) {
        return suffix.isEmpty() ? itself : companion.arg(suffix);
    };
    if (!S_ISREG(info.st_mode))
        refuse(SQLITE_CANTOPEN, databasePath,
               describe(QStringLiteral("is not a regular file"),
                        QStringLiteral("has a %1 file that is not a regular file")));
    // The owner's write bit counts even where the process could write anyway (as root): a file
    // made read-only was made so on purpose.
    const QString mode = QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Mode 0444 has no 0200 bit, so it is refused and shown as "0444".
    if ((info.st_mode & S_IWUSR) == 0)
        refuse(SQLITE_READONLY, databasePath,
               describe(QStringLiteral("is read-only (mode %1)").arg(mode),
                        QStringLiteral("has a read-only %1 file (mode ") + mode + QLatin1Char(')')));
    // Catches what the owner's bit can't show, such as another user's file or a read-only mount.
    if (::access(encoded.constData(), W_OK) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        refuse(SQLITE_READONLY, databasePath,
               describe(QStringLiteral("can't be written by this user (%1)").arg(reason),
                        QStringLiteral("has a %1 file that this user can't write (") + reason +
                            QLatin1Char(')')));
    }
}

} // namespace

void checkDatabaseFileWritable(const QString& filePath)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        checkExisting(filePath, filePath + suffix);
    // Checked even when all three files exist, because SQLite may need to create the companions
    // again.
    const QString folder = QFileInfo(filePath).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        refuse(SQLITE_READONLY, filePath,
               QStringLiteral("is in the folder %1, where its -wal and -shm files can't be made (%2)")
                   .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
}
