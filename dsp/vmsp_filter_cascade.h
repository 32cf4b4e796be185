#pragma once

#include "vmsp_filter_butterworth.h"

// Three first-order Butterworth low-passes in series: 18 dB per octave.
// The rate and the cutoff go to the members; the cascade's own frequency, q
// and rate fields are not touched by them.
class vmsp_filter_cascade_three : public vmsp_filter
{
public:
    // Members at 44100 Hz and 1000 Hz with their coefficients computed and
    // their state zeroed.
    vmsp_filter_cascade_three() noexcept;
    ~vmsp_filter_cascade_three() override;

    // first(second(third(x))).
    float processSample(float x) override;
    // Each member's setSampleRate, in member order.
    void setSampleRate(float sampleRate) override;
    // Each member's setFrequency, in member order.
    void setFrequency(float hz) override;
    // Nothing of the cascade's own to derive.
    void updateCoefficients() override;

    vmsp_filter_butterworth_first_order_low_pass first;
    vmsp_filter_butterworth_first_order_low_pass second;
    vmsp_filter_butterworth_first_order_low_pass third;
};

// Two first-order Butterworth low-passes in series: 12 dB per octave.
// The rate and the cutoff go to the members; the cascade's own frequency, q
// and rate fields are not touched by them.
class vmsp_filter_cascade_two : public vmsp_filter
{
public:
    // Members at 44100 Hz and 1000 Hz with their coefficients computed and
    // their state zeroed.
    vmsp_filter_cascade_two() noexcept;
    ~vmsp_filter_cascade_two() override;

    // first(second(x)).
    float processSample(float x) override;
    // Each member's setSampleRate, in member order.
    void setSampleRate(float sampleRate) override;
    // Each member's setFrequency, in member order.
    void setFrequency(float hz) override;
    // Nothing of the cascade's own to derive.
    void updateCoefficients() override;

    vmsp_filter_butterworth_first_order_low_pass first;
    vmsp_filter_butterworth_first_order_low_pass second;
};
