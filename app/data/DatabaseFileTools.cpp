/*
 * Checks or checkpoints a database file through a connection that lives for one call. Both entry
 * points get it from openFile, and SQLite failures there become DbError through fail. The
 * integrity check turns that exception into false, while the checkpoint lets it reach the caller.
 */
#include "data/DatabaseFileTools.h"

#include "data/DbError.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sqlite3.h>

namespace {

struct ConnectionCloser
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

[[noreturn]] void fail(sqlite3* db, int rc, const QString& filePath, const QString& step)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte of an extended code is its primary code: 1544 & 0xff = 8, SQLITE_READONLY.
    throw DbError(rc & 0xff, rc, QStringLiteral("%1 (%2): %3").arg(step, filePath, detail));
}

OwnedConnection openFile(const QString& filePath, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails; owning it before the check lets
    // fail read its message and still gets it closed.
    OwnedConnection db(raw);
    if (rc != SQLITE_OK)
        fail(db.get(), rc, filePath, QStringLiteral("Cannot open the database file"));
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

} // namespace

bool databaseFilePassesIntegrityCheck(const QString& filePath)
{
    if (!QFileInfo(filePath).isFile())
        return false;
    try {
        OwnedConnection db = openFile(filePath, SQLITE_OPEN_READONLY);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
            return false;
        bool ok = false;
        // "ok" is the whole answer of a sound file; anything else lists what is wrong.
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            ok = text && qstrcmp(text, "ok") == 0 && sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        return ok;
    } catch (const DbError&) {
        return false;
    }
}

void checkpointDatabaseFile(const QString& filePath)
{
    // Without the create flag a missing file is an error, not a new empty database.
    OwnedConnection db = openFile(filePath, SQLITE_OPEN_READWRITE);
    // A connection learns that the file is in WAL mode (and recovers its "-wal") only when it
    // first reads; a checkpoint before that does nothing.
    const int read = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK)
        fail(db.get(), read, filePath, QStringLiteral("Cannot read the database file"));
    int logFrames = 0;
    int checkpointed = 0;
    // TRUNCATE waits for other readers and writers up to the busy timeout, then gives SQLITE_BUSY;
    // a file not in WAL mode gives SQLITE_OK.
    const int rc =
        sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
    if (rc != SQLITE_OK)
        fail(db.get(), rc, filePath, QStringLiteral("Cannot checkpoint the database file"));
}
