#pragma once

#include "core/time/Clock.h"
#include "core/time/HlcTimestamp.h"

#include <memory>

// The clock of one device: the last value it issued or received. Persisting it is the write
// context's job; this class only advances it.
class HlcClock
{
public:
    HlcClock(HlcTimestamp last, std::shared_ptr<const Clock> clock)
        : m_last(std::move(last))
        , m_clock(std::move(clock))
    {
    }

    [[nodiscard]] const HlcTimestamp& last() const { return m_last; }

    // Ticks for a local event and returns the new value.
    HlcTimestamp send()
    {
        m_last = HlcTimestamp::tick(m_last, m_clock->nowMs());
        return m_last;
    }

    // Merges a remote value; on ClockDriftException the clock stays where it was.
    HlcTimestamp receive(const HlcTimestamp& remote)
    {
        m_last = HlcTimestamp::merge(m_last, remote, m_clock->nowMs());
        return m_last;
    }

    // Puts the clock back to a value it held before, when the transaction that advanced it did
    // not commit.
    void restore(HlcTimestamp value) { m_last = std::move(value); }

private:
    HlcTimestamp m_last;
    std::shared_ptr<const Clock> m_clock;
};
