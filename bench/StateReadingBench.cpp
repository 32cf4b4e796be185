// Cost of reading the slowest XML shapes known (XmlShapes.h) at each of the
// plug-in's XML entrances, each at exactly that entrance's size limit,
// measured against applying a normal input of the same entrance (the state
// block, preset file or preset text the plug-in itself writes), timed in the
// same benchmark iteration so that a loaded machine slows both alike.
//
// Counters of every case (thread CPU time):
//   ratio       one read of the shape / one read of the normal input
//   shape_ms    one read of the shape
//   normal_us   one read of the normal input
// A host calls these readers on its message thread: every shape must stay
// well under 20 ms there. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.

#include "AlternateTiming.h"
#include "EntranceReading.h"
#include "Stonemarch2AudioProcessor.h"
#include "TemporaryFolder.h"
#include "XmlShapes.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
using stonemarch::xmlshapes::Encoding;
using stonemarch::xmlshapes::Entrance;
using stonemarch::xmlshapes::Shape;

// Normal inputs are read this many times per iteration: one read takes
// microseconds.
constexpr int normalReadsPerIteration = 50;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A scratch folder for the preset files, removed at exit.
const juce::File& scratchFolder()
{
    static const stonemarchtest::TemporaryFolder scratch("state-reading-bench");
    static const juce::File folder(scratch.path());
    return folder;
}

// Reads one input at its entrance: the bytes as a state block, as a file's
// content (written once, read each time) or as pasted text.
class Reader
{
public:
    Reader(Stonemarch2AudioProcessor& processor, Entrance entrance, const std::string& bytes, const char* fileName)
        : processor(processor),
          entrance(entrance),
          bytes(bytes),
          text(juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())))
    {
        if (entrance == Entrance::presetFile)
        {
            file = scratchFolder().getChildFile(fileName);
            file.replaceWithData(bytes.data(), bytes.size());
        }
    }

    void read() { stonemarch::xmlshapes::readAtEntrance(processor, entrance, bytes, file, text); }

private:
    Stonemarch2AudioProcessor& processor;
    Entrance entrance;
    std::string bytes;
    juce::String text;
    juce::File file;
};

// What the plug-in writes for the entrance.
std::string normalInput(Stonemarch2AudioProcessor& processor, Entrance entrance)
{
    if (entrance == Entrance::stateBlock)
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return std::string(static_cast<const char*>(block.getData()), block.getSize());
    }

    if (entrance == Entrance::presetFile)
    {
        const auto file = scratchFolder().getChildFile("Normal.vmpreset");
        processor.savePresetFile(file);
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    juce::String text;
    processor.getPresetAsText(text);
    return text.toStdString();
}

// Arguments: entrance, encoding (preset files), shape.
void ReadShapeAtLimitVsNormal(benchmark::State& state, Entrance entrance, Encoding encoding, Shape shape)
{
    const auto input =
        stonemarch::xmlshapes::makeInput(shape, entrance, encoding, stonemarch::xmlshapes::limitOf(entrance));

    Stonemarch2AudioProcessor processor;
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
        processor.setParameter(i, 0.1f * static_cast<float>(i + 1));
    processor.setPresetName("Normal");

    Reader shapeReader(processor, entrance, input.bytes, "Shape.vmpreset");
    Reader normalReader(processor, entrance, normalInput(processor, entrance), "Normal.vmpreset");

    double shapeSeconds = 0.0;
    double normalSeconds = 0.0;

    auto timeShape = [&]
    {
        // The entrance itself empties JUCE's string pool of the shape's names
        // again, within the time taken: the next read inserts them all anew.
        const double start = threadSeconds();
        shapeReader.read();
        return threadSeconds() - start;
    };
    auto timeNormal = [&]
    {
        const double start = threadSeconds();
        for (int i = 0; i < normalReadsPerIteration; ++i)
            normalReader.read();
        return (threadSeconds() - start) / normalReadsPerIteration;
    };

    stonemarch::timeAlternately(state, timeShape, timeNormal, shapeSeconds, normalSeconds);

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = shapeSeconds / normalSeconds;
    state.counters["shape_ms"] = shapeSeconds / iterations * 1e3;
    state.counters["normal_us"] = normalSeconds / iterations * 1e6;
}

const bool registered = []
{
    for (const auto& c : stonemarch::xmlshapes::allCases())
    {
        const std::string name = std::string("ReadAtLimitVsNormal/") + c.entranceName + "/" + c.shapeName;
        benchmark::RegisterBenchmark(name.c_str(), ReadShapeAtLimitVsNormal, c.entrance, c.encoding, c.shape)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
