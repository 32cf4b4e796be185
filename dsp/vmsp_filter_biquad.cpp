/*
 * Turns a cutoff, rate, q, gain and slope into five normalised coefficients and runs them through
 * a direct-form-I step. The base updateCoefficients derives w0, cosW0, sinW0 and alpha. Each
 * subclass writes its coefficients from those shared fields after calling the base version, or,
 * for the shelves, after calling updateAngle alone. processSample only reads the coefficients, so
 * a parameter change counts after the next updateCoefficients.
 */
#include "vmsp_filter_biquad.h"

#include <cmath>

// Single precision throughout, except the angle; the orders of operations
// below are kept on purpose, since they decide the rounding.

vmsp_filter_biquad::vmsp_filter_biquad() noexcept
    : a1(0.0f),
      a2(0.0f),
      b0(0.0f),
      b1(0.0f),
      b2(0.0f),
      state {},
      gainDb(0.0f),
      slope(1.0f),
      shelfA(1.0f),
      w0(0.0f),
      cosW0(0.0f),
      sinW0(0.0f),
      alpha(0.0f),
      beta(0.0f)
{
    vmsp_filter_biquad::updateCoefficients();
}

vmsp_filter_biquad::~vmsp_filter_biquad() = default;

void vmsp_filter_biquad::reset()
{
    for (float& value : state)
        value = 0.0f;
}

