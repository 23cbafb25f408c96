#pragma once

// Bounds of what a ticket line may hold. A till never sells ten thousand units on one line nor a
// unit above a hundred million; values beyond are typing slips or hostile input, and refusing
// them keeps every product of price and quantity far inside 64 bits.
#include "core/money/Money.h"
#include "core/money/Quantity.h"

inline constexpr Quantity maxLineQuantity{10'000'000}; // 10 000 units
inline constexpr Money maxUnitPrice{10'000'000'000};   // 100 000 000.00
inline constexpr int maxGuestCount = 999;
