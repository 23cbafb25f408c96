#pragma once

// The plainest way for a raw sqlite3 baseline to keep the application's durability. With
// synchronous NORMAL a commit in write-ahead-log mode is not synced; the log is synced when a
// checkpoint copies it into the database file. The application's writer hands that to a thread of
// its own every 1000 pages of log, so a power cut takes back at most the last step's commits. A
// baseline that never checkpoints (wal_autocheckpoint = 0) never syncs its log at all, which is
// less durable than the application, and its log grows for the whole run; one that checkpoints
// inside its commits (SQLite's default) makes every 1000th commit wait for two syncs. This one
// does what SQLite's documentation suggests for a writer that must not wait: a second connection
// on a thread runs a passive checkpoint each time the log has grown by another step.
//
//   RawLogCheckpoints checkpoints(db);   // after setRawPragmasAsTheAppDoes(db)
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

class RawLogCheckpoints
{
public:
    explicit RawLogCheckpoints(sqlite3* writer, int stepPages = 1000)
        : m_writer(writer)
        , m_stepPages(stepPages)
    {
        if (sqlite3_open_v2(sqlite3_db_filename(writer, "main"), &m_own, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(m_own, "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_master", nullptr,
                         nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("the checkpoint connection did not open");
        m_thread = std::thread([this] { serve(); });
        sqlite3_wal_hook(m_writer, &RawLogCheckpoints::onCommit, this);
    }
    ~RawLogCheckpoints()
    {
        sqlite3_wal_hook(m_writer, nullptr, nullptr);
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        sqlite3_close_v2(m_own);
    }
    RawLogCheckpoints(const RawLogCheckpoints&) = delete;
    RawLogCheckpoints& operator=(const RawLogCheckpoints&) = delete;

    [[nodiscard]] std::int64_t checkpoints() const
    {
        std::lock_guard lock(m_mutex);
        return m_checkpoints;
    }

private:
    static int onCommit(void* self, sqlite3*, const char*, int pages)
    {
        static_cast<RawLogCheckpoints*>(self)->committed(pages);
        return SQLITE_OK;
    }

    void committed(int pages)
    {
        {
            std::lock_guard lock(m_mutex);
            // A log shorter than the one last copied has restarted from its beginning.
            const int waiting = pages >= m_covered ? pages - m_covered : pages;
            if (waiting < m_stepPages || m_requested)
                return;
            m_requested = true;
        }
        m_wake.notify_one();
    }

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_requested; });
            if (m_stopping)
                return;
            lock.unlock();
            int logPages = 0;
            int copied = 0;
            sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
            lock.lock();
            m_covered = logPages;
            m_requested = false;
            ++m_checkpoints;
        }
    }

    sqlite3* m_writer;
    sqlite3* m_own = nullptr;
    const int m_stepPages;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_covered = 0;
    bool m_requested = false;
    bool m_stopping = false;
    std::int64_t m_checkpoints = 0;
    std::thread m_thread;
};