float vmsp_filter_biquad::processSample(float x)
{
    float& x1 = state[0];
    float& x2 = state[1];
    float& y1 = state[2];
    float& y2 = state[3];

    const float y = (((b0 * x + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2;

    // Oldest first: x2 must take x1 before x1 is overwritten, and y2 before y1, or both delays
    // would hold the same sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void vmsp_filter_biquad::setBypass(bool bypassed)
{
    // b0 = 1 with the rest 0 gives y = x exactly; the state keeps shifting, so x1 and y1 track the
    // input while bypassed.
    if (bypassed)
    {
        b0 = 1.0f;
        a1 = 0.0f;
        a2 = 0.0f;
        b1 = 0.0f;
        b2 = 0.0f;
    }
    else
    {
        // Drops the bypassed history, then the virtual call rewrites the coefficients. On a bare
        // base object, or a multimode whose type is outside 0 to 2, nothing rewrites them and the
        // pass-through stays.
        reset();
        updateCoefficients();
    }
}

void vmsp_filter_biquad::updateCoefficients()
{
    updateAngle();
    updateAlpha();
}

void vmsp_filter_biquad::updateAngle()
{
    // Product and division in double, rounded once to float: 1000 Hz at 44100 Hz gives w0 ≈
    // 0.14248, cosW0 ≈ 0.98987 and sinW0 ≈ 0.14199.
    w0 = static_cast<float>(static_cast<double>(frequency) * 6.283185307179586 / static_cast<double>(sampleRate));
    cosW0 = std::cos(w0);
    sinW0 = std::sin(w0);
}

// With q 0.7071 the argument is 0.7071 and sinh gives about 0.7675, so alpha ≈ 0.109 at 1000 Hz,
// against sinW0/(2q) ≈ 0.100.
void vmsp_filter_biquad::updateAlpha()
{
    // About sinW0 / (2 q) for large q.
    alpha = sinW0 * std::sinh(1.0f / (q + q));
}

void vmsp_filter_biquad::setLowPassCoefficients()
{
    // One reciprocal of 1 + alpha normalises all five. At 0 Hz both b0 + b1 + b2 and 1 + a1 + a2
    // come to 2(1 - cosW0)·inv, so the gain there is 1.
    const float inv = 1.0f / (1.0f + alpha);
    a1 = (cosW0 * -2.0f) * inv;
    a2 = (1.0f - alpha) * inv;
    b1 = (1.0f - cosW0) * inv;
    b0 = ((1.0f - cosW0) * 0.5f) * inv;
    b2 = b0;
}

void vmsp_filter_biquad::setHighPassCoefficients()
{
    // At half the rate, b0 - b1 + b2 and 1 - a1 + a2 both come to 2(1 + cosW0)·inv, so the gain
    // there is 1.
    const float inv = 1.0f / (1.0f + alpha);
    a1 = (cosW0 * -2.0f) * inv;
    a2 = (1.0f - alpha) * inv;
    b1 = (-1.0f - cosW0) * inv;
    b0 = ((cosW0 + 1.0f) * 0.5f) * inv;
    b2 = b0;
}

void vmsp_filter_biquad::setBandPassCoefficients()
{
    const float inv = 1.0f / (1.0f + alpha);
    a1 = (cosW0 * -2.0f) * inv;
    a2 = (1.0f - alpha) * inv;
    b0 = alpha * inv;
    b1 = 0.0f;
    b2 = -alpha * inv;
}

vmsp_filter_biquad_low_pass::vmsp_filter_biquad_low_pass() noexcept
{
    vmsp_filter_biquad_low_pass::updateCoefficients();
}

vmsp_filter_biquad_low_pass::~vmsp_filter_biquad_low_pass() = default;

void vmsp_filter_biquad_low_pass::updateCoefficients()
{
    vmsp_filter_biquad::updateCoefficients();
    setLowPassCoefficients();
}

vmsp_filter_biquad_high_pass::vmsp_filter_biquad_high_pass() noexcept
{
    vmsp_filter_biquad_high_pass::updateCoefficients();
}

vmsp_filter_biquad_high_pass::~vmsp_filter_biquad_high_pass() = default;

void vmsp_filter_biquad_high_pass::updateCoefficients()
{
    vmsp_filter_biquad::updateCoefficients();
    setHighPassCoefficients();
}

vmsp_filter_biquad_band_pass::vmsp_filter_biquad_band_pass() noexcept
{
    vmsp_filter_biquad_band_pass::updateCoefficients();
}

vmsp_filter_biquad_band_pass::~vmsp_filter_biquad_band_pass() = default;

void vmsp_filter_biquad_band_pass::updateCoefficients()
{
    vmsp_filter_biquad::updateCoefficients();
    setBandPassCoefficients();
}

vmsp_filter_biquad_notch::vmsp_filter_biquad_notch() noexcept
{
    vmsp_filter_biquad_notch::updateCoefficients();
}

vmsp_filter_biquad_notch::~vmsp_filter_biquad_notch() = default;

void vmsp_filter_biquad_notch::updateCoefficients()
{
    vmsp_filter_biquad::updateCoefficients();
    // b1 = a1 and b0 = b2 put the zeros on the unit circle at w0; at 0 Hz both sums come to 2(1 -
    // cosW0)·inv, gain 1.
    const float inv = 1.0f / (1.0f + alpha);
    a1 = (cosW0 * -2.0f) * inv;
    b1 = a1;
    a2 = (1.0f - alpha) * inv;
    b0 = inv;
    b2 = inv;
}

vmsp_filter_biquad_multimode::vmsp_filter_biquad_multimode() noexcept
    : filterType(0)
{
    vmsp_filter_biquad_multimode::updateCoefficients();
}

vmsp_filter_biquad_multimode::~vmsp_filter_biquad_multimode() = default;

void vmsp_filter_biquad_multimode::updateCoefficients()
{
    vmsp_filter_biquad::updateCoefficients();
    switch (filterType)
    {
        case 0:
            setLowPassCoefficients();
            break;
        case 1:
            setHighPassCoefficients();
            break;
        case 2:
            setBandPassCoefficients();
            break;
        default:
            break;
    }
}

void vmsp_filter_biquad_multimode::setFilterType(int type)
{
    if (type == filterType)
        return;

    filterType = type;
    // Clears the history inline. A type outside 0 to 2 is still stored, while the coefficients
    // stay as they were.
    for (float& value : state)
        value = 0.0f;
    updateCoefficients();
}

namespace
{
// A = 10^(gainDb / 40), the shelf's amplitude at its midpoint.
float shelfAmplitude(float gainDb)
{
    return std::pow(10.0f, gainDb / 40.0f);
}

// The shelves' beta from A and the slope S.
float shelfBeta(float a, float slope)
{
    // With slope 1 the radicand is 2A, so 6 dB gives sqrt(2.825) ≈ 1.681. Once (A² + 1)/slope
    // drops below (A - 1)², the radicand is negative and beta is NaN.
    return std::sqrt((a * a + 1.0f) / slope - (a - 1.0f) * (a - 1.0f));
}
} // namespace

vmsp_filter_biquad_low_shelf::vmsp_filter_biquad_low_shelf() noexcept
{
    vmsp_filter_biquad_low_shelf::updateCoefficients();
}

vmsp_filter_biquad_low_shelf::~vmsp_filter_biquad_low_shelf() = default;

void vmsp_filter_biquad_low_shelf::updateCoefficients()
{
    // updateAlpha is not called, so q plays no part here.
    const float a = shelfAmplitude(gainDb);
    shelfA = a;
    updateAngle();
    beta = shelfBeta(a, slope);

    const float p = a + 1.0f;
    const float m = a - 1.0f;
    const float c = cosW0;
    const float bs = beta * sinW0;

    // At 0 dB, A = 1 gives m = 0 and p = 2, so b0 = 1, b1 = a1 and b2 = a2, a flat response; at 0
    // Hz the gain works out to A².
    const float a0 = (p + m * c) + bs;
    // Each division by a0 is a product with one reciprocal.
    const float ia = 1.0f / a0;
    a1 = ((p * c + m) * -2.0f) * ia;
    a2 = ((p + m * c) - bs) * ia;
    b0 = (((p - m * c) + bs) * a) * ia;
    b1 = ((m - p * c) * (2.0f * a)) * ia;
    b2 = (((p - m * c) - bs) * a) * ia;
}

vmsp_filter_biquad_high_shelf::vmsp_filter_biquad_high_shelf() noexcept
{
    vmsp_filter_biquad_high_shelf::updateCoefficients();
}

vmsp_filter_biquad_high_shelf::~vmsp_filter_biquad_high_shelf() = default;

void vmsp_filter_biquad_high_shelf::updateCoefficients()
{
    const float a = shelfAmplitude(gainDb);
    shelfA = a;
    updateAngle();
    beta = shelfBeta(a, slope);

    const float p = a + 1.0f;
    const float m = a - 1.0f;
    const float c = cosW0;
    const float bs = beta * sinW0;

    // At half the rate the gain works out to A², and at 0 dB the numerator again equals the
    // denominator.
    const float a0 = (p - m * c) + bs;
    // Each division by a0 is a product with one reciprocal.
    const float ia = 1.0f / a0;
    a1 = ((m - p * c) * 2.0f) * ia;
    a2 = ((p - m * c) - bs) * ia;
    b0 = (((m * c + p) + bs) * a) * ia;
    b1 = ((p * c + m) * (-2.0f * a)) * ia;
    b2 = (((m * c + p) - bs) * a) * ia;
}
