/*
 * Builds first-order Butterworth sections by the prewarped bilinear transform and runs them in
 * direct form I. Each override calls its parent first: the base derives omega and warp, the
 * first-order form adds a1, and the low-pass adds b0 and b1. Coefficients are double and the state
 * is float, so each output is rounded once before it is stored.
 */
#include "vmsp_filter_butterworth.h"

#include <cmath>
#include <cstdint>
#include <cstring>

vmsp_filter_butterworth::vmsp_filter_butterworth(float hz) noexcept
    : vmsp_filter(hz),
      b0(0.0),
      b1(0.0),
      b2(0.0),
      a1(0.0),
      a2(0.0),
      omega(0.0),
      warp(0.0),
      y1(0.0f),
      y2(0.0f),
      x1(0.0f),
      x2(0.0f)
{
    // Deliberately this class's version, even for a first-order filter under
    // construction: b0, b1 and a1 stay 0 until the first update.
    vmsp_filter_butterworth::updateCoefficients();
}

vmsp_filter_butterworth::~vmsp_filter_butterworth() = default;

float vmsp_filter_butterworth::processSample(float x)
{
    // Summed left to right in this order; the order changes the rounding.
    double y = b1 * static_cast<double>(x1) + b0 * static_cast<double>(x);
    y = y + b2 * static_cast<double>(x2);
    y = y - a1 * static_cast<double>(y1);
    y = y - a2 * static_cast<double>(y2);

    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = static_cast<float>(y);
    return static_cast<float>(y);
}

void vmsp_filter_butterworth::updateCoefficients()
{
    const double hz = static_cast<double>(frequency);
    // For 1000 Hz at 44100 Hz, omega ≈ 6283.19 and tan(π·1000/44100) ≈ 0.071359, so warp ≈ 88051.
    omega = hz * 6.283185307179586;
    // The product first, then the division by the rate.
    warp = omega / std::tan(hz * 3.141592653589793 / static_cast<double>(sampleRate));
}

vmsp_filter_butterworth_first_order::vmsp_filter_butterworth_first_order() noexcept
    : vmsp_filter_butterworth(1000.0f)
{
}

vmsp_filter_butterworth_first_order::~vmsp_filter_butterworth_first_order() = default;

// Neither branch clears x1 or y1. b2 and a2 are left alone, since the first-order step ignores
// them.
void vmsp_filter_butterworth_first_order::setBypass(bool bypassed)
{
    if (bypassed)
    {
        b0 = 1.0;
        b1 = 0.0;
        a1 = 0.0;
    }
    else
    {
        updateCoefficients();
    }
}

void vmsp_filter_butterworth_first_order::resetNonFiniteState() noexcept
{
    if (!std::isfinite(x1) || !std::isfinite(y1))
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }
}

void vmsp_filter_butterworth_first_order::updateCoefficients()
{
    vmsp_filter_butterworth::updateCoefficients();
    // The parent call comes first because a1 needs omega and warp; 1000 Hz at 44100 Hz gives a1 ≈
    // -0.8668.
    a1 = (omega - warp) / (warp + omega);
}

vmsp_filter_butterworth_first_order_low_pass::vmsp_filter_butterworth_first_order_low_pass() noexcept
    : vmsp_filter_butterworth_first_order()
{
}

vmsp_filter_butterworth_first_order_low_pass::~vmsp_filter_butterworth_first_order_low_pass() = default;

void vmsp_filter_butterworth_first_order_low_pass::updateCoefficients()
{
    vmsp_filter_butterworth_first_order::updateCoefficients();
    // b0 ≈ 0.0666 at 1000 Hz. 1 + a1 equals 2·omega/(warp + omega) = 2·b0, so the gain at 0 Hz is
    // 1 before rounding.
    b0 = omega / (warp + omega);
    b1 = b0;
}
