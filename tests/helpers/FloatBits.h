#pragma once

#include <cstdint>
#include <cstring>

// A float's bit pattern, for checks that must tell -0 from +0, one NaN from
// another and a subnormal from zero.
inline std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The float with the given bit pattern.
inline float fromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whether two floats have the same bit pattern: -0 differs from +0, and a NaN
// equals only a NaN with the same bits.
inline bool sameBits(float a, float b)
{
    return bitsOf(a) == bitsOf(b);
}
