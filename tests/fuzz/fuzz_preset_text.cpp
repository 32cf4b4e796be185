// libFuzzer target: any bytes as preset text (what a paste from the clipboard
// hands over). The text is applied to a new processor, whose values must then
// lie within 0..1, which writes its preset text again and reads that back.

#include "Stonemarch2AudioProcessor.h"

#include <cstddef>
#include <cstdint>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    Stonemarch2AudioProcessor p;
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    p.loadPresetFromText(text);

    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        // Restored values stay within 0..1, whatever the text holds.
        const float value = p.getParameter(i);
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();
        (void)p.getParameterText(i);
    }

    juce::String written;
    p.getPresetAsText(written);
    p.loadPresetFromText(written);
    return 0;
}
