#pragma once

#include "core/time/Scheduler.h"

#include <memory>

// The scheduler of the running program: QTimer on the calling thread's event loop.
class QtScheduler : public Scheduler
{
public:
    [[nodiscard]] std::unique_ptr<ScheduledTimer> schedule(qint64 delayMs,
                                                           bool repeat,
                                                           std::function<void()> callback) override;

    // One shared instance for services that are not given another scheduler.
    [[nodiscard]] static std::shared_ptr<Scheduler> shared();
};
