#include "data/WalCheckpointer.h"

#include "data/LockWait.h"

#include <QFileInfo>

#include <algorithm>
#include <sqlite3.h>

namespace {

// SQLite's own threshold, given back to the writer's connection when the checkpointer goes.
constexpr int sqliteAutoCheckpointPages = 1000;
// How long the writer must have paused before a tail shorter than a step is copied.
constexpr std::chrono::milliseconds quietWait{10};
// Each page in the log carries a frame header; the log starts with a header of its own.
constexpr std::int64_t walFrameHeaderBytes = 24;
constexpr std::int64_t walHeaderBytes = 32;

// The first column of the first row of `sql`, or null when there is none or it fails.
QByteArray firstValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

} // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::attach(sqlite3* writer, WalCheckpointLimits limits)
{
    const char* path = sqlite3_db_filename(writer, "main");
    if (!path || !*path || firstValue(writer, "PRAGMA journal_mode").toLower() != "wal")
        return nullptr;
    sqlite3* own = nullptr;
    // No CREATE: the file is the writer's, open already.
    if (sqlite3_open_v2(path, &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    // A connection learns that the file is in write-ahead-log mode only when it first reads; a
    // checkpoint before that does nothing. Checkpoints sync as the writer's commits are synced.
    if (sqlite3_exec(own, "SELECT count(*) FROM sqlite_master; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(writer, own, limits));
}

WalCheckpointer::WalCheckpointer(sqlite3* writer, sqlite3* own, WalCheckpointLimits limits)
    : m_writer(writer)
    , m_own(own)
    , m_limits(limits)
    , m_walFile(QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(writer, "main"))))
{
    if (const qint64 pageBytes = firstValue(own, "PRAGMA page_size").toLongLong(); pageBytes > 0)
        m_pageBytes = pageBytes;
    m_thread = std::thread([this] { threadLoop(); });
    // Turning the automatic checkpoints off clears the hook, so the hook comes second.
    sqlite3_wal_autocheckpoint(m_writer, 0);
    sqlite3_wal_hook(m_writer, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_autocheckpoint(m_writer, sqliteAutoCheckpointPages);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close_v2(m_own);
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char* name, int pages)
{
    // Only the main file is ours; attached files are not checkpointed here.
    if (name && qstrcmp(name, "main") == 0)
        static_cast<WalCheckpointer*>(self)->committed(pages);
    return SQLITE_OK;
}

void WalCheckpointer::committed(int pages)
{
    // On the writer's thread, right after its commit: only a signal, never a wait.
    if (pages < m_limits.wakePages)
        return;
    {
        std::lock_guard lock(m_mutex);
        ++m_requested;
        m_pages = pages;
    }
    m_wake.notify_one();
}

void WalCheckpointer::threadLoop()
{
    // The log restarts from its beginning only when a checkpoint has copied all of it before the
    // writer's next transaction. Checkpointing again for every commit past `wakePages` synced the
    // disk twice for each few pages the writer added meanwhile. So a whole step of `wakePages` is
    // copied at once, and a shorter tail once the writer has paused, when the log can restart.
    int covered = 0; // the log's length at the last checkpoint
    const auto pagesWaiting = [this, &covered] {
        // A log shorter than the one last copied has restarted from its beginning.
        return m_pages >= covered ? m_pages - covered : m_pages;
    };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_requested != m_handled; });
        std::uint64_t handled = m_requested;
        // Pages written while a checkpoint ran are left for another, so the log can restart.
        for (bool written = true; written && !m_stopping;) {
            // Each commit past `wakePages` counts in m_requested; a sleep, unlike a wait on m_wake,
            // is not cut short by every one of them.
            while (!m_stopping && pagesWaiting() < m_limits.wakePages) {
                const std::uint64_t commits = m_requested;
                lock.unlock();
                std::this_thread::sleep_for(quietWait);
                lock.lock();
                if (m_requested == commits)
                    break;
            }
            if (m_stopping)
                break;
            handled = m_requested;
            const int pages = m_pages;
            lock.unlock();
            checkpoint(pages);
            lock.lock();
            covered = pages;
            written = m_requested != handled;
        }
        if (m_stopping)
            break;
        m_handled = handled;
        m_idle.notify_all();
    }
}

void WalCheckpointer::checkpoint(int pagesAtWake)
{
    int logPages = 0;
    int copiedPages = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
    {
        std::lock_guard lock(m_mutex);
        ++m_counts.checkpoints;
        // Busy: someone else checkpoints right now (a backup, say); the next commit wakes us again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            m_counts.lastError = rc;
    }
    if (rc != SQLITE_OK)
        return;
    // A reader still needs pages of the log: neither a restart nor a truncation could finish, and
    // trying would only keep the writer waiting for that reader.
    if (copiedPages < logPages)
        return;
    if (logPages < m_limits.truncatePages && !logFileTooLarge())
        return;
    // After an attempt that met readers, the next waits for another `wakePages` of log, unless
    // the log restarted meanwhile (the readers have gone).
    if (m_busyAtPages > 0 && logPages >= m_busyAtPages && logPages < m_busyAtPages + m_limits.wakePages)
        return;
    // Holds the writer's lock while it waits for readers: only briefly, and only now and then.
    waitForLocksInShortSteps(m_own, m_limits.truncateWait);
    const int truncated =
        sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages, &copiedPages);
    waitForLocksInShortSteps(m_own, std::chrono::milliseconds(0));
    std::lock_guard lock(m_mutex);
    if (truncated == SQLITE_OK) {
        ++m_counts.truncations;
        m_busyAtPages = 0;
    } else if (truncated == SQLITE_BUSY) {
        ++m_counts.truncationsBusy;
        m_busyAtPages = std::max(logPages, pagesAtWake);
    } else {
        m_counts.lastError = truncated;
    }
}

bool WalCheckpointer::logFileTooLarge() const
{
    const std::int64_t bound = walHeaderBytes + m_limits.truncatePages * (m_pageBytes + walFrameHeaderBytes);
    return QFileInfo(m_walFile).size() > bound;
}

bool WalCheckpointer::waitUntilIdle(std::chrono::milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_requested;
    return m_idle.wait_for(lock, deadline, [&] { return m_handled >= target || m_stopping; });
}

WalCheckpointer::Counts WalCheckpointer::counts() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}
