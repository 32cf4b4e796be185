#pragma once

#include <atomic>

// Parameter numbers of vmsp_envelope_follower::setParameter.
namespace EnvelopeParam
{
enum Id : int
{
    RiseTime = 530,
    FallTime = 531,
    Input = 540
};
} // namespace EnvelopeParam

// Follows an input with separate rise and fall time constants (the
// gain-reduction meter). It keeps no sample rate of its own: its coefficients
// come from the process-wide vmsp_sampleRate, or from a rate handed to
// updateCoefficientsForRate.
struct vmsp_envelope_follower
{
    // Starts as init leaves it.
    vmsp_envelope_follower() noexcept;

    // Both times 1 ms with their coefficients; value and input 0.
    void init() noexcept;
    // RiseTime and FallTime store a time in seconds and recompute its
    // coefficient; Input stores the input only; other ids are ignored.
    void setParameter(int id, float v) noexcept;
    // Both coefficients from the stored times and the current vmsp_sampleRate.
    void updateCoefficients() noexcept;
    // Both coefficients from the stored times and the given rate in Hz.
    void updateCoefficientsForRate(float sampleRate) noexcept;
    // One step towards x; returns the new value.
    float process(float x) noexcept;
    // The follower's output.
    float getValue() const noexcept;
    // Puts value and input back to 0 when value is NaN or infinite; a finite
    // value keeps both as they are.
    void resetNonFiniteState() noexcept;

    float riseTime;
    float fallTime;
    float riseCoeff;
    float fallCoeff;
    // Stepped on the audio thread and read by the editor's meter on the
    // message thread: atomic, relaxed (a lone value, nothing ordered by it).
    std::atomic<float> value;
    float input;
};

// The step is defined here so that the meter inlines into the caller's sample
// loop.
inline float vmsp_envelope_follower::process(float x) noexcept
{
    input = x;
    const float previous = value.load(std::memory_order_relaxed);
    // Equality and NaN take the fall coefficient.
    const float coeff = x > previous ? riseCoeff : fallCoeff;
    const float next = (previous - x) * coeff + x;
    value.store(next, std::memory_order_relaxed);
    return next;
}
