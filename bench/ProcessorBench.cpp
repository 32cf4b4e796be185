// Cost of the processor's processBlock, measured against the floor of its own
// arithmetic: the same exact computation written as one plain loop
// (FloorLoop.h), run on the same buffers in the same benchmark iteration, so
// that the ratio processBlock / floor comes from one run and a loaded machine
// slows both alike. Beside it the chain a developer would otherwise assemble
// from JUCE's DSP module (a compressor, a first-order low-pass at 9200 Hz and
// a dry/wet mixer), measured against the same floor.
//
// Counters of every case (per sample frame: one sample in mono, a pair in
// stereo; thread CPU time):
//   subject_ns  the processor (or the JUCE chain)
//   floor_ns    the plain loop
//   ratio       subject / floor
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// for medians.

#include "AlternateTiming.h"
#include "FloorLoop.h"
#include "Stonemarch2AudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
// Two seconds: one pass of the signal is one benchmark iteration.
constexpr int signalLength = 96000;

enum class Signal
{
    noise,
    music
};

// Noise at a level that keeps the compressor working, with a slow swell so
// that it attacks and releases.
juce::AudioBuffer<float> makeNoise(int numChannels)
{
    juce::AudioBuffer<float> signal(numChannels, signalLength);
    juce::Random random(0x5703);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int j = 0; j < signalLength; ++j)
        {
            const float swell = 0.5f + 0.5f * std::sin(static_cast<float>(j) * 0.0005f);
            signal.setSample(ch, j, swell * (random.nextFloat() * 2.0f - 1.0f));
        }

    return signal;
}

// Something like music: notes of three partials with a quick attack and an
// exponential decay, a new note every 250 ms at levels from quiet to loud,
// and a noise burst ("drum") every 500 ms; scaled so that the peak sits just
// below full scale. The channels differ slightly in pitch and pan.
juce::AudioBuffer<float> makeMusic(int numChannels)
{
    juce::AudioBuffer<float> signal(numChannels, signalLength);
    juce::Random random(0x11c3);
    const float notes[] = { 110.0f, 146.8f, 164.8f, 220.0f, 196.0f, 130.8f, 246.9f, 174.6f };
    const float levels[] = { 0.3f, 0.6f, 1.0f, 0.15f, 0.8f, 0.05f, 0.5f, 0.9f };
    const int noteLength = static_cast<int>(sampleRate * 0.25);
    const int drumLength = static_cast<int>(sampleRate * 0.5);
    const float twoPi = 6.2831853f;

    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float detune = 1.0f + 0.003f * static_cast<float>(ch);
        const float pan = ch == 0 ? 1.0f : 0.8f;
        for (int j = 0; j < signalLength; ++j)
        {
            const int note = (j / noteLength) % 8;
            const float t = static_cast<float>(j % noteLength) / static_cast<float>(sampleRate);
            const float attack = std::fmin(1.0f, t / 0.005f);
            const float noteEnvelope = attack * std::exp(-t * 6.0f) * levels[note];
            const float phase = twoPi * notes[note] * detune * t;
            const float tone = std::sin(phase) + 0.5f * std::sin(2.0f * phase) + 0.25f * std::sin(3.0f * phase);

            const float td = static_cast<float>(j % drumLength) / static_cast<float>(sampleRate);
            const float drum = (random.nextFloat() * 2.0f - 1.0f) * std::exp(-td * 30.0f);

            const float v = pan * noteEnvelope * tone + drum;
            signal.setSample(ch, j, v);
            peak = std::fmax(peak, std::fabs(v));
        }
    }

    signal.applyGain(0.98f / peak);
    return signal;
}

