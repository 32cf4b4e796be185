#pragma once

#include "vmsp_filter.h"

// First-order allpass coefficient (g - 1) / (g + 1) with g = tan(pi f / fs).
// The library defines no per-sample step for it, so processSample passes the
// input through (the block's own step).
class vmsp_filter_allpass_first_order : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, coefficient computed.
    vmsp_filter_allpass_first_order() noexcept;
    ~vmsp_filter_allpass_first_order() override;

    // Stores the rate (as the block does) and pi / rate, then recomputes.
    void setSampleRate(float sampleRate) override;
    // allpassCoeff from the cutoff.
    void updateCoefficients() override;

    float piOverSampleRate;
    float allpassCoeff;
};

// Second-order allpass (c2 - c1 z^-1 + z^-2) / (1 - c1 z^-1 + c2 z^-2) in
// direct form II, its poles placed like a resonator's: radius
// e^(-pi f / (fs q)), angle 2 pi f / fs.
class vmsp_filter_allpass_second_order : public vmsp_filter
{
public:
    // Centre 1000 Hz at 44100 Hz, q 1/sqrt(2), state zeroed.
    vmsp_filter_allpass_second_order() noexcept;
    ~vmsp_filter_allpass_second_order() override;

    // Clears s1 and s2.
    void reset() override;
    // One sample through the allpass.
    float processSample(float x) override;
    // c1 and c2 from the centre frequency and q.
    void updateCoefficients() override;

    float c1;
    float c2;
    float s1;
    float s2;
};
