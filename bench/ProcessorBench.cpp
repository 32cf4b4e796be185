// Cost of the processor's stereo processBlock per sample pair, next to the chain
// a developer would otherwise assemble from JUCE's DSP module: a compressor, a
// first-order low-pass at 9200 Hz and a dry/wet mixer, on the same buffers.

#include "Stonemarch2AudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int signalLength = 1 << 15;

// Noise at a level that keeps the compressor working, with a slow swell so
// that it attacks and releases; the same for both chains.
juce::AudioBuffer<float> makeSignal()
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

// Copies the next block of the signal into the work buffer: both chains
// process in place, so each block starts again from the clean signal.
void loadBlock(juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& signal, int& position)
{
    const int blockSize = work.getNumSamples();
    if (position + blockSize > signalLength)
        position = 0;

    for (int ch = 0; ch < numChannels; ++ch)
        work.copyFrom(ch, 0, signal, ch, position, blockSize);

    position += blockSize;
}

void setCounters(benchmark::State& state, int blockSize)
{
    const auto samplePairs = static_cast<int64_t>(state.iterations()) * blockSize;
    state.SetItemsProcessed(samplePairs);
    // CPU time per sample pair (seconds, printed with an SI prefix: 55ns).
    state.counters["time_per_pair"] = benchmark::Counter(static_cast<double>(samplePairs),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Stonemarch2ProcessBlock(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    const auto signal = makeSignal();

    Stonemarch2AudioProcessor processor;
    processor.setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> work(numChannels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        loadBlock(work, signal, position);
        processor.processBlock(work, midi);
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    setCounters(state, blockSize);
}

void JuceCompressorLowPassMix(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    const auto signal = makeSignal();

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

    juce::AudioBuffer<float> work(numChannels, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        loadBlock(work, signal, position);
        juce::dsp::AudioBlock<float> block(work);
        juce::dsp::ProcessContextReplacing<float> context(block);
        mixer.pushDrySamples(block);
        compressor.process(context);
        lowPass.process(context);
        mixer.mixWetSamples(block);
        benchmark::DoNotOptimize(work.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    setCounters(state, blockSize);
}
} // namespace

BENCHMARK(Stonemarch2ProcessBlock)->Arg(64)->Arg(512);
BENCHMARK(JuceCompressorLowPassMix)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
