#pragma once

// Checkpoints of a database in write-ahead-log mode, moved off the writer's commits. Left to
// itself, SQLite checkpoints inside the commit that takes the log past 1000 pages: that commit
// then waits for two syncs of the disk, tens of milliseconds on a till's storage, while the
// order or the sync change behind it queues. Here the writer's connection never checkpoints: a
// commit that leaves the log past `wakePages` only wakes a thread of our own, which copies the log
// into the database file from a second connection without taking the writer's lock (a passive
// checkpoint), so the writer goes on meanwhile. Only who checkpoints moves: every commit is in the
// log before it returns, so a crash at any moment leaves the file as consistent as before.
//
// A reader holding an old snapshot keeps a passive checkpoint from finishing, and the log grows.
// Once the reader has let go and the log is past `truncatePages` (or its file is that large from
// an earlier growth), the thread also restarts and truncates the log, waiting at most
// `truncateWait` for the last readers; while the log can't be copied whole it doesn't try (that
// would only hold the writer up), and after an attempt that found readers it tries again only
// once the log has grown by another `wakePages`.
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

struct WalCheckpointLimits
{
    int wakePages = 1000;
    int truncatePages = 10000;
    std::chrono::milliseconds truncateWait{20};
};

class WalCheckpointer
{
public:
    // What the thread has done so far.
    struct Counts
    {
        std::int64_t checkpoints = 0;     // passive checkpoints run
        std::int64_t truncations = 0;     // logs restarted and truncated
        std::int64_t truncationsBusy = 0; // truncating attempts that met a reader or writer
        int lastError = 0;                // SQLite's code of the last failed checkpoint, or 0
    };

    // Takes over the checkpoints of `writer`, a connection to a database file in write-ahead-log
    // mode, used on the calling thread only. Returns null, leaving SQLite's own checkpoints in
    // place, when the second connection can't be opened.
    static std::unique_ptr<WalCheckpointer> attach(sqlite3* writer, WalCheckpointLimits limits = {});
    // On the writer's thread: stops the thread (after a checkpoint it is running), closes the
    // second connection and gives the checkpoints back to the writer's connection, which then, as
    // the file's last connection, checkpoints and removes the log when it closes.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Waits until the thread has handled every wake-up of the commits so far; false when
    // `deadline` passed first. For tests and benchmarks that look at the log's file.
    bool waitUntilIdle(std::chrono::milliseconds deadline);
    [[nodiscard]] Counts counts() const;
    [[nodiscard]] const QString& walFilePath() const { return m_walFile; }

private:
    WalCheckpointer(sqlite3* writer, sqlite3* own, WalCheckpointLimits limits);
    static int onCommit(void* self, sqlite3* db, const char* name, int pages);
    void committed(int pages);
    void threadLoop();
    void checkpoint(int pagesAtWake);
    [[nodiscard]] bool logFileTooLarge() const;

    sqlite3* m_writer;
    sqlite3* m_own; // used on the thread only
    WalCheckpointLimits m_limits;
    QString m_walFile;
    std::int64_t m_pageBytes = 4096;
    // The log's length when the last truncating attempt met readers, or 0; on the thread only.
    int m_busyAtPages = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::uint64_t m_requested = 0; // wake-ups asked for by commits
    std::uint64_t m_handled = 0;   // wake-ups that the last finished run covered
    int m_pages = 0;               // the log's length at the last wake-up
    bool m_stopping = false;
    Counts m_counts;
    std::thread m_thread;
};
