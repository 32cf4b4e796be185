// libFuzzer target: any bytes as a host state block. The block is applied to a
// new processor, whose values must then lie within 0..1, which answers the
// host's usual questions, writes its state again and processes a little audio
// with whatever values it took.

#include "Stonemarch2AudioProcessor.h"

#include <cstddef>
#include <cstdint>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, 44100.0, 64);
    p.setStateInformation(data, static_cast<int>(size));

    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        // Restored values stay within 0..1, whatever the block holds.
        const float value = p.getParameter(i);
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();

        (void)p.getParameter(i);
        (void)p.getParameterText(i);
        (void)p.getParameterText(i, 8);
    }

    juce::MemoryBlock state;
    p.getStateInformation(state);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample(0, i, (i % 2 == 0) ? 0.5f : -0.5f);
        buffer.setSample(1, i, 0.25f);
    }
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    (void)p.getGainReductionMeter();
    return 0;
}
