/*
 * Implements the offset glide. Each setter stores a time or divisor and recomputes the poles
 * through coefficientFor, and every step goes through stepWith, which pulls current towards
 * target. The derived smoother overrides processSample and updateCoefficients so that it uses only
 * the rise pole.
 */
#include "vmsp_smoother.h"

#include <cmath>

namespace
{
// Stored values carry this offset (see the class comment).
constexpr float offset = vmsp_smoother_lag_processor::valueOffset;
} // namespace

vmsp_smoother_lag_processor::vmsp_smoother_lag_processor() noexcept
    : riseTime(0.005f),
      fallTime(0.005f),
      timeDivisor(1),
      riseCoeff(0.0f),
      fallCoeff(0.0f),
      current(0.0f + offset),
      // A target of 1e-12 which, stored plus 5, is exactly 5.
      target(1e-12f + offset)
{
    // Qualified, so the base version runs and fills both riseCoeff and fallCoeff from the 5 ms
    // defaults.
    vmsp_smoother_lag_processor::updateCoefficients();
}

vmsp_smoother_lag_processor::~vmsp_smoother_lag_processor() = default;

float vmsp_smoother_lag_processor::coefficientFor(float seconds) const noexcept
{
    // p and -1/p in single precision, the exponential in double.
    const float p = (seconds / static_cast<float>(timeDivisor)) * sampleRate;
    // At 5 ms, divisor 1 and 44100 Hz, p is 220.5 and the pole is about 0.99547, so each step
    // closes about 0.45% of the gap. A time of 0 gives an exponent of minus infinity and a pole of
    // 0, so the value reaches the target in one step.
    const float exponent = -1.0f / p;
    return static_cast<float>(std::exp(static_cast<double>(exponent)));
}

void vmsp_smoother_lag_processor::setSampleRate(float newSampleRate)
{
    // The rate is stored first because coefficientFor reads sampleRate.
    vmsp_block::setSampleRate(newSampleRate);
    updateCoefficients();
}

float vmsp_smoother_lag_processor::processSample(float x)
{
    target = x + offset;
    // Equality and NaN take the fall coefficient.
    return stepWith(target > current ? riseCoeff : fallCoeff);
}

void vmsp_smoother_lag_processor::setRiseTime(float seconds)
{
    riseTime = seconds;
    updateCoefficients();
}

void vmsp_smoother_lag_processor::setFallTime(float seconds)
{
    fallTime = seconds;
    updateCoefficients();
}

void vmsp_smoother_lag_processor::setTimeDivisor(int divisor)
{
    timeDivisor = divisor;
    updateCoefficients();
}

void vmsp_smoother_lag_processor::setTarget(float value)
{
    target = value + offset;
}

void vmsp_smoother_lag_processor::setValue(float value)
{
    target = value + offset;
    // current takes the offset target itself, so later steps see a zero difference and hold it
    // exactly.
    current = target;
}

void vmsp_smoother_lag_processor::resetNonFiniteState() noexcept
{
    if (!std::isfinite(current))
        current = 0.0f + offset;
}

float vmsp_smoother_lag_processor::getNextValue()
{
    // Equality and NaN take the fall coefficient.
    return stepWith(target > current ? riseCoeff : fallCoeff);
}

float vmsp_smoother_lag_processor::getValue()
{
    // Removes the offset: a current of 5.25 reads back as 0.25.
    return current - offset;
}

void vmsp_smoother_lag_processor::updateCoefficients()
{
    riseCoeff = coefficientFor(riseTime);
    fallCoeff = coefficientFor(fallTime);
}

vmsp_smoother::vmsp_smoother() noexcept = default;

vmsp_smoother::~vmsp_smoother() = default;

float vmsp_smoother::processSample(float x)
{
    target = x + offset;
    return stepWith(riseCoeff);
}

void vmsp_smoother::updateCoefficients()
{
    // fallCoeff is not recomputed here and keeps its last value.
    riseCoeff = coefficientFor(riseTime);
}

void vmsp_smoother::setSmoothingTime(float seconds)
{
    setRiseTime(seconds);
}
