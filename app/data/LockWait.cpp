#include "data/LockWait.h"

#include <algorithm>
#include <cstdint>
#include <sqlite3.h>
#include <thread>

namespace {

using LockWaitClock = std::chrono::steady_clock;

constexpr std::chrono::microseconds firstLockStep{50};
constexpr std::chrono::microseconds longestLockStep{1000};

// When the wait for the lock in hand began. A connection is used on one thread at a time and a
// statement waits for one lock at a time, so one start per thread is enough.
thread_local LockWaitClock::time_point lockWaitStart;

// SQLite's busy handler: `attempt` counts the earlier tries for the same lock. The limit in
// milliseconds travels as the context pointer, so nothing has to outlive the connection.
int waitForLockInShortSteps(void* limitMs, int attempt)
{
    const LockWaitClock::time_point now = LockWaitClock::now();
    if (attempt == 0)
        lockWaitStart = now;
    const auto limit = std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(limitMs));
    const auto waited = now - lockWaitStart;
    if (waited >= limit)
        return 0;
    const std::chrono::nanoseconds grown = firstLockStep * (std::int64_t(1) << std::min(attempt, 5));
    std::this_thread::sleep_for(std::min(
        {grown, std::chrono::nanoseconds(longestLockStep), std::chrono::nanoseconds(limit - waited)}));
    return 1;
}

} // namespace

void waitForLocksInShortSteps(sqlite3* db, std::chrono::milliseconds limit)
{
    if (limit.count() <= 0) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        return;
    }
    sqlite3_busy_handler(db, &waitForLockInShortSteps,
                         reinterpret_cast<void*>(static_cast<std::intptr_t>(limit.count())));
}
