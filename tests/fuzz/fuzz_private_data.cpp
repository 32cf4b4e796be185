// libFuzzer target: the decoder of JUCE's private data in a VST3 state
// (plugin/Stonemarch2PrivateData.h), two ways with each input.
//
// As private data: the input goes to the decoder as it is, in an allocation of
// its own size, so that AddressSanitizer catches a read beyond it and UBSan any
// undefined arithmetic; libFuzzer's time limit catches a loop that a count
// keeps going.
//
// As a recipe: the input chooses a tree that JUCE's ValueTree could hold (a
// type, properties of every type a var writes, sometimes named "Bypass",
// children, nested arrays, names and strings of any Unicode text), written by
// ValueTree::writeToStream. The decoder must read every such tree of at most
// limits::maxPrivateDataBytes and agree with JUCE's own reader on the bypass,
// and take every larger one for malformed. The process runs in the C locale,
// where JUCE's white space and case folding are the ASCII ones the decoder
// uses.

#include "Stonemarch2InputLimits.h"
#include "Stonemarch2PrivateData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Text of up to maxLength characters, most of them those that var's conversion
// of a string to bool looks at, the rest any Unicode scalar value but 0.
juce::String text(FuzzedDataProvider& in, int maxLength)
{
    static constexpr char likely[] = " \t\n\v\f\r-+0123456789tTrRuUeEyYsSx";
    juce::String result;

    for (auto i = in.ConsumeIntegralInRange(0, maxLength); --i >= 0;)
    {
        juce::juce_wchar c = 0;

        if (in.ConsumeBool())
            c = static_cast<juce::juce_wchar>(likely[in.ConsumeIntegralInRange<std::size_t>(0, sizeof(likely) - 2)]);
        else
        {
            c = static_cast<juce::juce_wchar>(in.ConsumeIntegralInRange<std::uint32_t>(1, 0x10ffff - 0x800));
            // No surrogates: they are no characters, and UTF-8 holds none.
            if (c >= 0xd800)
                c += 0x800;
        }

        result += juce::String::charToString(c);
    }

    return result;
}

juce::Identifier name(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return "Bypass";

    auto t = text(in, 6);
    return t.isEmpty() ? juce::String("n") : t;
}

juce::var value(FuzzedDataProvider& in, int arrayDepth)
{
    switch (in.ConsumeIntegralInRange(0, 9))
    {
        case 0:
            return in.ConsumeIntegralInRange(-2, 2);
        case 1:
            return in.ConsumeIntegral<int>();
        case 2:
            return static_cast<juce::int64>(in.ConsumeIntegral<std::int64_t>());
        case 3:
        {
            // Any bits: NaNs, infinities, subnormals and both zeros among them.
            const auto bits = in.ConsumeIntegral<std::uint64_t>();
            double d = 0.0;
            std::memcpy(&d, &bits, sizeof(d));
            return d;
        }
        case 4:
            return in.ConsumeBool();
        case 5:
            return text(in, 12);
        case 6:
        {
            // An array inside maxArrayDepth arrays is malformed.
            if (arrayDepth >= stonemarch::privatedata::maxArrayDepth)
                return {};

            juce::Array<juce::var> elements;
            for (auto i = in.ConsumeIntegralInRange(0, 3); --i >= 0;)
                elements.add(value(in, arrayDepth + 1));
            return elements;
        }
        case 7:
        {
            const auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 8));
            return juce::MemoryBlock(bytes.data(), bytes.size());
        }
        case 8:
            return juce::var::undefined();
        default:
            return {};
    }
}

juce::ValueTree tree(FuzzedDataProvider& in, int depth)
{
    juce::ValueTree result(name(in));

    // A name is set once: setting it again compares the values, and JUCE
    // compares two empty binary values with memcmp on null pointers.
    for (auto i = in.ConsumeIntegralInRange(0, 4); --i >= 0;)
    {
        const auto propertyName = name(in);
        const auto propertyValue = value(in, 0);

        if (!result.hasProperty(propertyName))
            result.setProperty(propertyName, propertyValue, nullptr);
    }

    for (auto i = depth < 6 ? in.ConsumeIntegralInRange(0, 3) : 0; --i >= 0;)
        result.appendChild(tree(in, depth + 1), nullptr);

    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        const std::vector<std::uint8_t> copy(data, data + size);
        (void)stonemarch::readPrivateBypass(copy.data(), copy.size());
    }

    FuzzedDataProvider in(data, size);
    juce::MemoryOutputStream out;
    tree(in, 0).writeToStream(out);

    const auto decoded = stonemarch::readPrivateBypass(out.getData(), out.getDataSize());

    if (out.getDataSize() > stonemarch::limits::maxPrivateDataBytes)
    {
        if (decoded.has_value())
            __builtin_trap();
        return 0;
    }

    const auto juceTree = juce::ValueTree::readFromData(out.getData(), out.getDataSize());
    const bool juceBypass = static_cast<bool>(juceTree.getProperty("Bypass", juce::var(false)));

    if (!decoded.has_value() || *decoded != juceBypass)
        __builtin_trap();

    return 0;
}
