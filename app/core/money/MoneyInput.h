#pragma once

#include "core/money/Money.h"

#include <QString>

#include <optional>

// Turns an amount as a person types it into Money: "12,5" and "12.50" are 12.50, "2.750" is
// 2750.00 (three digits after the last mark make it a thousands mark), "2.750,25" is 2750.25,
// "1,2,3" is 12.30 (only the last mark can be the decimal mark), "₺ 7,99" is 7.99, "-3" is
// -3.00 and "5-" is 5.00 (a minus counts only at the start). Every character other than
// digits, ",", "." and "-" is dropped first; text without digits is zero. None only when the
// whole part does not fit in 64 bits of minor units; the input is never trusted to be short.
[[nodiscard]] std::optional<Money> parseMoneyInput(const QString& text);
