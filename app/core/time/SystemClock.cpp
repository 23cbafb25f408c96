#include "core/time/SystemClock.h"

#include <chrono>

qint64 SystemClock::nowMs() const
{
    using namespace std::chrono;
    // floor, not truncation: a time before the epoch still rounds toward minus infinity.
    return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

std::shared_ptr<const Clock> SystemClock::shared()
{
    static const std::shared_ptr<const Clock> instance = std::make_shared<SystemClock>();
    return instance;
}
