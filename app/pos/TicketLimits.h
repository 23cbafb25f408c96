#pragma once

// Bounds of what a ticket line may hold. A till never sells ten thousand units on one line nor a
// unit above a hundred million; values beyond are typing slips or hostile input, and refusing
// them keeps every product of price and quantity far inside 64 bits.
#include "core/money/Money.h"
#include "core/money/Quantity.h"

#include <QtGlobal>

inline constexpr Quantity maxLineQuantity{10'000'000}; // 10 000 units
inline constexpr Money maxUnitPrice{10'000'000'000};   // 100 000 000.00
inline constexpr int maxGuestCount = 999;

// Texts are bounded where they are taken in: a receipt or kitchen ticket lays out each of them, and
// a text of megabytes (pasted by mistake or sent by a hostile peer) would hold the printer's queue
// for minutes. The bounds are far above what a till or an online platform writes.
inline constexpr qsizetype maxLineNameLength = 200;
inline constexpr qsizetype maxLineNoteLength = 200;
inline constexpr qsizetype maxReasonLength = 200;
inline constexpr qsizetype maxTicketNoteLength = 1000;
inline constexpr qsizetype maxDeliveryNameLength = 200;
inline constexpr qsizetype maxDeliveryPhoneLength = 50;
inline constexpr qsizetype maxDeliveryAddressLength = 500;

// A section or table name is a label on a tab or a tile.
inline constexpr qsizetype maxFloorNameLength = 40;
inline constexpr int maxTableSeats = 99;
