#pragma once

#include "vmsp_filter.h"

// A general second-order section whose five coefficients its owner writes:
//   w = feedback1 s1 + inputCoeff x + feedback2 s2
//   y = outCoeff1 s1 + outCoeff0 w + s2
// The feedback coefficients are added, and s2 reaches the output with weight 1.
// Nothing here derives the coefficients from the frequency or q.
class vmsp_filter_second_order_section : public vmsp_filter
{
public:
    // All five coefficients 0 (the output is 0 until they are written),
    // state zeroed, at 44100 Hz and 1000 Hz.
    vmsp_filter_second_order_section() noexcept;
    ~vmsp_filter_second_order_section() override;

    // Clears s1 and s2.
    void reset() override;
    // One sample through the section.
    float processSample(float x) override;
    // Nothing to derive: the coefficients are written directly.
    void updateCoefficients() override;

    float feedback1;
    float feedback2;
    float outCoeff0;
    float outCoeff1;
    float inputCoeff;
    float s1;
    float s2;
};
