// One thread processes audio while others automate parameters, save and
// restore the host state, and read and write presets, as hosts and the editor
// do. Built and run under ThreadSanitizer as well, where any data race fails
// the run; here it checks that everything stays consistent and finite.

#include "Stonemarch2AudioProcessor.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
struct RateCoefficients
{
    float rate, rise, fall;
};

RateCoefficients coefficientsFor(float rate)
{
    vmsp_envelope_follower f;
    f.init();
    f.setParameter(EnvelopeParam::RiseTime, 0.2f);
    f.setParameter(EnvelopeParam::FallTime, 0.09f);
    f.updateCoefficientsForRate(rate);
    return { rate, f.riseCoeff, f.fallCoeff };
}

// Runs blocks until told to stop, switching between two rates every few
// blocks; after each block the meter's coefficients must be those of this
// instance's own rate, whatever other instances did to the shared rate.
void runAudio(Stonemarch2AudioProcessor& p, const RateCoefficients (&rates)[2], std::atomic<bool>& stop,
              std::atomic<int>& blocks, std::atomic<int>& wrongCoefficients, std::atomic<int>& notFinite)
{
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    int n = 0;
    while (!stop.load() || n < 50)
    {
        const auto& r = rates[(n / 4) % 2];
        p.setRateAndBufferSizeDetails(r.rate, 128);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                buffer.setSample(ch, i, 0.8f * std::sin(0.05f * static_cast<float>(i + n * 128 + ch)));
        p.processBlock(buffer, midi);

        if (p.meterFollower.riseCoeff != r.rise || p.meterFollower.fallCoeff != r.fall)
            wrongCoefficients.fetch_add(1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                if (!std::isfinite(buffer.getSample(ch, i)))
                    notFinite.fetch_add(1);
        ++n;
        blocks.store(n);
    }
}
} // namespace

TEST(ConcurrentUse, AudioAutomationStateAndPresetsRunTogetherSafely)
{
    Stonemarch2AudioProcessor p;
    Stonemarch2AudioProcessor other;
    p.setPlayConfigDetails(2, 2, 44100.0, 128);
    other.setPlayConfigDetails(2, 2, 48000.0, 128);

    const RateCoefficients ratesA[2] = { coefficientsFor(44100.0f), coefficientsFor(96000.0f) };
    const RateCoefficients ratesB[2] = { coefficientsFor(48000.0f), coefficientsFor(22050.0f) };

    const stonemarchtest::TemporaryFolder temporary("stress");
    const juce::File folder(temporary.path());

    std::atomic<bool> stop { false };
    std::atomic<int> blocksA { 0 }, blocksB { 0 }, wrongCoefficients { 0 }, notFinite { 0 };

    std::thread audioA([&] { runAudio(p, ratesA, stop, blocksA, wrongCoefficients, notFinite); });
    std::thread audioB([&] { runAudio(other, ratesB, stop, blocksB, wrongCoefficients, notFinite); });

    std::thread automation(
        [&]
        {
            for (int i = 0; i < 4000; ++i)
            {
                const int index = i % 7; // 6: out of range, only the flag
                p.setParameter(index, static_cast<float>((i * 37) % 101) / 100.0f);
                other.setParameter(index, static_cast<float>((i * 53) % 101) / 100.0f);
            }
        });

    std::thread hostState(
        [&]
        {
            for (int i = 0; i < 150; ++i)
            {
                juce::MemoryBlock mb;
                p.getStateInformation(mb);
                other.setStateInformation(mb.getData(), static_cast<int>(mb.getSize()));
                p.setStateInformation(mb.getData(), static_cast<int>(mb.getSize()));
            }
        });

    // The editor's side: presets and the reads its timer makes. This thread
    // stands in for the message thread, the only one that touches the preset
    // name.
    std::thread editor(
        [&]
        {
            for (int i = 0; i < 60; ++i)
            {
                const auto file = folder.getChildFile("Stress " + juce::String(i % 3) + ".vmpreset");
                p.savePresetFile(file);
                p.loadPresetFile(file);
                juce::String text;
                p.getPresetAsText(text);
                p.loadPresetFromText(text);
                p.setPresetName("Named");

                for (int k = 0; k < 6; ++k)
                {
                    (void)p.getParameter(k);
                    (void)p.getParameterText(k);
                    (void)p.getParameterName(k);
                }
                p.parametersChanged.exchange(false);
                (void)p.getGainReductionMeter();
                (void)p.meterFollower.value.load(std::memory_order_relaxed);
            }
        });

    automation.join();
    hostState.join();
    editor.join();
    stop.store(true);
    audioA.join();
    audioB.join();

    EXPECT_GE(blocksA.load(), 50);
    EXPECT_GE(blocksB.load(), 50);
    EXPECT_EQ(wrongCoefficients.load(), 0);
    EXPECT_EQ(notFinite.load(), 0);

    // Once the threads are done, the DSP settings follow the stored values.
    juce::AudioBuffer<float> buffer(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.compressor.ratio, p.paramManager->getPlainValue(0));
    EXPECT_EQ(p.compressor.thresholdDb, p.paramManager->getPlainValue(3));
    EXPECT_EQ(p.mixSmoother.target, p.getParameter(5) + 5.0f);
}
