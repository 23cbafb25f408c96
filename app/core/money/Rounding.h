#pragma once

#include <QtGlobal>

// The one integer division of the system: every percentage, VAT split and price times quantity
// rounds through it, half away from zero (5 / 2 = 3, -5 / 2 = -3). A divisor of 0 throws
// std::domain_error; a quotient beyond 64 bits (only INT64_MIN / -1) throws std::overflow_error.
qint64 divRoundHalfAwayFromZero(qint64 a, qint64 d);
