// libFuzzer target: what the plug-in writes, it reads back. The input gives
// six values in 0..1 (subnormals and negative zero among them) and a preset
// name made of any characters a name can hold: ASCII with its control
// characters, XML's special characters, anything up to U+10FFFF, and the lone
// surrogates that a name read from a UTF-16 file keeps. Then
// - the preset text copied (getPresetAsText) and pasted (loadPresetFromText)
//   gives back the six values bit for bit and the same name;
// - the preset file saved (savePresetFile) and loaded (loadPresetFile) gives
//   back the six values bit for bit and the name of the file, which is the
//   name itself wherever a file can be called so;
// - the host state written and applied gives back the values its texts
//   denote, and written again the same bytes.
// Any difference stops the run.

#include "FuzzScratchFolder.h"
#include "Stonemarch2AudioProcessor.h"
#include "../helpers/FloatBits.h"
#include "Stonemarch2InputLimits.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
constexpr int numParameters = Stonemarch2AudioProcessor::numParameters;

[[noreturn]] void fail(const char* what)
{
    fuzzscratch::fail("fuzz_round_trip", what);
}

// Reads the input front to back; zeros once it is used up.
class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data(data),
          size(size)
    {
    }

    bool empty() const { return position >= size; }

    std::uint32_t take(int numBytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | (position < size ? data[position++] : 0u);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Any float from 0 to 1: every bit pattern from +0 to 1.0, and -0.
float valueFrom(std::uint32_t bits)
{
    const std::uint32_t pattern = (bits & 0x7fffffffu) % (bitsOf(1.0f) + 1u);
    if (pattern == 0 && (bits & 0x80000000u) != 0)
        return -0.0f;
    return fromBits(pattern);
}

// One character per step, of a kind the first byte chooses.
juce::String nameFrom(Input& input)
{
    static const char special[] = { '&', '<', '>', '"', '\'', ' ', '\t', '\n', '\r', '/', '.', ';', '#' };
    juce::String name;
    int length = 0;

    while (!input.empty() && length < stonemarch::limits::maxPresetNameLength)
    {
        const std::uint32_t kind = input.take(1);
        juce::juce_wchar c = 0;
        switch (kind % 5)
        {
            case 0:
                c = static_cast<juce::juce_wchar>(input.take(1) % 0x7f);
                break;
            case 1:
                c = static_cast<juce::juce_wchar>(special[input.take(1) % sizeof(special)]);
                break;
            case 2:
                c = static_cast<juce::juce_wchar>(0xd800 + input.take(2) % 0x800);
                break;
            case 3:
                c = static_cast<juce::juce_wchar>(0x10000 + input.take(3) % 0x100000);
                break;
            default:
                c = static_cast<juce::juce_wchar>(input.take(3) % 0x110000);
                break;
        }

        // A juce::String ends at a zero character.
        if (c == 0)
            continue;
        name += c;
        ++length;
    }
    return name;
}

bool sameName(const juce::String& a, const juce::String& b)
{
    return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0;
}

void checkValues(Stonemarch2AudioProcessor& p, const float (&expected)[numParameters], const char* what)
{
    for (int i = 0; i < numParameters; ++i)
        if (bitsOf(p.getParameter(i)) != bitsOf(expected[i]))
        {
            std::fprintf(stderr, "parameter %d: 0x%08x, expected 0x%08x\n", i, bitsOf(p.getParameter(i)),
                         bitsOf(expected[i]));
            fail(what);
        }
}

// The file name a preset of this name is saved under: the name itself where
// a file can be called so; otherwise without its slashes, cut to what a file
// name holds, and "_" for no name (".vmpreset" alone has no name to give).
juce::String fileNameFor(const juce::String& name)
{
    juce::String fileName = name.isEmpty() ? juce::String("_") : name.replaceCharacter('/', '_');
    const size_t room = 255 - std::strlen(".vmpreset");
    while (fileName.getNumBytesAsUTF8() > room)
        fileName = fileName.dropLastCharacters(1);
    return fileName;
}

// The six values a state block's text holds, each read as the float nearest
// to its decimal text.
void stateValues(const juce::MemoryBlock& block, float (&values)[numParameters])
{
    const std::string text(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    for (int i = 0; i < numParameters; ++i)
    {
        const std::string open = "<" + std::to_string(i) + ">";
        const auto start = text.find(open);
        if (start == std::string::npos)
            fail("a state block lacks a value");
        const char* first = text.data() + start + open.size();
        const char* last = text.data() + text.find('<', start + 1);
        const auto result = std::from_chars(first, last, values[i]);
        if (result.ec != std::errc() || result.ptr != last)
            fail("a state value is not a number");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzzscratch::Folder scratch("fuzz-round-trip");

    Input input(data, size);
    float values[numParameters];
    for (auto& v : values)
        v = valueFrom(input.take(4));
    const juce::String name = nameFrom(input);

    Stonemarch2AudioProcessor source;
    for (int i = 0; i < numParameters; ++i)
        source.setParameter(i, values[i]);
    checkValues(source, values, "a value set did not stay as it was");

    // Preset text: copied and pasted.
    source.setPresetName(name);
    juce::String text;
    source.getPresetAsText(text);
    {
        Stonemarch2AudioProcessor pasted;
        pasted.loadPresetFromText(text);
        if (!sameName(pasted.presetName, name))
            fail("pasted preset text gave another name");
        checkValues(pasted, values, "pasted preset text gave other values");
    }

    // Preset file: saved and loaded.
    const juce::String fileName = fileNameFor(name);
    const juce::File file(juce::String(fuzzscratch::path()) + "/" + fileName + ".vmpreset");
    if (!source.savePresetFile(file))
        fail("a preset could not be saved");
    if (!sameName(source.presetName, fileName))
        fail("a saved preset is not named after its file");
    {
        Stonemarch2AudioProcessor loaded;
        loaded.loadPresetFile(file);
        if (!sameName(loaded.presetName, fileName))
            fail("a loaded preset file gave another name");
        checkValues(loaded, values, "a loaded preset file gave other values");
    }
    file.deleteFile();

    // Host state: written, applied and written again.
    juce::MemoryBlock state;
    source.getStateInformation(state);
    float denoted[numParameters];
    stateValues(state, denoted);
    {
        Stonemarch2AudioProcessor restored;
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        checkValues(restored, denoted, "a restored state gave other values than its texts");

        juce::MemoryBlock again;
        restored.getStateInformation(again);
        if (again != state)
            fail("a state written, applied and written again changed");
    }
    return 0;
}
