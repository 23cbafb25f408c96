// A connection that meets a lock another connection of the file holds waits for it in short
// steps: it goes on once the lock is let go, and gives up with SQLITE_BUSY once its limit has
// passed (at once for no limit), as SQLite's own wait did.
#include "data/LockWait.h"

#include <QTemporaryDir>

#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

sqlite3* openLockTestFile(const QString& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    return db;
}

struct LockCase
{
    const char* name;
    std::chrono::milliseconds limit;
    std::optional<std::chrono::milliseconds> releaseAfter; // none: held until the waiter gave up
    int expected;
};

void runLockCase(const LockCase& lockCase)
{
    SCOPED_TRACE(lockCase.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lock.sqlite"));
    sqlite3* holder = openLockTestFile(path);
    sqlite3* waiter = openLockTestFile(path);
    waitForLocksInShortSteps(waiter, lockCase.limit);
    ASSERT_EQ(
        sqlite3_exec(holder, "BEGIN IMMEDIATE; INSERT INTO t (id) VALUES (1)", nullptr, nullptr, nullptr),
        SQLITE_OK);

    std::promise<void> waiting;
    std::future<void> started = waiting.get_future();
    int rc = -1;
    std::chrono::steady_clock::duration waited{};
    std::thread writer([&] {
        waiting.set_value();
        const auto start = std::chrono::steady_clock::now();
        rc = sqlite3_exec(waiter, "INSERT INTO t (id) VALUES (2)", nullptr, nullptr, nullptr);
        waited = std::chrono::steady_clock::now() - start;
    });
    started.wait();
    if (lockCase.releaseAfter) {
        std::this_thread::sleep_for(*lockCase.releaseAfter);
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    writer.join();
    if (!lockCase.releaseAfter) {
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    EXPECT_EQ(rc, lockCase.expected) << sqlite3_errmsg(waiter);
    if (lockCase.expected == SQLITE_BUSY) {
        EXPECT_GE(waited, lockCase.limit); // it did wait out its limit before giving up
    }
    sqlite3* reader = openLockTestFile(path);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM t", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), lockCase.expected == SQLITE_OK ? 2 : 1);
    sqlite3_finalize(count);
    for (sqlite3* db : {reader, waiter, holder})
        sqlite3_close(db);
}

} // namespace

TEST(LockWaitTest, WaitsForTheHolderUntilItsLimit)
{
    const LockCase cases[] = {
        {"released while waiting", 5000ms, 30ms, SQLITE_OK},
        {"held past the limit", 60ms, std::nullopt, SQLITE_BUSY},
        {"no limit", 0ms, std::nullopt, SQLITE_BUSY},
    };
    for (const LockCase& lockCase : cases)
        runLockCase(lockCase);
}
