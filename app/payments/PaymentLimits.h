#pragma once

// Bounds of what one tender, collection or cash movement may hold. No till takes a billion in one
// go; larger values are typing slips or hostile input, and refusing them keeps every sum of a
// day far inside 64 bits.
#include "core/money/Money.h"

inline constexpr Money maxTenderAmount{100'000'000'000}; // 1 000 000 000.00
// A tender or movement amount: above zero and within the bound.
inline bool isTenderAmount(Money amount) { return amount.amountMinor() > 0 && amount <= maxTenderAmount; }
// The longest note on a payment, a collection or a cash movement (the dialogs' own limit).
inline constexpr qsizetype maxNoteLength = 200;
