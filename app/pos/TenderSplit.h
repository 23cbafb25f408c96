#pragma once

#include "core/money/Money.h"

// What one tender covers of the amount due, and the change handed back (cash only).
struct TenderSplit
{
    Money applied;
    Money change;

    friend bool operator==(const TenderSplit&, const TenderSplit&) = default;
};
