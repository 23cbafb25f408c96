#pragma once

#include "core/time/Clock.h"

#include <memory>

// The platform clock, in whole milliseconds rounded toward minus infinity.
class SystemClock : public Clock
{
public:
    [[nodiscard]] qint64 nowMs() const override;

    // One shared instance for services that are not given another clock.
    [[nodiscard]] static std::shared_ptr<const Clock> shared();
};
