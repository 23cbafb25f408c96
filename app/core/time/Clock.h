#pragma once

#include <QtGlobal>

// The wall clock as epoch milliseconds. Services take it as a parameter so that tests can drive
// time; the system clock is SystemClock.
class Clock
{
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual qint64 nowMs() const = 0;
};
