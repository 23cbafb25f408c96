#pragma once

// Delays that a test fires by hand (the search field's 350 ms, an alert sound's 6 s limit).
#include "core/time/DelayTimer.h"

#include <QList>

#include <memory>

class ManualTimers
{
public:
    class Timer final : public DelayTimer
    {
    public:
        explicit Timer(ManualTimers* owner)
            : m_owner(owner)
        {
        }
        ~Timer() override { m_owner->m_timers.removeOne(this); }

        void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
        {
            m_delay = delay;
            m_onTimeout = std::move(onTimeout);
            ++m_starts;
        }
        void cancel() override { m_onTimeout = nullptr; }
        [[nodiscard]] bool isPending() const override { return bool(m_onTimeout); }

        // Runs the pending action, as the delay passing would.
        void fire()
        {
            std::function<void()> action = std::move(m_onTimeout);
            m_onTimeout = nullptr;
            if (action)
                action();
        }
        [[nodiscard]] std::chrono::milliseconds delay() const { return m_delay; }
        [[nodiscard]] int starts() const { return m_starts; }

    private:
        ManualTimers* m_owner;
        std::chrono::milliseconds m_delay{0};
        std::function<void()> m_onTimeout;
        int m_starts = 0;
    };

    [[nodiscard]] DelayTimerFactory factory()
    {
        return [this]() -> std::unique_ptr<DelayTimer> {
            auto timer = std::make_unique<Timer>(this);
            m_timers.append(timer.get());
            return timer;
        };
    }

    // The timers made so far that still exist, oldest first.
    [[nodiscard]] const QList<Timer*>& timers() const { return m_timers; }
    [[nodiscard]] int pendingCount() const
    {
        int pending = 0;
        for (const Timer* timer : m_timers)
            pending += timer->isPending() ? 1 : 0;
        return pending;
    }
    // Fires every pending timer once.
    void firePending()
    {
        const QList<Timer*> timers = m_timers;
        for (Timer* timer : timers) {
            if (m_timers.contains(timer) && timer->isPending())
                timer->fire();
        }
    }

private:
    QList<Timer*> m_timers;
};
