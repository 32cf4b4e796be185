#pragma once

#include "vmsp_filter.h"

#include <cstdint>
#include <cstring>

// Butterworth filter base: double-precision coefficients, single-precision
// state, a direct-form-I biquad and the prewarped bilinear constants.
// Its own coefficients stay 0, so on its own it outputs 0.
class vmsp_filter_butterworth : public vmsp_filter
{
public:
    // Cutoff hz at 44100 Hz; computes omega and warp only.
    explicit vmsp_filter_butterworth(float hz) noexcept;
    ~vmsp_filter_butterworth() override;

    // Direct-form-I biquad, summed in double precision.
    float processSample(float x) override;
    // omega and warp from the frequency and the rate.
    void updateCoefficients() override;

    double b0, b1, b2;
    double a1, a2;
    double omega;
    double warp;
    float y1, y2;
    float x1, x2;
};

// First-order form with a flush of the output state, and a bypass.
class vmsp_filter_butterworth_first_order : public vmsp_filter_butterworth
{
public:
    // Cutoff 1000 Hz.
    vmsp_filter_butterworth_first_order() noexcept;
    ~vmsp_filter_butterworth_first_order() override;

    // y = (b0 x + b1 x1) - a1 y1 in double precision.
    float processSample(float x) override;
    // true: coefficients of a pass-through; false: updateCoefficients.
    void setBypass(bool bypassed) override;
    // Clears x1 and y1 when either is NaN or infinite (x1 feeds the next
    // sample as much as y1); finite states keep their bits.
    void resetNonFiniteState() noexcept;
    // omega, warp and a1.
    void updateCoefficients() override;
};

// First-order Butterworth low-pass (bilinear, prewarped at the cutoff).
class vmsp_filter_butterworth_first_order_low_pass : public vmsp_filter_butterworth_first_order
{
public:
    // Cutoff 1000 Hz; the coefficients stay 0 (so the output is 0) until the
    // first coefficient update.
    vmsp_filter_butterworth_first_order_low_pass() noexcept;
    ~vmsp_filter_butterworth_first_order_low_pass() override;

    // omega, warp, a1 and b0 = b1.
    void updateCoefficients() override;
};

// The first-order form is defined here so that it inlines into the caller's
// sample loop.
inline float vmsp_filter_butterworth_first_order::processSample(float x)
{
    double y = b0 * static_cast<double>(x) + b1 * static_cast<double>(x1);
    y = y - a1 * static_cast<double>(y1);

    x1 = x;
    const float out = static_cast<float>(y);
    y1 = out;

    // Keep the recursion out of subnormals: a stored state whose exponent
    // field is all zeros (+-0 or subnormal) becomes +0. A bit test, so the
    // smallest normal number is kept. The returned sample is not flushed.
    std::uint32_t bits;
    std::memcpy(&bits, &y1, sizeof bits);
    if ((bits & 0x7f800000u) == 0u)
        y1 = 0.0f;

    return out;
}
