#include "vmsp_filter_one_pole.h"

#include <cmath>

namespace
{
// z-plane radius of a real pole or zero at hz: expf(hz * (-pi) * (1 / fs)).
// The exponent is formed in double precision, left to right, from the float
// fields and rounded to float before the single-precision exp.
float poleRadius(float hz, float inverseSampleRate)
{
    double exponent = static_cast<double>(hz) * -3.141592653589793;
    exponent = exponent * static_cast<double>(inverseSampleRate);
    return std::exp(static_cast<float>(exponent));
}
} // namespace

vmsp_filter_one_pole_low_pass::vmsp_filter_one_pole_low_pass() noexcept
    : pole(0.0f),
      b0(0.0f),
      b1(0.0f)
{
    updateCoefficients();
}

vmsp_filter_one_pole_low_pass::~vmsp_filter_one_pole_low_pass() = default;

void vmsp_filter_one_pole_low_pass::updateCoefficients()
{
    pole = poleRadius(frequency, inverseSampleRate);
    b0 = (1.0f - pole) * 0.5f;
    b1 = b0;
}

vmsp_filter_one_pole_high_shelf::vmsp_filter_one_pole_high_shelf() noexcept
    : pole(0.0f),
      b0(0.0f),
      b1(0.0f),
      gainDb(0.0f),
      poleFrequency(0.0f),
      zeroFrequency(0.0f),
      shelfScale(0.0f)
{
    updateCoefficients();
}

vmsp_filter_one_pole_high_shelf::~vmsp_filter_one_pole_high_shelf() = default;

void vmsp_filter_one_pole_high_shelf::updateCoefficients()
{
    const float a = std::pow(10.0f, gainDb * 0.05f);

    // A boost moves the pole up; a cut (and 0 dB, and NaN) moves the zero down.
    if (gainDb > 0.0f)
    {
        zeroFrequency = frequency;
        poleFrequency = a * frequency;
    }
    else
    {
        poleFrequency = frequency;
        zeroFrequency = frequency / a;
    }

    const float zeroRadius = poleRadius(zeroFrequency, inverseSampleRate);
    pole = poleRadius(poleFrequency, inverseSampleRate);

    // Scales the section to gain 1 at 0 Hz.
    shelfScale = (1.0f - pole) / (zeroRadius - 1.0f);
    b0 = shelfScale * -1.0f;
    b1 = shelfScale * zeroRadius;
}

vmsp_filter_one_pole_low_shelf::vmsp_filter_one_pole_low_shelf() noexcept
    : pole(0.0f),
      zero(0.0f),
      gainDb(0.0f),
      poleFrequency(0.0f),
      zeroFrequency(0.0f)
{
    updateCoefficients();
}

vmsp_filter_one_pole_low_shelf::~vmsp_filter_one_pole_low_shelf() = default;

void vmsp_filter_one_pole_low_shelf::updateCoefficients()
{
    const float a = std::pow(10.0f, gainDb * 0.05f);

    // A cut moves the pole up; a boost (and 0 dB, and NaN) moves the zero up.
    if (gainDb < 0.0f)
    {
        zeroFrequency = frequency;
        poleFrequency = frequency / a;
    }
    else
    {
        poleFrequency = frequency;
        zeroFrequency = a * frequency;
    }

    zero = poleRadius(zeroFrequency, inverseSampleRate);
    pole = poleRadius(poleFrequency, inverseSampleRate);
}
