#include "vmsp_filter_band_pass.h"

#include <cmath>
#include <cstdint>
#include <cstring>

vmsp_filter_band_pass::vmsp_filter_band_pass() noexcept
    : w0(0.0f),
      b0(0.0f),
      b2(0.0f),
      a1(0.0f),
      a2(0.0f),
      cosW0(0.0f),
      alpha(0.0f),
      a0(0.0f),
      sinW0(0.0f),
      x1(0.0f),
      x2(0.0f),
      y2(0.0f),
      y1(0.0f)
{
    // Set after the base initializes q, so the alpha below uses 0.01: (0.01 + 0.01) / 0.01 is 2,
    // and alpha = sin(w0) / 2.
    q = 0.01f;
    updateCoefficients();
}

vmsp_filter_band_pass::~vmsp_filter_band_pass() = default;

void vmsp_filter_band_pass::reset()
{
    x1 = 0.0f;
    x2 = 0.0f;
    y1 = 0.0f;
    y2 = 0.0f;
}

float vmsp_filter_band_pass::processSample(float x)
{
    const float y = ((b0 * x + b2 * x2) - a2 * y2) - a1 * y1;

    x2 = x1;
    x1 = x;
    y2 = y1;

    // A y2 whose exponent field is all zeros (+-0 or subnormal) becomes +0;
    // y1 and the returned sample are left as they are.
    std::uint32_t bits;
    std::memcpy(&bits, &y2, sizeof bits);
    if ((bits & 0x7f800000u) == 0u)
        y2 = 0.0f;

    y1 = y;
    return y;
}

void vmsp_filter_band_pass::setQ(float newQ)
{
    if (vmsp_valueChanged(q, newQ))
    {
        q = newQ;
        alpha = std::sin(w0) / ((newQ + 0.01f) / 0.01f);
        updateAlphaCoefficients();
    }
}

void vmsp_filter_band_pass::updateCoefficients()
{
    // The angle in double precision, rounded to float.
    w0 = static_cast<float>(static_cast<double>(frequency) * 6.283185307179586 / static_cast<double>(sampleRate));
    cosW0 = std::cos(w0);
    sinW0 = std::sin(w0);
    alpha = sinW0 / ((q + 0.01f) / 0.01f);
    updateAlphaCoefficients();
}

void vmsp_filter_band_pass::updateAlphaCoefficients()
{
    a0 = 1.0f + alpha;
    // a0 serves here only as the divisor that normalizes the other four coefficients.
    b0 = alpha / a0;
    b2 = -b0;
    a1 = (cosW0 * -2.0f) / a0;
    a2 = (1.0f - alpha) / a0;
}
