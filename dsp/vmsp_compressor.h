#pragma once

#include "vmsp_block.h"

#include <cmath>

// Abstract base of the dynamics processors; adds nothing to the block.
class vmsp_dynamics : public vmsp_block
{
public:
    ~vmsp_dynamics() override = 0;
};

// Feed-forward peak compressor with a hard knee and no look-ahead, mono or
// linked stereo, with input gain before the detector and output gain after
// the gain stage. All arithmetic is single precision.
class vmsp_compressor : public vmsp_dynamics
{
public:
    // Ratio 2, threshold -10 dB, attack 10 s, release 100 s, 44100 Hz.
    vmsp_compressor() noexcept;
    ~vmsp_compressor() override;

    // Puts the envelope back to 1.0 (0 dB).
    void reset() override;
    // Puts the envelope back to 1.0, as reset does, when it is NaN or
    // infinite; a finite envelope keeps its bits. Nothing else changes.
    void resetNonFiniteState() noexcept;
    // Stores the rate, then recomputes the attack and release coefficients.
    void setSampleRate(float sampleRate) override;
    // One mono sample through the detector and the gain stage.
    float processSample(float x) override;

    // The setters below store only a changed value (NaN always counts).
    // Compression ratio r (r:1).
    virtual void setRatio(float newRatio);
    // Threshold in dB.
    virtual void setThreshold(float newThresholdDb);
    // Input gain in dB, before the detector.
    virtual void setInputGain(float dB);
    // Output gain in dB, after the gain stage.
    virtual void setOutputGain(float dB);
    // Attack time constant in seconds.
    virtual void setAttack(float seconds);
    // Release time constant in seconds.
    virtual void setRelease(float seconds);
    // Two channels through one detector and one gain.
    virtual void processStereo(float inLeft, float inRight, float* outLeft, float* outRight);
    // Gain change of the last sample in dB.
    virtual float getGainReduction();
    // Linear gain applied to the last stereo sample (1 before the first).
    virtual float getGain();
    // Lets the stereo detector follow the side-chain level instead of the inputs.
    virtual void setSidechainEnabled(bool enabled);
    // External detector level, linear.
    virtual void setSidechainLevel(float level);

    float ratio;
    float thresholdDb;
    float attackTime;
    float releaseTime;
    float inputGainDb;
    float outputGainDb;
    float gainReductionDb;
    float currentGain;
    float detectorThresholdDb;
    float attackCoeff;
    float releaseCoeff;
    float inputGain;
    float outputGain;
    float envelope;
    float sidechainLevel;
    bool sidechainEnabled;
    // (1 / ratio) - 1, the gain change in dB per dB above the threshold;
    // follows ratio, so that the per-sample path does not divide.
    float slope;

private:
    // Envelope, level and gain computer for detector magnitude d; stores
    // gainReductionDb and returns the linear gain.
    float computeGain(float d) noexcept;
};

// The per-sample path is defined here so that it inlines into the caller's
// sample loop.

inline float vmsp_compressor::computeGain(float d) noexcept
{
    // Release always, then attack towards a detector above the released
    // envelope. A NaN detector fails the comparison and never enters.
    envelope = envelope - envelope * releaseCoeff;
    if (d > envelope)
        envelope = (d - envelope) * attackCoeff + envelope;

    // 1e-5 is where 20 log10 reaches -100 dB.
    const float level = envelope < 0.00001f ? -100.0f : 20.0f * log10f(envelope);

    if (detectorThresholdDb > level)
        gainReductionDb = 0.0f;
    else
        gainReductionDb = slope * (level - detectorThresholdDb);

    // No gain change (+0 or -0 dB): powf(10, +-0) is exactly 1, so the call
    // is skipped without changing a bit.
    if (gainReductionDb == 0.0f)
        return 1.0f;

    // A product with the float constant 0.05, not a division by 20: the two
    // differ in the last bit.
    return powf(10.0f, gainReductionDb * 0.05f);
}

inline float vmsp_compressor::processSample(float x)
{
    const float in = x * inputGain;
    const float gain = computeGain(std::fabs(in));
    return gain * (in * outputGain);
}

inline void vmsp_compressor::processStereo(float inLeft, float inRight, float* outLeft, float* outRight)
{
    const float left = inLeft * inputGain;
    const float right = inRight * inputGain;

    float d;
    if (sidechainEnabled)
    {
        d = std::fabs(sidechainLevel);
    }
    else
    {
        // A tie, or a NaN on either side, takes the left magnitude.
        const float magLeft = std::fabs(left);
        const float magRight = std::fabs(right);
        d = magRight > magLeft ? magRight : magLeft;
    }

    const float gain = computeGain(d);
    currentGain = gain;
    *outLeft = (gain * left) * outputGain;
    *outRight = (right * gain) * outputGain;
}
