#pragma once

#include "vmsp_filter.h"

// Four-stage ladder low-pass in double precision: an input clip at +-0.99,
// resonance feedback from the last stage, and a tiny offset that flips sign
// every sample to keep the stages out of subnormal numbers.
// q holds the resonance already scaled by 0.4 (see setResonance).
class vmsp_filter_ladder : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, no resonance (q 0), stages zeroed.
    vmsp_filter_ladder() noexcept;
    ~vmsp_filter_ladder() override;

    // Clears the stages; the offset keeps its value.
    void reset() override;
    // One sample through the ladder.
    float processSample(float x) override;
    // Stores a changed resonance (NaN always counts) as (value * 0.1) * 4 in q
    // and recomputes the feedback gain. The comparison is against the stored,
    // already scaled q.
    void setResonance(float value) override;
    // Cutoff-dependent values and the feedback gain.
    void updateCoefficients() override;

    double cutoffNormalised;
    double in1, in2, in3, in4;
    double out1, out2, out3, out4;
    double tunedCutoff;
    double feedbackGain;
    double stageFeedback;
    double cutoffPow4;
    double offset;
};

// Cutoff tuning of a second ladder variant: a cubic in the normalised cutoff.
// The library defines no per-sample step, so processSample passes the input
// through (the block's own step).
class vmsp_filter_tuned_ladder : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, tuning computed.
    vmsp_filter_tuned_ladder() noexcept;
    ~vmsp_filter_tuned_ladder() override;

    // Stores the cutoff (always, without comparing), recomputes the tuning,
    // then passes the stored q to setQ so resonance-derived values follow.
    void setFrequency(float hz) override;
    // The tuning from the cutoff and the rate, so a new rate retunes too.
    void updateCoefficients() override;

    float tuning;
};
