// Cost of reading many inputs in a row at each of the plug-in's XML entrances,
// every input at the entrance's size limit and full of names that no earlier
// input held (XmlShapes.h, makeNamesInput): the tags of a host state's
// children, the attributes of a preset. JUCE puts every name it parses into
// one process-wide pool, a sorted array; the entrances empty it of them again
// after each read, so that the last input costs what the first did and the
// heap stays where it was.
//
// One benchmark per entrance, one iteration of --inputs=N reads (1000 unless
// told otherwise; the test suite's smoke run reads a few). Counters:
//   time_ratio      median thread CPU time of the last reads / of the first
//                   (a twentieth of the reads, at most 50, at each end)
//   first_ms        the median of the first reads
//   last_ms         the median of the last reads
//   heap_ratio      heap bytes in use after the last read / after the first
//                   (glibc's mallinfo2; not measured under AddressSanitizer,
//                   which keeps a heap of its own: 0 then)
//   heap_first_MB   heap bytes in use after the first read
//   heap_last_MB    heap bytes in use after the last read
// Every entrance should keep time_ratio under 2 and heap_ratio near 1.

#include "EntranceReading.h"
#include "Stonemarch2AudioProcessor.h"
#include "TemporaryFolder.h"
#include "XmlShapes.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STONEMARCH_HEAP_OF_ITS_OWN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STONEMARCH_HEAP_OF_ITS_OWN 1
#endif

namespace
{
using stonemarch::xmlshapes::Encoding;
using stonemarch::xmlshapes::Entrance;

int numInputs = 1000;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Bytes in use on the heap; 0 where it cannot be told.
double heapBytesInUse()
{
#if defined(STONEMARCH_HEAP_OF_ITS_OWN)
    return 0.0;
#else
    return static_cast<double>(mallinfo2().uordblks);
#endif
}

// Three letters for each input number, so that no two inputs share a name,
// descending: every input's names sort before all earlier ones, and each
// insertion into JUCE's sorted pool moves every name earlier inputs left there.
std::string prefixFor(int input)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const auto base = static_cast<int>(letters.size());
    int rank = base * base * base - 1 - input % (base * base * base);
    std::string prefix(3, ' ');
    for (int i = 2; i >= 0; --i)
    {
        prefix[static_cast<size_t>(i)] = letters[static_cast<size_t>(rank % base)];
        rank /= base;
    }
    return prefix;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Arguments: entrance, encoding (preset files).
void ReadInputsOfNewNames(benchmark::State& state, Entrance entrance, Encoding encoding)
{
    const stonemarchtest::TemporaryFolder scratch("repeated-reading-bench");
    const juce::File file = juce::File(scratch.path()).getChildFile("input.vmpreset");
    const std::size_t size = stonemarch::xmlshapes::limitOf(entrance);

    Stonemarch2AudioProcessor processor;
    std::vector<double> seconds;
    seconds.reserve(static_cast<size_t>(numInputs));
    double heapAfterFirst = 0.0;
    double heapAfterLast = 0.0;
    double totalSeconds = 0.0;

    for (auto _ : state)
    {
        for (int k = 0; k < numInputs; ++k)
        {
            {
                const auto input = stonemarch::xmlshapes::makeNamesInput(entrance, encoding, size, prefixFor(k));
                const auto text = juce::String::fromUTF8(input.bytes.data(), static_cast<int>(input.bytes.size()));
                if (entrance == Entrance::presetFile)
                    file.replaceWithData(input.bytes.data(), input.bytes.size());
                processor.presetName = "Not read";

                const double start = threadSeconds();
                stonemarch::xmlshapes::readAtEntrance(processor, entrance, input.bytes, file, text);
                seconds.push_back(threadSeconds() - start);

                const bool applied = entrance == Entrance::stateBlock
                                         ? processor.getParameter(3) == 0.75f
                                         : processor.presetName
                                               == juce::String::fromUTF8(input.presetName.data(),
                                                                         static_cast<int>(input.presetName.size()));
                if (!applied)
                {
                    state.SkipWithError("an input was not applied");
                    return;
                }
            }

            const double heap = heapBytesInUse();
            if (k == 0)
                heapAfterFirst = heap;
            heapAfterLast = heap;
        }

        for (const double s : seconds)
            totalSeconds += s;
        state.SetIterationTime(totalSeconds);
    }

    const auto group = static_cast<std::ptrdiff_t>(std::clamp(numInputs / 20, 1, 50));
    const double first = median(std::vector<double>(seconds.begin(), seconds.begin() + group));
    const double last = median(std::vector<double>(seconds.end() - group, seconds.end()));
    state.counters["time_ratio"] = last / first;
    state.counters["first_ms"] = first * 1e3;
    state.counters["last_ms"] = last * 1e3;
    state.counters["heap_ratio"] = heapAfterFirst > 0.0 ? heapAfterLast / heapAfterFirst : 0.0;
    state.counters["heap_first_MB"] = heapAfterFirst / 1e6;
    state.counters["heap_last_MB"] = heapAfterLast / 1e6;
}

void registerBenchmarks()
{
    for (const auto& e : stonemarch::xmlshapes::allEntrances())
    {
        const std::string name = std::string("ReadInputsOfNewNames/") + e.name;
        benchmark::RegisterBenchmark(name.c_str(), ReadInputsOfNewNames, e.entrance, e.encoding)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // --inputs=N is this program's; everything else goes to Google Benchmark.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind("--inputs=", 0) == 0)
            numInputs = std::max(2, std::atoi(argument.c_str() + 9));
        else
            arguments.push_back(argv[i]);
    }

    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
