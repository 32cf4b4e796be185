#pragma once

#include "vmsp_filter.h"

// Base of the cookbook biquads: coefficients normalised by a0 (a1 and a2 with
// the cookbook's sign, so they are subtracted) and a direct-form-I step
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
// in single precision. On its own it computes only the angle values and keeps
// all coefficients 0, so it outputs 0.
class vmsp_filter_biquad : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, q 1/sqrt(2), 0 dB, shelf slope 1, state
    // zeroed.
    vmsp_filter_biquad() noexcept;
    ~vmsp_filter_biquad() override;

    // Clears the five state values.
    void reset() override;
    // One sample through the direct-form-I step.
    float processSample(float x) override;
    // true: the coefficients of a pass-through; false: reset, then
    // updateCoefficients.
    void setBypass(bool bypassed) override;
    // The angle values w0, cosW0, sinW0 and alpha; coefficients untouched.
    void updateCoefficients() override;

    float a1;
    float a2;
    float b0;
    float b1;
    float b2;
    // x1, x2, y1, y2 of the step, then one value the step leaves at 0.
    float state[5];
    float gainDb;
    float slope;
    float shelfA;
    float w0;
    float cosW0;
    float sinW0;
    float alpha;
    float beta;

protected:
    // w0, cosW0 and sinW0 from the frequency and the rate.
    void updateAngle();
    // alpha from sinW0 and q.
    void updateAlpha();
    void setLowPassCoefficients();
    void setHighPassCoefficients();
    void setBandPassCoefficients();
};

class vmsp_filter_biquad_low_pass : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_low_pass() noexcept;
    ~vmsp_filter_biquad_low_pass() override;

    // Angle values, then the low-pass coefficients.
    void updateCoefficients() override;
};

class vmsp_filter_biquad_high_pass : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_high_pass() noexcept;
    ~vmsp_filter_biquad_high_pass() override;

    // Angle values, then the high-pass coefficients.
    void updateCoefficients() override;
};

// Band-pass with constant 0 dB peak gain.
class vmsp_filter_biquad_band_pass : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_band_pass() noexcept;
    ~vmsp_filter_biquad_band_pass() override;

    // Angle values, then the band-pass coefficients.
    void updateCoefficients() override;
};

class vmsp_filter_biquad_notch : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_notch() noexcept;
    ~vmsp_filter_biquad_notch() override;

    // Angle values, then the notch coefficients.
    void updateCoefficients() override;
};

// Low-pass, high-pass or band-pass by filterType.
class vmsp_filter_biquad_multimode : public vmsp_filter_biquad
{
public:
    // Starts as a low-pass.
    vmsp_filter_biquad_multimode() noexcept;
    ~vmsp_filter_biquad_multimode() override;

    // Angle values, then the coefficients of filterType: 0 low-pass,
    // 1 high-pass, 2 band-pass; any other type keeps the coefficients.
    void updateCoefficients() override;
    // A new type clears the state and recomputes; the current type does nothing.
    virtual void setFilterType(int type);

    int filterType;
};

// Low shelf: gainDb below the cutoff, slope the shelf's steepness (1 is the
// steepest without overshoot). Set gainDb and slope, then updateCoefficients.
class vmsp_filter_biquad_low_shelf : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_low_shelf() noexcept;
    ~vmsp_filter_biquad_low_shelf() override;

    // shelfA, the angle, beta, then the low-shelf coefficients.
    void updateCoefficients() override;
};

// High shelf: gainDb above the cutoff, slope as for the low shelf.
class vmsp_filter_biquad_high_shelf : public vmsp_filter_biquad
{
public:
    vmsp_filter_biquad_high_shelf() noexcept;
    ~vmsp_filter_biquad_high_shelf() override;

    // shelfA, the angle, beta, then the high-shelf coefficients.
    void updateCoefficients() override;
};
