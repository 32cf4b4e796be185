// libFuzzer target: any bytes as a preset file (what the preset menu, the
// arrows or a file chosen by hand hand over). The file is loaded into a new
// processor. A file it refuses must leave every value as it was; a file it
// takes must leave every value within 0..1; the preset saved from it must load
// into another processor with exactly those values, and saved again must come
// out byte for byte the same file.

#include "Stonemarch2AudioProcessor.h"
#include "../helpers/FloatBits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// The scratch folder below, once made.
std::string scratchPath;

void removeScratchFolder()
{
    if (scratchPath.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath, ignored);
}

// Reports a broken property and stops, as libFuzzer expects of a crash; the
// input is kept by libFuzzer, so the scratch folder goes.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_preset_file: %s\n", what);
    removeScratchFolder();
    __builtin_trap();
}

// Where the scratch folder goes: $TMPDIR when set, otherwise /dev/shm when
// there is one. Every input writes and replaces small files, and on a disk
// whose file system discards freed blocks that costs eight times the runs of
// a memory-backed folder.
std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0')
        return tmp;
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// A folder of this process's own under the temporary folder, removed when
// the fuzzer exits normally or a property breaks (not after a sanitizer
// report).
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = temporaryFolder() + "/sm2-fuzz-preset-file-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            fail("cannot make a scratch folder");
        scratchPath = pattern;
    }

    ~ScratchFolder() { removeScratchFolder(); }

    juce::File file(const char* name) const { return juce::File(scratchPath).getChildFile(name); }
};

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

    static const ScratchFolder scratch;
    const juce::File input = scratch.file("input.vmpreset");
    const juce::File saved = scratch.file("saved.vmpreset");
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

    // Written, read and written again: the same bytes. One exception: a
    // negative number too small for a double (such as -1e-400) is restored as
    // negative zero, which the file holds as "-0", and "-0" reads back as
    // plain zero (as juce::String::getDoubleValue reads it), so the first
    // save may differ from the second by that sign; from the second save on
    // the file must then stay the same.
    bool negativeZero = false;
    float values[Stonemarch2AudioProcessor::numParameters];
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
    {
        values[i] = loaded.getParameter(i);
        negativeZero = negativeZero || std::signbit(values[i]);
        if (values[i] == 0.0f)
            values[i] = 0.0f;
    }

    if (!loaded.savePresetFile(saved))
        fail("cannot save the loaded preset");
    juce::MemoryBlock previous = readFile(saved);

    for (int round = 0; round < (negativeZero ? 2 : 1); ++round)
    {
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
        if (round == 0 && negativeZero)
        {
            previous = next;
            continue;
        }
        if (next != previous)
        {
            std::fprintf(stderr, "saved:\n%s\nloaded and saved again:\n%s\n", previous.toString().toRawUTF8(),
                         next.toString().toRawUTF8());
            fail("a preset saved, loaded and saved again changed");
        }
    }
    return 0;
}
