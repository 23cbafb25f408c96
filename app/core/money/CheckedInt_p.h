#pragma once

// Overflow-checked 64-bit arithmetic for money and quantities: an amount that does not fit is an
// error, never a silently wrapped number.
#include <QtGlobal>

#include <limits>
#include <stdexcept>

namespace coreDetail {

// 128-bit intermediate for products and their rounded quotients.
__extension__ typedef __int128 Int128;

[[noreturn]] inline void throwIntegerOverflow() { throw std::overflow_error("Tamsayı taşması"); }

inline qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throwIntegerOverflow();
    return result;
}

inline qint64 checkedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throwIntegerOverflow();
    return result;
}

inline qint64 checkedMul(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        throwIntegerOverflow();
    return result;
}

inline qint64 narrow(Int128 value)
{
    if (value > Int128(std::numeric_limits<qint64>::max()) ||
        value < Int128(std::numeric_limits<qint64>::min()))
        throwIntegerOverflow();
    return static_cast<qint64>(value);
}

// Quotient of a / d rounded half away from zero, on 128 bits so that products of two 64-bit
// values divide exactly. d must not be 0.
inline Int128 divRoundHalfAwayFromZero128(Int128 a, Int128 d)
{
    if (d == 0)
        throw std::domain_error("Integer division by zero");
    const Int128 q = a / d;
    const Int128 r = a - q * d;
    const Int128 absR = r < 0 ? -r : r;
    const Int128 absD = d < 0 ? -d : d;
    // 2|r| < |d| without doubling: |r| < |d| - |r|.
    if (absR < absD - absR)
        return q;
    const bool sameSign = (a < 0 && d < 0) || (a >= 0 && d >= 0);
    return sameSign ? q + 1 : q - 1;
}

} // namespace coreDetail
