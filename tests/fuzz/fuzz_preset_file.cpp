// libFuzzer target: any bytes as a preset file (what the preset menu, the
// arrows or a file chosen by hand hand over). The file is loaded into a new
// processor. A file it refuses must leave every value as it was; a file it
// takes must leave every value within 0..1; the preset saved from it must load
// into another processor with exactly those values, and saved again must come
// out byte for byte the same file.

#include "FuzzScratchFolder.h"
#include "Stonemarch2AudioProcessor.h"
#include "../helpers/FloatBits.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
[[noreturn]] void fail(const char* what)
{
    fuzzscratch::fail("fuzz_preset_file", what);
}

juce::File scratchFile(const char* name)
{
    return juce::File(fuzzscratch::path()).getChildFile(name);
}

// Writes the bytes as they are (an empty input gives an empty file).
void writeFile(const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        fail("cannot write the input file");
}

juce::MemoryBlock readFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        fail("cannot read a saved preset back");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    static const fuzzscratch::Folder scratch("fuzz-preset-file");
    const juce::File input = scratchFile("input.vmpreset");
    const juce::File saved = scratchFile("saved.vmpreset");
    writeFile(input, data, size);

    Stonemarch2AudioProcessor loaded;
    float before[Stonemarch2AudioProcessor::numParameters];
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
        before[i] = loaded.getParameter(i);

    loaded.loadPresetFile(input);

    if (loaded.presetName == "Error Loading Preset")
    {
        // A refused file changes no value.
        for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
            if (!sameBits(loaded.getParameter(i), before[i]))
                fail("a refused file changed a value");
        return 0;
    }

    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
    {
        // Restored values stay within 0..1, whatever the file holds.
        const float value = loaded.getParameter(i);
        if (!(value >= 0.0f && value <= 1.0f))
            fail("a loaded value lies outside 0..1");
    }

    // Written, read and written again: the same values and the same bytes
    // (negative zero, which a negative number too small for a double such as
    // -1e-400 is restored as, included).
    float values[Stonemarch2AudioProcessor::numParameters];
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
        values[i] = loaded.getParameter(i);

    if (!loaded.savePresetFile(saved))
        fail("cannot save the loaded preset");
    const juce::MemoryBlock previous = readFile(saved);

    Stonemarch2AudioProcessor reloaded;
    reloaded.loadPresetFile(saved);
    if (reloaded.presetName != "saved")
        fail("a saved preset did not load under its file's name");
    // The file brings back exactly the values it was saved from.
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
        if (!sameBits(reloaded.getParameter(i), values[i]))
            fail("a saved preset loaded with other values");
    if (!reloaded.savePresetFile(saved))
        fail("cannot save the reloaded preset");

    const juce::MemoryBlock next = readFile(saved);
    if (next != previous)
    {
        std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", previous.toString().toRawUTF8(),
                     next.toString().toRawUTF8());
        fail("a preset saved, loaded and saved again changed");
    }
    return 0;
}
