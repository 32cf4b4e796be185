#pragma once

#include "vmsp_filter.h"

// Coefficients of a zero-delay-feedback (topology-preserving) one-pole:
// the integrator gain g / (1 + g), the matching allpass coefficient and a
// feedback amount. The library defines no per-sample step for it, so
// processSample passes the input through (the block's own step).
class vmsp_filter_tpt_one_pole : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, no feedback (q 0), state zeroed.
    vmsp_filter_tpt_one_pole() noexcept;
    ~vmsp_filter_tpt_one_pole() override;

    // Clears the five state values.
    void reset() override;
    // Stores the cutoff (always, without comparing) and recomputes.
    void setFrequency(float hz) override;
    // Stores value * 2.5 as both q and feedback; recomputes nothing.
    void setResonance(float value) override;
    // g = tan(pi f / fs), then tptGain and allpassCoeff.
    void updateCoefficients() override;

    float allpassCoeff;
    float tptGain;
    float feedback;
    float state[5];
};
