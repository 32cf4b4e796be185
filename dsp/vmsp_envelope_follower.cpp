/*
 * Computes the follower's one-pole coefficients from its time constants and a sample rate, and
 * holds its init, parameter and reset entry points. The step in the header blends the input with
 * the previous value using the rise or fall coefficient. The rate is read from the shared atomic
 * at each call, so a later vmsp_setSampleRate takes effect only at the next coefficient update.
 */
#include "vmsp_envelope_follower.h"

#include "vmsp_block.h"

#include <cmath>

namespace
{
// e^(-1 / (rate x time)): the product in single precision, the division and
// the exponential in double.
float poleFor(float seconds, float rate) noexcept
{
    const float p = rate * seconds;
    // At the default 1 ms and 44100 Hz, p is 44.1 and the pole about 0.9776, so each step moves
    // the value about 2.2% of the way to the input. A time of 0 gives a pole of 0, and the value
    // follows the input at once.
    return static_cast<float>(std::exp(-1.0 / static_cast<double>(p)));
}

float sharedRate() noexcept
{
    return vmsp_sampleRate.load(std::memory_order_relaxed);
}
} // namespace

vmsp_envelope_follower::vmsp_envelope_follower() noexcept
    : riseTime(0.0f),
      fallTime(0.0f),
      riseCoeff(0.0f),
      fallCoeff(0.0f),
      value(0.0f),
      input(0.0f)
{
    init();
}

void vmsp_envelope_follower::init() noexcept
{
    riseTime = 0.001f;
    fallTime = 0.001f;
    // The times are stored first because updateCoefficients reads them.
    updateCoefficients();
    value.store(0.0f, std::memory_order_relaxed);
    input = 0.0f;
}

void vmsp_envelope_follower::setParameter(int id, float v) noexcept
{
    switch (id)
    {
        case EnvelopeParam::RiseTime:
            riseTime = v;
            riseCoeff = poleFor(riseTime, sharedRate());
            break;
        case EnvelopeParam::FallTime:
            fallTime = v;
            fallCoeff = poleFor(fallTime, sharedRate());
            break;
        case EnvelopeParam::Input:
            input = v;
            break;
        default:
            break;
    }
}

void vmsp_envelope_follower::updateCoefficients() noexcept
{
    // One read of the shared rate for both coefficients.
    updateCoefficientsForRate(sharedRate());
}

void vmsp_envelope_follower::updateCoefficientsForRate(float sampleRate) noexcept
{
    riseCoeff = poleFor(riseTime, sampleRate);
    fallCoeff = poleFor(fallTime, sampleRate);
}

float vmsp_envelope_follower::getValue() const noexcept
{
    return value.load(std::memory_order_relaxed);
}

void vmsp_envelope_follower::resetNonFiniteState() noexcept
{
    if (!std::isfinite(value.load(std::memory_order_relaxed)))
    {
        value.store(0.0f, std::memory_order_relaxed);
        input = 0.0f;
    }
}
