#pragma once

#include "vmsp_block.h"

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

private:
    // Envelope, level and gain computer for detector magnitude d; stores
    // gainReductionDb and returns the linear gain.
    float computeGain(float d) noexcept;
};
