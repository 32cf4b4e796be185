#pragma once

#include "vmsp_filter.h"

// Single-precision band-pass biquad (peak gain 1, zeros at 0 Hz and half the
// rate) with its own step and a flush of small state values. Its q is not the
// cookbook Q: q 0 gives alpha = sin(w0), and each 0.01 of q narrows the band
// (cookbook Q = 50 q + 0.5). Its b1 is always 0 and has no field.
class vmsp_filter_band_pass : public vmsp_filter
{
public:
    // Centre 1000 Hz at 44100 Hz, q 0.01 (cookbook Q 1), state zeroed.
    vmsp_filter_band_pass() noexcept;
    ~vmsp_filter_band_pass() override;

    // Clears x1, x2, y1 and y2.
    void reset() override;
    // One sample through the band-pass.
    float processSample(float x) override;
    // Stores a changed q (NaN always counts) and recomputes the coefficients
    // that depend on alpha, keeping the angle values.
    void setQ(float newQ) override;
    // Angle values, alpha and the coefficients.
    void updateCoefficients() override;

    float w0;
    float b0;
    float b2;
    float a1;
    float a2;
    float cosW0;
    float alpha;
    float a0;
    float sinW0;
    float x1;
    float x2;
    float y2;
    float y1;

private:
    // a0, b0, b2, a1 and a2 from alpha and the stored cosW0.
    void updateAlphaCoefficients();
};
