/*
 * Implements the delay with a single-shot QTimer and one stored callback, which starting replaces
 * and firing or cancelling clears.
 */
#include "core/time/DelayTimer.h"

#include <QTimer>

namespace {

class EventLoopDelayTimer final : public DelayTimer
{
public:
    EventLoopDelayTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The action may start the timer again or destroy it: take it first.
            std::function<void()> action = std::move(m_onTimeout);
            // Cleared before the call, because clearing afterwards would erase a callback set by a
            // restart or touch a destroyed object.
            m_onTimeout = nullptr;
            if (action)
                action();
        });
    }

    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        // QTimer::start restarts a running timer, so the replaced callback never fires.
        m_onTimeout = std::move(onTimeout);
        m_timer.start(delay);
    }
    void cancel() override
    {
        m_timer.stop();
        m_onTimeout = nullptr;
    }
    [[nodiscard]] bool isPending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

} // namespace

std::unique_ptr<DelayTimer> makeEventLoopDelayTimer() { return std::make_unique<EventLoopDelayTimer>(); }

DelayTimerFactory eventLoopDelayTimers() { return &makeEventLoopDelayTimer; }
