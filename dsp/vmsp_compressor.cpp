/*
 * Defines the compressor's setters and its sample-rate hook. Each setter stores a changed control
 * and refreshes the value derived from it, such as the slope, an attack or release coefficient, or
 * a linear gain, so the inline per-sample path in the header only multiplies and compares. The
 * times, not the coefficients, are what carry across a rate change. The getters report what that
 * path last computed.
 */
#include "vmsp_compressor.h"

#include <cmath>

namespace
{
// 1 - e^(-1 / (time x rate)), single precision throughout.
float timeCoefficient(float seconds, float rate) noexcept
{
    // At the default 10 s and 44100 Hz the exponent is about -2.27e-6 and the coefficient about
    // 2.27e-6. An attack time of 0 makes the exponent -infinity and the coefficient 1, so the
    // envelope jumps straight to the detector.
    const float exponent = -1.0f / (seconds * rate);
    return 1.0f - expf(exponent);
}

// The gain computer's slope for a ratio: (1 / ratio) - 1, the quotient
// rounded to float first. Not 1/ratio - 1 rearranged: (1 - ratio) / ratio
// rounds differently.
float slopeFor(float ratio) noexcept
{
    // Ratio 2 gives -0.5, so a level 6 dB over the threshold is cut by 3 dB; ratio 1 gives 0, and
    // no gain change at all.
    const float inverse = 1.0f / ratio;
    return inverse - 1.0f;
}

float dbToGain(float dB) noexcept
{
    // dB / 20 here; the per-sample path multiplies by 0.05 instead.
    return powf(10.0f, dB / 20.0f);
}
} // namespace

vmsp_dynamics::~vmsp_dynamics() = default;

vmsp_compressor::vmsp_compressor() noexcept
    : ratio(2.0f),
      thresholdDb(-10.0f),
      attackTime(10.0f),
      releaseTime(100.0f),
      inputGainDb(0.0f),
      outputGainDb(0.0f),
      gainReductionDb(0.0f),
      // Unity: no gain has been applied before the first stereo sample.
      currentGain(1.0f),
      detectorThresholdDb(-10.0f),
      attackCoeff(timeCoefficient(10.0f, 44100.0f)),
      releaseCoeff(timeCoefficient(100.0f, 44100.0f)),
      inputGain(dbToGain(0.0f)),
      outputGain(dbToGain(0.0f)),
      envelope(1.0f),
      sidechainLevel(0.0f),
      sidechainEnabled(false),
      slope(slopeFor(2.0f))
{
}

vmsp_compressor::~vmsp_compressor() = default;

void vmsp_compressor::reset()
{
    envelope = 1.0f;
}

void vmsp_compressor::resetNonFiniteState() noexcept
{
    // Qualified call: only this class's reset runs, even in a derived class that overrides reset.
    if (!std::isfinite(envelope))
        vmsp_compressor::reset();
}

void vmsp_compressor::setSampleRate(float newSampleRate)
{
    // The base runs first, so sampleRate already holds the new rate when the two coefficients read
    // it.
    vmsp_block::setSampleRate(newSampleRate);
    attackCoeff = timeCoefficient(attackTime, sampleRate);
    releaseCoeff = timeCoefficient(releaseTime, sampleRate);
}

void vmsp_compressor::setRatio(float newRatio)
{
    if (vmsp_valueChanged(ratio, newRatio))
    {
        ratio = newRatio;
        slope = slopeFor(newRatio);
    }
}

void vmsp_compressor::setThreshold(float newThresholdDb)
{
    if (vmsp_valueChanged(thresholdDb, newThresholdDb))
    {
        thresholdDb = newThresholdDb;
        detectorThresholdDb = newThresholdDb;
    }
}

void vmsp_compressor::setInputGain(float dB)
{
    if (vmsp_valueChanged(inputGainDb, dB))
    {
        inputGainDb = dB;
        inputGain = dbToGain(dB);
    }
}

void vmsp_compressor::setOutputGain(float dB)
{
    if (vmsp_valueChanged(outputGainDb, dB))
    {
        outputGainDb = dB;
        outputGain = dbToGain(dB);
    }
}

void vmsp_compressor::setAttack(float seconds)
{
    if (vmsp_valueChanged(attackTime, seconds))
    {
        attackTime = seconds;
        attackCoeff = timeCoefficient(seconds, sampleRate);
    }
}

void vmsp_compressor::setRelease(float seconds)
{
    if (vmsp_valueChanged(releaseTime, seconds))
    {
        releaseTime = seconds;
        releaseCoeff = timeCoefficient(seconds, sampleRate);
    }
}

float vmsp_compressor::getGainReduction()
{
    return gainReductionDb;
}

float vmsp_compressor::getGain()
{
    // Only processStereo updates currentGain; processSample leaves it as it was.
    return currentGain;
}

void vmsp_compressor::setSidechainEnabled(bool enabled)
{
    sidechainEnabled = enabled;
}

void vmsp_compressor::setSidechainLevel(float level)
{
    sidechainLevel = level;
}
