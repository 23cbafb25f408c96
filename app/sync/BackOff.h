#pragma once

#include <QtGlobal>

#include <algorithm>

// The wait after `failures` consecutive failures (1 or more): `firstMs`, doubling with each
// further failure, never above `capMs`. With 5 s and 300 s: 5, 10, 20, 40, 80, 160, 300 s.
[[nodiscard]] constexpr qint64 backOffMs(int failures, qint64 firstMs, qint64 capMs)
{
    const int doublings = std::clamp(failures - 1, 0, 30);
    return std::min(firstMs << doublings, capMs);
}
