#pragma once

#include <climits>
#include <cmath>

/** Float to int conversions that stay defined for every float: NaN, infinities and values
    beyond the int range included. */
namespace floatToInt
{
/** Truncates toward zero like a cast to int, but saturates instead of overflowing; NaN gives 0. */
inline int truncate(float x) noexcept
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483648.0f)
        return INT_MAX;
    if (x < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(x);
}

/** A note-division index from a value that should lie in 0..15: truncated, and kept inside
        the 16-entry division tables (below 0 or NaN gives 0, 15 and above gives 15). */
inline int division(float x) noexcept
{
    if (!(x > 0.0f))
        return 0;
    if (x >= 15.0f)
        return 15;
    return static_cast<int>(x);
}
} // namespace floatToInt
