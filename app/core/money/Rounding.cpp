/*
 * Rounds in 128 bits, then narrows the quotient to 64 bits.
 */
#include "core/money/Rounding.h"

#include "core/money/CheckedInt_p.h"

qint64 divRoundHalfAwayFromZero(qint64 a, qint64 d)
{
    return coreDetail::narrow(coreDetail::divRoundHalfAwayFromZero128(a, d));
}
