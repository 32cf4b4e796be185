#pragma once

#include "vmsp_block.h"

// One-pole glide of a value towards a target, with separate rise and fall
// time constants. Values are stored plus 5 so that the recursion runs on
// numbers near 5 and never reaches subnormals.
class vmsp_smoother_lag_processor : public vmsp_block
{
public:
    // 5 ms both ways, divisor 1, value and target 0, 44100 Hz.
    vmsp_smoother_lag_processor() noexcept;
    ~vmsp_smoother_lag_processor() override;

    // Stores the rate, then updateCoefficients.
    void setSampleRate(float sampleRate) override;
    // Sets the target to x and takes one step; returns the new value.
    float processSample(float x) override;

    // The setters store every time, without comparing.
    // Time constant in seconds for a target above the value.
    virtual void setRiseTime(float seconds);
    // Time constant in seconds for a target at or below the value.
    virtual void setFallTime(float seconds);
    // Both times are divided by this.
    virtual void setTimeDivisor(int divisor);
    // New target; the value glides there.
    virtual void setTarget(float value);
    // Jumps to value at once (target and value).
    virtual void setValue(float value);
    // One step towards the target; returns the new value.
    virtual float getNextValue();
    // The value, without stepping.
    virtual float getValue();
    // Recomputes the rise and fall coefficients.
    virtual void updateCoefficients();

    // Puts the value back to 0 when it is NaN or infinite, from where it
    // glides to its target as after construction; a finite value keeps its
    // bits. The target is a setting and stays, finite or not.
    void resetNonFiniteState() noexcept;

    float riseTime;
    float fallTime;
    int timeDivisor;
    float riseCoeff;
    float fallCoeff;
    // Value plus 5.
    float current;
    // Target plus 5.
    float target;

    // The offset of current and target.
    static constexpr float valueOffset = 5.0f;

protected:
    // The pole e^(-1 / ((time / divisor) x rate)) for one time constant.
    float coefficientFor(float seconds) const noexcept;
    // current := (current - target) x c + target; returns current - 5.
    float stepWith(float coeff) noexcept;
};

// The same glide with one time constant in both directions (riseTime).
class vmsp_smoother : public vmsp_smoother_lag_processor
{
public:
    vmsp_smoother() noexcept;
    ~vmsp_smoother() override;

    // Sets the target to x and takes one step with the rise coefficient.
    float processSample(float x) override;
    // One step with the rise coefficient.
    float getNextValue() override;
    // Recomputes the rise coefficient only.
    void updateCoefficients() override;
    // The same as setRiseTime.
    virtual void setSmoothingTime(float seconds);
};

// The step is defined here so that the Mix smoother inlines into the caller's
// sample loop.

inline float vmsp_smoother_lag_processor::stepWith(float coeff) noexcept
{
    current = (current - target) * coeff + target;
    return current - valueOffset;
}

inline float vmsp_smoother::getNextValue()
{
    return stepWith(riseCoeff);
}
