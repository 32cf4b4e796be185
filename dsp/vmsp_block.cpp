#include "vmsp_block.h"

std::atomic<float> vmsp_sampleRate { 44100.0f };
std::atomic<float> vmsp_inverseSampleRate { 1.0f / 44100.0f };

void vmsp_setSampleRate(float sampleRate)
{
    vmsp_sampleRate.store(sampleRate, std::memory_order_relaxed);
    vmsp_inverseSampleRate.store(1.0f / sampleRate, std::memory_order_relaxed);
}

vmsp_block::vmsp_block() noexcept
    : sampleRate(44100.0f),
      inverseSampleRate(1.0f / 44100.0f),
      // The single-precision product, as setSampleRate forms it: 44.100002.
      samplesPerMillisecond(44100.0f * 0.001f)
{
}

vmsp_block::~vmsp_block() = default;

void vmsp_block::reset()
{
}

void vmsp_block::setSampleRate(float newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
    // A product with the float constant 0.001, not a division by 1000: the
    // two differ in the last bit for common rates.
    samplesPerMillisecond = newSampleRate * 0.001f;
}

void vmsp_block::setParameter(int, float)
{
}

float vmsp_block::processSample(float input)
{
    return input;
}

void vmsp_block::processBlock(const float* input, float* output, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        output[i] = processSample(input[i]);
}

void vmsp_block::setBypass(bool)
{
}
