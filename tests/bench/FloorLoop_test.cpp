// The benchmark's plain loop must do exactly the work processBlock does, or
// the ratio between them compares different things: same buffers in, same
// bits out, same state left behind.

#include "FloatBits.h"
#include "FloorLoop.h"

#include <gtest/gtest.h>

#include <cmath>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// Quiet and loud tones with a little noise; the loud ones drive the wet
// signal past full scale and the quiet ones leave the compressor idle.
float signalAt(int i, int channel)
{
    // The phase step grows with the channel, 0.031 rad per sample on channel 0 and 0.038 on
    // channel 1, so the two channels of a stereo case carry different signals.
    const float phase = static_cast<float>(i) * (0.031f + 0.007f * static_cast<float>(channel));
    // The level runs through four 700-sample stretches (0.3, 2.5, 0.3, 0.001) and repeats every
    // 2800 samples; sample 1500 gives (1500 / 700) % 4 = 2, a level of 0.3.
    const float level = (i / 700) % 4 == 1 ? 2.5f : ((i / 700) % 4 == 3 ? 0.001f : 0.3f);
    // Deterministic noise from -0.05 up to 0.0499, so both buffers can be filled with exactly the
    // same samples.
    const float noise = static_cast<float>((i * 7919 + channel * 104729) % 1000) * 1e-4f - 0.05f;
    return level * (std::sin(phase) + noise);
}

// One channel layout and setting; ratio and mix go in through setParameter indices 0 and 5.
struct FloorCase
{
    const char* name;
    int channels;
    int blockSize;
    float ratio; // normalised
    float mix;   // normalised
};

class FloorLoopMatchesProcessBlock : public ::testing::TestWithParam<FloorCase>
{
};
} // namespace

TEST_P(FloorLoopMatchesProcessBlock, BitForBitAndStateForState)
{
    const auto c = GetParam();
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(c.channels, c.channels, 48000.0, c.blockSize);
    p.setParameter(0, c.ratio);
    p.setParameter(5, c.mix);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> none(c.channels, 0);
    // One processBlock call on a zero-sample buffer before the loop is taken, so both paths start
    // from a processor that has already run once with these settings.
    p.processBlock(none, midi);

    auto floor = stonemarch::FloorLoop::takeFrom(p);

    juce::AudioBuffer<float> viaProcessor(c.channels, c.blockSize);
    juce::AudioBuffer<float> viaFloor(c.channels, c.blockSize);
    // Forty blocks. The offset keeps the signal continuous across them, so the state carried from
    // block to block is part of the comparison.
    for (int offset = 0; offset < 40 * c.blockSize; offset += c.blockSize)
    {
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
            {
                viaProcessor.setSample(ch, i, signalAt(offset + i, ch));
                viaFloor.setSample(ch, i, signalAt(offset + i, ch));
            }

        p.processBlock(viaProcessor, midi);
        floor.process(viaFloor);

        // ASSERT stops the test at the first differing sample and reports its index counted from
        // the start of the signal.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                ASSERT_TRUE(sameBits(viaProcessor.getSample(ch, i), viaFloor.getSample(ch, i)))
                    << "channel " << ch << " sample " << offset + i;
    }

    // After all forty blocks, each piece of state the loop keeps must match the processor's own
    // field bit for bit.
    EXPECT_TRUE(sameBits(floor.envelope, p.compressor.envelope));
    EXPECT_TRUE(sameBits(floor.gainReductionDb, p.compressor.gainReductionDb));
    EXPECT_TRUE(sameBits(floor.mixCurrent, p.mixSmoother.current));
    EXPECT_TRUE(sameBits(floor.meterValue, p.meterFollower.value.load()));
    EXPECT_TRUE(sameBits(floor.y1Left, p.lowPassLeft.y1));
    EXPECT_TRUE(sameBits(floor.y1Right, p.lowPassRight.y1));
}

// Each row's name becomes the name of its instantiated test.
INSTANTIATE_TEST_SUITE_P(Layouts, FloorLoopMatchesProcessBlock,
                         ::testing::Values(FloorCase { "StereoBlock512", 2, 512, 0.6f, 1.0f },
                                           FloorCase { "StereoBlock64HalfMix", 2, 64, 0.3f, 0.5f },
                                           FloorCase { "MonoBlock512", 1, 512, 0.6f, 1.0f },
                                           FloorCase { "MonoBlock64RatioOne", 1, 64, 0.0f, 0.8f }),
                         [](const ::testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.name); });
