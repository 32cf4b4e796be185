#include "vmsp_filter_tpt_one_pole.h"

#include <cmath>

vmsp_filter_tpt_one_pole::vmsp_filter_tpt_one_pole() noexcept
    : allpassCoeff(0.0f),
      tptGain(0.0f),
      feedback(0.0f),
      state {}
{
    // q mirrors feedback here, as setResonance stores them.
    q = 0.0f;
    updateCoefficients();
}

vmsp_filter_tpt_one_pole::~vmsp_filter_tpt_one_pole() = default;

void vmsp_filter_tpt_one_pole::reset()
{
    for (float& value : state)
        value = 0.0f;
}

void vmsp_filter_tpt_one_pole::setFrequency(float hz)
{
    frequency = hz;
    updateCoefficients();
}

void vmsp_filter_tpt_one_pole::setResonance(float value)
{
    q = value * 2.5f;
    feedback = q;
}

void vmsp_filter_tpt_one_pole::updateCoefficients()
{
    // Single precision throughout, with the products in this order.
    const float g = std::tan(frequency * 3.14159265f * inverseSampleRate);
    tptGain = g / (g + 1.0f);
    allpassCoeff = (g - 1.0f) / (g + 1.0f);
}
