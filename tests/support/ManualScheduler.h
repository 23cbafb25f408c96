/*
 * Keeps each timer as an entry shared between the scheduler's list and the handle given to the
 * caller. Scheduling only records a due time taken from the shared clock; advance() then picks the
 * earliest due entry, moves the clock and runs the callback on the calling thread, until none is
 * due. Destroying a handle only marks its entry inactive, and a later advance() drops it from the
 * list.
 */
#pragma once

// Timers on a ManualClock: nothing fires until the test moves time with advance(), which fires
// every timer that falls due on the way, in time order, with the clock set to its due time.
#include "core/time/Scheduler.h"
#include "support/ManualClock.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

class ManualScheduler : public Scheduler
{
public:
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock)
        : m_clock(std::move(clock))
    {
    }

    [[nodiscard]] std::unique_ptr<ScheduledTimer> schedule(qint64 delayMs,
                                                           bool repeat,
                                                           std::function<void()> callback) override
    {
        auto entry = std::make_shared<Entry>();
        entry->dueMs = m_clock->nowMs() + std::max<qint64>(delayMs, 0);
        // Period 0 marks a one-shot, so a repeating timer gets at least 1 ms: a repeat with delay
        // 0 is due at once, then every 1 ms.
        entry->periodMs = repeat ? std::max<qint64>(delayMs, 1) : 0;
        entry->callback = std::move(callback);
        entry->order = m_nextOrder++;
        m_entries.append(entry);
        return std::make_unique<Handle>(entry);
    }

    // Moves the clock forward by `ms`, firing what falls due.
    void advance(qint64 ms)
    {
        const qint64 end = m_clock->nowMs() + ms;
        // Searched afresh each turn, because a callback may arm or drop timers; one it arms within
        // the span still fires in this call.
        while (const std::shared_ptr<Entry> next = nextDue(end)) {
            m_clock->set(std::max(m_clock->nowMs(), next->dueMs));
            // Rearmed before the callback runs, so a callback that destroys its own handle stays
            // disarmed. With period 100 from time 0, advance(250) fires at 100 and 200 and leaves
            // 300 as the next due time.
            if (next->periodMs > 0)
                next->dueMs += next->periodMs;
            else
                next->active = false;
            std::function<void()> callback = next->callback;
            callback();
        }
        // A callback may itself have moved the clock past the end, and time must not run back.
        m_clock->set(std::max(m_clock->nowMs(), end));
        prune();
    }

    // The delays of the armed one-shot timers from now, soonest first.
    [[nodiscard]] QList<qint64> pendingOneShots() const
    {
        QList<qint64> delays;
        for (const auto& entry : m_entries) {
            if (entry->active && entry->periodMs == 0)
                delays.append(entry->dueMs - m_clock->nowMs());
        }
        std::sort(delays.begin(), delays.end());
        return delays;
    }
    // The periods of the armed repeating timers.
    [[nodiscard]] QList<qint64> repeatingPeriods() const
    {
        QList<qint64> periods;
        for (const auto& entry : m_entries) {
            if (entry->active && entry->periodMs > 0)
                periods.append(entry->periodMs);
        }
        std::sort(periods.begin(), periods.end());
        return periods;
    }

private:
    struct Entry
    {
        qint64 dueMs = 0;
        qint64 periodMs = 0;
        quint64 order = 0;
        bool active = true;
        std::function<void()> callback;
    };
    class Handle : public ScheduledTimer
    {
    public:
        explicit Handle(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry))
        {
        }
        ~Handle() override { m_entry->active = false; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::shared_ptr<Entry> nextDue(qint64 end) const
    {
        std::shared_ptr<Entry> best;
        for (const auto& entry : m_entries) {
            if (!entry->active || entry->dueMs > end)
                continue;
            // Timers due at the same moment fire in the order they were scheduled.
            if (!best || entry->dueMs < best->dueMs ||
                (entry->dueMs == best->dueMs && entry->order < best->order))
                best = entry;
        }
        return best;
    }
    void prune()
    {
        m_entries.removeIf([](const std::shared_ptr<Entry>& entry) { return !entry->active; });
    }

    std::shared_ptr<ManualClock> m_clock;
    QList<std::shared_ptr<Entry>> m_entries;
    quint64 m_nextOrder = 0;
};
