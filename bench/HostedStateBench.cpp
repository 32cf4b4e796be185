// Cost of the slowest states known at each limit of the VST3 wrapper's state
// reading, applied through IComponent::setState of the built bundle, measured
// against applying a normal state (the processor's block and the bypass, as
// the wrapper writes them) through the same call on the same instance, in the
// same iterations (AlternateTiming.h).
//
// Counters of every case (wall time of one setState call):
//   subject_us  the state at the limit
//   normal_us   the normal state
//   ratio       subject / normal
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// for medians.

#include "AlternateTiming.h"
#include "HostedState.h"
#include "Stonemarch2InputLimits.h"
#include "Stonemarch2PrivateData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using namespace hosttest;
using stonemarch::limits::maxPrivateDataBytes;
using stonemarch::limits::maxUnsizedStreamBytes;
using stonemarch::limits::maxVst3StateBytes;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A tree of the wrapper's type; body writes its properties and children.
juce::MemoryBlock privateTree(const std::function<void(juce::MemoryOutputStream&)>& body)
{
    juce::MemoryOutputStream out;
    out.writeString(privateDataMagic);
    body(out);
    return out.getMemoryBlock();
}

// A two-character name, distinct for every index below 94 * 94.
juce::String twoCharacterName(int index)
{
    const auto first = static_cast<juce::juce_wchar>('!' + index / 94);
    const auto second = static_cast<juce::juce_wchar>('!' + index % 94);
    return juce::String::charToString(first) + juce::String::charToString(second);
}

// The number of four-byte items that fill maxPrivateDataBytes after the type,
// a three-byte count and the byte that ends the tree.
int fourByteItems()
{
    return static_cast<int>((maxPrivateDataBytes - sizeof(privateDataMagic) - 3 - 1) / 4);
}

// As many properties as fit: distinct two-character names without a value, four
// bytes each, every name compared with "Bypass".
juce::MemoryBlock manyProperties()
{
    return privateTree(
        [](juce::MemoryOutputStream& out)
        {
            out.writeCompressedInt(fourByteItems());
            for (int i = 0; i < fourByteItems(); ++i)
            {
                out.writeString(twoCharacterName(i));
                out.writeCompressedInt(0);
            }
            out.writeCompressedInt(0);
        });
}

// As many children as fit, each a tree of four bytes.
juce::MemoryBlock manyChildren()
{
    return privateTree(
        [](juce::MemoryOutputStream& out)
        {
            out.writeCompressedInt(0);
            out.writeCompressedInt(fourByteItems());
            for (int i = 0; i < fourByteItems(); ++i)
            {
                out.writeString("a");
                out.writeCompressedInt(0);
                out.writeCompressedInt(0);
            }
        });
}

// The wrapper's tree with "Bypass" holding value, as JUCE writes it.
juce::MemoryBlock bypassHolding(const juce::var& value)
{
    juce::ValueTree tree(privateDataMagic);
    tree.setProperty("Bypass", value, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// "Bypass" holding arrays nested as deep as is read, the innermost holding as
// many void values as fit in maxPrivateDataBytes: each array's size is checked
// against its content.
juce::MemoryBlock nestedArrays()
{
    const auto withVoids = [](int numValues)
    {
        juce::Array<juce::var> voids;
        voids.resize(numValues);
        juce::var value(voids);
        for (int level = 1; level < stonemarch::privatedata::maxArrayDepth; ++level)
            value = juce::Array<juce::var> { value };
        return bypassHolding(value);
    };

    // Each void takes a byte; the sizes of the arrays grow by a byte now and then.
    auto numValues = static_cast<int>(maxPrivateDataBytes - withVoids(0).getSize());
    while (withVoids(numValues).getSize() > maxPrivateDataBytes)
        --numValues;
    return withVoids(numValues);
}

// "Bypass" holding a string as long as fits: white space, then zeros, which
// var's conversion to bool reads through as a number before it compares the
// text with "true" and "yes".
juce::MemoryBlock longBypassString()
{
    const auto withLength = [](int length)
    {
        return bypassHolding(juce::String::repeatedString(" ", length / 2)
                             + juce::String::repeatedString("0", length - length / 2));
    };

    auto length = static_cast<int>(maxPrivateDataBytes - withLength(0).getSize());
    while (withLength(length).getSize() > maxPrivateDataBytes)
        --length;
    return withLength(length);
}

juce::MemoryBlock withPrivateData(const juce::MemoryBlock& data)
{
    return joined(processorBlock(), trailer(data, data.getSize()));
}

struct Shape
{
    bool sized;
    bool endless;
    juce::MemoryBlock state;
};

Shape shapeOf(int index)
{
    switch (index)
    {
        case 0:
            return { true, false, withPrivateData(manyProperties()) };
        case 1:
            return { true, false, withPrivateData(manyChildren()) };
        case 2:
            return { true, false, withPrivateData(nestedArrays()) };
        case 3:
            return { true, false, withPrivateData(longBypassString()) };
        case 4:
            return { false, false, stateOfSize(maxUnsizedStreamBytes) };
        case 5:
            return { false, true, joined(processorBlock(), wellFormedTrailer(true)) };
        default:
            return { true, false, stateOfSize(maxVst3StateBytes) };
    }
}

const char* const shapeNames[] = { "private data of many properties", "private data of many children",
                                   "private data of nested arrays",   "private data of a long string",
                                   "unsized stream at its limit",     "endless unsized stream",
                                   "sized stream at its limit" };

juce::String bundlePath()
{
    // The build tree holds the library in Stonemarch2.vst3/Contents/<arch>-linux.
    return juce::File(STONEMARCH_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

double secondsToApply(Vst::IComponent& component, const Shape& shape)
{
    HostStream stream(shape.state, shape.sized, 1 << 30, Count::honest);
    if (shape.endless)
        stream.makeEndless();

    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(component.setState(&stream));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: the shape's index in shapeNames.
void SetStateVsNormal(benchmark::State& state)
{
    const auto index = static_cast<int>(state.range(0));
    state.SetLabel(shapeNames[index]);

    juce::String error;
    auto instance = createBundleInstance(bundlePath(), sampleRate, blockSize, error);
    auto* component = instance != nullptr ? componentOf(*instance) : nullptr;
    if (component == nullptr)
    {
        state.SkipWithError(("the bundle could not be loaded: " + error).toRawUTF8());
        return;
    }

    const auto subject = shapeOf(index);
    const Shape normal { true, false, joined(processorBlock(), wellFormedTrailer(true)) };

    double subjectSeconds = 0.0;
    double normalSeconds = 0.0;
    stonemarch::timeAlternately(
        state, [&] { return secondsToApply(*component, subject); }, [&] { return secondsToApply(*component, normal); },
        subjectSeconds, normalSeconds);

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["subject_us"] = subjectSeconds / iterations * 1e6;
    state.counters["normal_us"] = normalSeconds / iterations * 1e6;
    state.counters["ratio"] = subjectSeconds / normalSeconds;
}

BENCHMARK(SetStateVsNormal)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The wrapper runs setState on the message thread: this one.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The private data of the first four shapes is the most that is decoded,
    // and well-formed, or the benchmark measures a refusal.
    for (const auto& data : { manyProperties(), manyChildren(), nestedArrays(), longBypassString() })
    {
        if (data.getSize() != maxPrivateDataBytes
            || !stonemarch::readPrivateBypass(data.getData(), data.getSize()).has_value())
        {
            std::fprintf(stderr, "a private data shape of %zu bytes is not read\n", data.getSize());
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
