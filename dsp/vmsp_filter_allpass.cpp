/*
 * Implements a first-order allpass that only keeps its coefficient current, and a second-order
 * allpass with its own step. Both recompute their coefficients in their constructors and after
 * each cutoff, Q or rate change.
 */
#include "vmsp_filter_allpass.h"

#include <cmath>

namespace
{
// pi / rate: the division in double precision, rounded to float.
float piOver(float sampleRate)
{
    return static_cast<float>(3.141592653589793 / static_cast<double>(sampleRate));
}
} // namespace

// piOverSampleRate reads the base's sampleRate, already 44100 here because the base is built
// first.
vmsp_filter_allpass_first_order::vmsp_filter_allpass_first_order() noexcept
    : piOverSampleRate(piOver(sampleRate)),
      allpassCoeff(0.0f)
{
    updateCoefficients();
}

vmsp_filter_allpass_first_order::~vmsp_filter_allpass_first_order() = default;

void vmsp_filter_allpass_first_order::setSampleRate(float newSampleRate)
{
    vmsp_block::setSampleRate(newSampleRate);
    piOverSampleRate = piOver(newSampleRate);
    updateCoefficients();
}

void vmsp_filter_allpass_first_order::updateCoefficients()
{
    // At 1000 Hz and 44100 Hz, g is about 0.0714 and the coefficient about -0.867.
    const float g = std::tan(piOverSampleRate * frequency);
    allpassCoeff = (g - 1.0f) / (g + 1.0f);
}

vmsp_filter_allpass_second_order::vmsp_filter_allpass_second_order() noexcept
    : c1(0.0f),
      c2(0.0f),
      s1(0.0f),
      s2(0.0f)
{
    updateCoefficients();
}

vmsp_filter_allpass_second_order::~vmsp_filter_allpass_second_order() = default;

void vmsp_filter_allpass_second_order::reset()
{
    s1 = 0.0f;
    s2 = 0.0f;
}

float vmsp_filter_allpass_second_order::processSample(float x)
{
    const float w = (s1 * c1 + x) - c2 * s2;
    const float y = (c2 * w - s1 * c1) + s2;
    // s2 takes the old s1 before s1 is overwritten.
    s2 = s1;
    s1 = w;
    return y;
}

void vmsp_filter_allpass_second_order::updateCoefficients()
{
    const float a = (frequency * 3.14159265f) / sampleRate;
    // q 0 makes b -infinity: both coefficients 0, a pure two-sample delay.
    const float b = (a * -1.0f) / q;
    // With the defaults, a is about 0.0712 and b about -0.1007, so c1 is about 1.790 and c2 about
    // 0.8175.
    c1 = std::cos(a + a) * 2.0f * std::exp(b);
    c2 = std::exp(b + b);
}
