#pragma once

#include "vmsp_filter.h"

// One-pole low-pass coefficients: a real pole at e^(-pi f / fs) and a zero at
// half the sample rate. The library defines no per-sample step for it, so
// processSample passes the input through (the block's own step).
class vmsp_filter_one_pole_low_pass : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, coefficients computed.
    vmsp_filter_one_pole_low_pass() noexcept;
    ~vmsp_filter_one_pole_low_pass() override;

    // pole from the cutoff; b0 = b1 = (1 - pole) / 2.
    void updateCoefficients() override;

    float pole;
    float b0;
    float b1;
};

// One-pole high shelf: (b0 + b1 z^-1) / (1 - pole z^-1), gain 1 at 0 Hz,
// gainDb above the cutoff. Set gainDb, then call updateCoefficients.
// No per-sample step of its own: processSample passes the input through.
class vmsp_filter_one_pole_high_shelf : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, 0 dB (flat), coefficients computed.
    vmsp_filter_one_pole_high_shelf() noexcept;
    ~vmsp_filter_one_pole_high_shelf() override;

    // Pole and zero frequencies from the cutoff and gainDb, then the section.
    void updateCoefficients() override;

    float pole;
    float b0;
    float b1;
    float gainDb;
    float poleFrequency;
    float zeroFrequency;
    float shelfScale;
};

// One-pole low shelf: pole and zero radii only (no feed-forward coefficients
// are derived). Set gainDb, then call updateCoefficients.
// No per-sample step of its own: processSample passes the input through.
class vmsp_filter_one_pole_low_shelf : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, 0 dB (pole = zero), coefficients computed.
    vmsp_filter_one_pole_low_shelf() noexcept;
    ~vmsp_filter_one_pole_low_shelf() override;

    // Pole and zero frequencies from the cutoff and gainDb, then their radii.
    void updateCoefficients() override;

    float pole;
    float zero;
    float gainDb;
    float poleFrequency;
    float zeroFrequency;
};
