#pragma once

#include "core/errors/StateError.h"

// A remote clock whose counter stands at its last value in the millisecond that a merge would
// have to follow it in: no stamp of this device could come after it in that millisecond.
class HlcCounterOverflow : public StateError
{
public:
    HlcCounterOverflow()
        : StateError(QStringLiteral("HLC sayaç taşması"))
    {
    }
};
