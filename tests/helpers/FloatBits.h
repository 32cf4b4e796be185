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
