/*
 * Holds one atomic millisecond count that stands still between calls, so another thread can read
 * it while a test sets or advances it.
 */
#pragma once

// A clock the test moves by hand.
#include "core/time/Clock.h"

#include <atomic>
#include <memory>

class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 nowMs = 1'700'000'000'000)
        : m_nowMs(nowMs)
    {
    }

    [[nodiscard]] qint64 nowMs() const override { return m_nowMs.load(); }
    void set(qint64 nowMs) { m_nowMs.store(nowMs); }
    void advance(qint64 ms) { m_nowMs.fetch_add(ms); }

private:
    std::atomic<qint64> m_nowMs;
};
