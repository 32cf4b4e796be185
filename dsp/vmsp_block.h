#pragma once

#include <atomic>

// The library's process-wide sample rate and its reciprocal, written by
// vmsp_setSampleRate and read by the envelope follower. Every processor
// instance in the process shares this pair and may write it from its own audio
// thread, so both are atomics; relaxed ordering is enough because each value
// stands alone and nothing else is published through them.
extern std::atomic<float> vmsp_sampleRate;
extern std::atomic<float> vmsp_inverseSampleRate;

// Sets the process-wide pair: the rate, and 1 / rate in single precision.
void vmsp_setSampleRate(float sampleRate);

// True when a compare-and-update setter must store `incoming`: the values
// compare unequal, or either is NaN (+0 and -0 compare equal).
inline bool vmsp_valueChanged(float stored, float incoming) noexcept
{
    return !(incoming == stored);
}

// Base of every signal-processing block: its own sample rate with two values
// derived from it, per-sample processing and a block loop built on it.
// A block is a plain object kept by value; it allocates nothing.
class vmsp_block
{
public:
    // Starts at 44100 Hz.
    vmsp_block() noexcept;
    // Nothing to release.
    virtual ~vmsp_block();

    // Clears the processing state; nothing in the base.
    virtual void reset();
    // Stores the rate, its reciprocal and the samples per millisecond; keeps
    // every processing state.
    virtual void setSampleRate(float sampleRate);
    // Generic numbered parameter entry; nothing in the base.
    virtual void setParameter(int id, float value);
    // One sample in, one sample out; the base passes the input through.
    virtual float processSample(float input);
    // output[i] := processSample(input[i]) for every i; input and output may
    // be the same buffer. numSamples must not be negative.
    virtual void processBlock(const float* input, float* output, int numSamples);
    // Switches a pass-through on or off; nothing in the base.
    virtual void setBypass(bool bypassed);

    float sampleRate;
    float inverseSampleRate;
    float samplesPerMillisecond;
};
