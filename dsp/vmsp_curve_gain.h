#pragma once

#include "vmsp_block.h"

// The gain curve: 199 falling gains, about 0.999969 / (1 + j/201)^2 for entry j.
extern const float curveGainTable[199];

// Scales its input by the gain curve read at a position from -1 (entry 0,
// about unity) through 0 (entry 99) to 1 (entry 198, about a quarter),
// interpolating linearly between neighbouring entries.
class vmsp_curve_gain : public vmsp_block
{
public:
    // Position 0, input and output 0.
    vmsp_curve_gain() noexcept;
    ~vmsp_curve_gain() override;

    // Stores x, returns x times the curve at the position.
    float processSample(float x) override;
    // Stores a changed position (NaN always counts), then updateCoefficients.
    // Positions outside -1..1 are read as the nearest end of the curve.
    virtual void setPosition(float value);
    // Nothing to precompute: the position is read per sample.
    virtual void updateCoefficients();

    float input;
    float position;
    float output;
};
