#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A timer that the scheduler keeps armed until the handle is dropped.
class ScheduledTimer
{
public:
    virtual ~ScheduledTimer() = default;
};

// Timers of the services that back off, poll and wait for deadlines. Services take it as a
// parameter beside their Clock, so that tests move time by hand instead of waiting; the event
// loop's timers are QtScheduler.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Calls `callback` on the event loop once after `delayMs`, or every `delayMs` when `repeat`,
    // until the returned handle is dropped. Dropping the handle inside the callback is allowed.
    [[nodiscard]] virtual std::unique_ptr<ScheduledTimer> schedule(qint64 delayMs,
                                                                   bool repeat,
                                                                   std::function<void()> callback) = 0;
};
