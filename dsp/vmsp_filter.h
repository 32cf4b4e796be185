#pragma once

#include "vmsp_block.h"

// Abstract filter: a cutoff frequency and a Q on top of the block. Derived
// classes define updateCoefficients, which recomputes what they derive from
// the frequency and the sample rate, and call it from their constructors.
class vmsp_filter : public vmsp_block
{
public:
    ~vmsp_filter() override;

    // Stores the rate (as the block does), then updateCoefficients, always.
    void setSampleRate(float sampleRate) override;

    // Stores a changed cutoff in Hz (NaN always counts), then updateCoefficients.
    virtual void setFrequency(float hz);
    // Stores a changed Q (NaN always counts), then updateCoefficients.
    virtual void setQ(float newQ);
    // The cutoff in Hz as last set.
    virtual float getFrequency();
    // The Q as last set.
    virtual float getQ();
    // Stores a changed Q exactly as vmsp_filter::setQ does.
    virtual void setResonance(float value);
    // Recomputes what the class derives from the frequency and the rate.
    virtual void updateCoefficients() = 0;

    float frequency;
    // Starts at the Butterworth Q, 1/sqrt(2) in single precision.
    float q;

protected:
    // Cutoff 1000 Hz.
    vmsp_filter() noexcept;
    explicit vmsp_filter(float hz) noexcept;
};