juce::AudioBuffer<float> makeSignal(Signal kind, int numChannels)
{
    return kind == Signal::noise ? makeNoise(numChannels) : makeMusic(numChannels);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One pass of the whole signal through process(block), block by block; each
// block is first copied into the work buffer (both subjects process in place).
// Returns the thread CPU seconds spent, copies included.
template <typename Process>
double timePass(juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& signal, Process&& process)
{
    const int blockSize = work.getNumSamples();
    const int numChannels = work.getNumChannels();
    const double start = threadSeconds();

    for (int position = 0; position + blockSize <= signal.getNumSamples(); position += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            work.copyFrom(ch, 0, signal, ch, position, blockSize);
        process(work);
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    return threadSeconds() - start;
}

std::unique_ptr<Stonemarch2AudioProcessor> makeProcessor(int numChannels, int blockSize)
{
    auto processor = std::make_unique<Stonemarch2AudioProcessor>();
    processor->setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);

    // An empty block takes up the rate and the parameters.
    juce::AudioBuffer<float> none(numChannels, 0);
    juce::MidiBuffer midi;
    processor->processBlock(none, midi);
    return processor;
}

// Runs subject and floor alternately (the order swapped every iteration) and
// sets the counters; the benchmark's own time is the subject's.
template <typename Subject>
void measureAgainstFloor(benchmark::State& state, const juce::AudioBuffer<float>& signal,
                         juce::AudioBuffer<float>& work, Subject&& subject, stonemarch::FloorLoop& floor)
{
    double subjectSeconds = 0.0;
    double floorSeconds = 0.0;
    stonemarch::timeAlternately(
        state, [&] { return timePass(work, signal, subject); },
        [&] { return timePass(work, signal, [&](juce::AudioBuffer<float>& b) { floor.process(b); }); }, subjectSeconds,
        floorSeconds);

    const double frames = static_cast<double>(state.iterations())
                          * static_cast<double>(signal.getNumSamples() / work.getNumSamples() * work.getNumSamples());
    state.counters["subject_ns"] = subjectSeconds / frames * 1e9;
    state.counters["floor_ns"] = floorSeconds / frames * 1e9;
    state.counters["ratio"] = subjectSeconds / floorSeconds;
}

// Arguments: signal (0 noise, 1 music), channels, block size.
void ProcessBlockVsFloor(benchmark::State& state)
{
    const auto kind = static_cast<Signal>(state.range(0));
    const int numChannels = static_cast<int>(state.range(1));
    const int blockSize = static_cast<int>(state.range(2));
    const auto signal = makeSignal(kind, numChannels);

    auto processor = makeProcessor(numChannels, blockSize);
    auto floor = stonemarch::FloorLoop::takeFrom(*processor);
    juce::AudioBuffer<float> work(numChannels, blockSize);
    juce::MidiBuffer midi;

    measureAgainstFloor(
        state, signal, work, [&](juce::AudioBuffer<float>& b) { processor->processBlock(b, midi); }, floor);
}

// Loud noise for a second, then silence: the compressor's envelope and the
// meter decay into subnormal numbers and stay there. The first 40 s of silence
// run before the measurement (untimed), then silence is measured; the
// counter subnormal_states tells how many of the two are subnormal by then.
void LoudThenSilenceVsFloor(benchmark::State& state)
{
    const int numChannels = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));

    auto processor = makeProcessor(numChannels, blockSize);
    auto floor = stonemarch::FloorLoop::takeFrom(*processor);
    juce::AudioBuffer<float> work(numChannels, blockSize);
    juce::MidiBuffer midi;
    auto runProcessor = [&](juce::AudioBuffer<float>& b) { processor->processBlock(b, midi); };
    auto runTheFloor = [&](juce::AudioBuffer<float>& b) { floor.process(b); };

    const auto loud = makeNoise(numChannels);
    timePass(work, loud, runProcessor);
    timePass(work, loud, runTheFloor);

    const juce::AudioBuffer<float> silence = [&]
    {
        juce::AudioBuffer<float> s(numChannels, signalLength);
        s.clear();
        return s;
    }();
    for (int pass = 0; pass < 20; ++pass)
    {
        timePass(work, silence, runProcessor);
        timePass(work, silence, runTheFloor);
    }

    measureAgainstFloor(state, silence, work, runProcessor, floor);

    const float states[] = { processor->compressor.envelope, processor->meterFollower.value.load() };
    int subnormal = 0;
    for (float v : states)
        if (std::fpclassify(v) == FP_SUBNORMAL)
            ++subnormal;
    state.counters["subnormal_states"] = subnormal;
}

// Arguments: signal, channels, block size.
void JuceChainVsFloor(benchmark::State& state)
{
    const auto kind = static_cast<Signal>(state.range(0));
    const int numChannels = static_cast<int>(state.range(1));
    const int blockSize = static_cast<int>(state.range(2));
    const auto signal = makeSignal(kind, numChannels);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32>(blockSize),
                                        static_cast<juce::uint32>(numChannels) };

    // Settings of the plug-in's defaults: 2:1 from -20 dB, the shortest attack
    // and release, everything wet.
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold(-20.0f);
    compressor.setRatio(2.0f);
    compressor.setAttack(0.01f);
    compressor.setRelease(10.0f);
    compressor.prepare(spec);

    juce::dsp::FirstOrderTPTFilter<float> lowPass;
    lowPass.setType(juce::dsp::FirstOrderTPTFilterType::lowpass);
    lowPass.setCutoffFrequency(9200.0f);
    lowPass.prepare(spec);

    juce::dsp::DryWetMixer<float> mixer;
    mixer.prepare(spec);
    mixer.setWetMixProportion(1.0f);

    auto processor = makeProcessor(numChannels, blockSize);
    auto floor = stonemarch::FloorLoop::takeFrom(*processor);
    juce::AudioBuffer<float> work(numChannels, blockSize);

    measureAgainstFloor(
        state, signal, work,
        [&](juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block(b);
            juce::dsp::ProcessContextReplacing<float> context(block);
            mixer.pushDrySamples(block);
            compressor.process(context);
            lowPass.process(context);
            mixer.mixWetSamples(block);
        },
        floor);
}

void signalsLayoutsAndBlocks(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "music", "channels", "block" });
    for (int kind : { 1, 0 })
        for (int channels : { 2, 1 })
            for (int block : { 512, 64 })
                b->Args({ kind, channels, block });
    b->UseManualTime();
}
} // namespace

BENCHMARK(ProcessBlockVsFloor)->Apply(signalsLayoutsAndBlocks);
BENCHMARK(LoudThenSilenceVsFloor)
    ->ArgNames({ "channels", "block" })
    ->Args({ 2, 512 })
    ->Args({ 2, 64 })
    ->UseManualTime();
BENCHMARK(JuceChainVsFloor)->Apply(signalsLayoutsAndBlocks);

BENCHMARK_MAIN();
