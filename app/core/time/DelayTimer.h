#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A one-shot delay: the search field's 350 ms after the last key, the 6 s limit of an alert
// sound. Behind an interface so that tests fire it by hand instead of waiting.
class DelayTimer
{
public:
    virtual ~DelayTimer() = default;
    // Cancels a pending delay and starts a new one; `onTimeout` runs once when it passes.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isPending() const = 0;
};

using DelayTimerFactory = std::function<std::unique_ptr<DelayTimer>()>;

// Delays on the event loop of the calling thread.
[[nodiscard]] std::unique_ptr<DelayTimer> makeEventLoopDelayTimer();
[[nodiscard]] DelayTimerFactory eventLoopDelayTimers();
