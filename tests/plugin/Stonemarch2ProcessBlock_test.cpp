// The audio path: sample-rate set-up, the mono and linked-stereo loops, the
// meter. Each output is compared bit for bit with the plain loop of the same
// arithmetic that the benchmark measures processBlock against (FloorLoop.h),
// taken from DSP blocks set up by hand from the parameter values.

#include "FloatBits.h"
#include "FloorLoop.h"
#include "Stonemarch2AudioProcessor.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// The processor's DSP blocks built on their own and set up by hand from the
// parameter values, as the processor's construction and rate set-up do.
struct ReferenceChain
{
    vmsp_filter_butterworth_first_order_low_pass lowPassLeft;
    vmsp_filter_butterworth_first_order_low_pass lowPassRight;
    vmsp_compressor compressor;
    vmsp_envelope_follower meter;
    vmsp_smoother mix;

    explicit ReferenceChain(Stonemarch2AudioProcessor& p)
    {
        lowPassLeft.setFrequency(9200.0f);
        lowPassRight.setFrequency(9200.0f);
        meter.init();
        meter.setParameter(EnvelopeParam::RiseTime, 0.2f);
        meter.setParameter(EnvelopeParam::FallTime, 0.09f);
        compressor.setRatio(p.paramManager->getPlainValue(0));
        compressor.setAttack(p.paramManager->getPlainValue(1) * 0.001f);
        compressor.setRelease(p.paramManager->getPlainValue(2) * 0.001f);
        compressor.setThreshold(p.paramManager->getPlainValue(3));
        compressor.setOutputGain(p.paramManager->getPlainValue(4));
        mix.setTarget(p.getParameter(5));
    }

    // Takes over the processor's blocks as they stand after earlier blocks:
    // their settings and their signal state.
    void continueFrom(const Stonemarch2AudioProcessor& p)
    {
        compressor = p.compressor;
        lowPassLeft = p.lowPassLeft;
        lowPassRight = p.lowPassRight;
        mix = p.mixSmoother;
        meter.value.store(p.meterFollower.value.load());
    }

    void setRate(float rate)
    {
        meter.updateCoefficientsForRate(rate);
        lowPassLeft.setSampleRate(rate);
        lowPassRight.setSampleRate(rate);
        mix.setSampleRate(rate);
        compressor.setSampleRate(rate);
    }

    // The reference loop, from the blocks' settings and state as they are now.
    stonemarch::FloorLoop loop() const
    {
        return stonemarch::FloorLoop::takeFrom(compressor, lowPassLeft, lowPassRight, mix, meter);
    }
};

// A test signal with quiet and loud passages; the loud ones drive the wet
// signal past full scale so that the clamp matters.
float signalAt(int i, int channel)
{
    const float phase = static_cast<float>(i) * (0.031f + 0.007f * static_cast<float>(channel));
    const float level = (i / 300) % 3 == 1 ? 2.5f : 0.2f;
    return level * std::sin(phase);
}

void fill(juce::AudioBuffer<float>& buffer, int offset)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, signalAt(offset + i, ch));
}

void process(Stonemarch2AudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
}

// Every sample of every channel the same bits; offset numbers the samples in
// the messages.
void expectSameSamples(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int offset)
{
    ASSERT_EQ(actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_TRUE(sameBits(actual.getSample(ch, i), expected.getSample(ch, i)))
                << "channel " << ch << " sample " << offset + i;
}

struct PathCase
{
    int channels;
    double rate;
    float mix;    // negative: keep the default
    float makeUp; // normalised Make-Up Gain
};

class AudioPath : public ::testing::TestWithParam<PathCase>
{
};
} // namespace

TEST_P(AudioPath, MatchesTheChainRunInItsDocumentedOrderBitForBit)
{
    const auto c = GetParam();
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(c.channels, c.channels, c.rate, 256);
    p.setParameter(0, 0.6f);
    p.setParameter(1, 0.05f);
    p.setParameter(4, c.makeUp);
    if (c.mix >= 0.0f)
        p.setParameter(5, c.mix);

    ReferenceChain ref(p);
    ref.setRate(static_cast<float>(c.rate));
    auto loop = ref.loop();

    int offset = 0;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer(c.channels, 256);
        fill(buffer, offset);
        juce::AudioBuffer<float> expected(buffer);
        process(p, buffer);
        loop.process(expected);

        expectSameSamples(buffer, expected, offset);
        ASSERT_TRUE(sameBits(p.meterFollower.value.load(), loop.meterValue));
        offset += 256;
    }

    // Mono runs the left low-pass only.
    if (c.channels == 1)
    {
        EXPECT_EQ(p.lowPassRight.x1, 0.0f);
        EXPECT_EQ(p.lowPassRight.y1, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, AudioPath,
                         ::testing::Values(PathCase { 1, 44100.0, -1.0f, 0.5f }, PathCase { 2, 44100.0, -1.0f, 0.5f },
                                           PathCase { 1, 48000.0, 0.5f, 1.0f }, PathCase { 2, 96000.0, 0.3f, 1.0f },
                                           PathCase { 2, 44100.0, 0.0f, 0.0f }),
                         [](const ::testing::TestParamInfo<PathCase>& info)
                         {
                             const std::string layout = info.param.channels == 1 ? "Mono" : "Stereo";
                             return layout + "At" + numberName(info.param.rate) + "Mix" + numberName(info.param.mix)
                                    + "MakeUp" + numberName(info.param.makeUp);
                         });

TEST(AudioPathLayout, ASurplusOutputChannelIsClearedAndSeenAsSilentRightInput)
{
    Stonemarch2AudioProcessor p;
    ASSERT_TRUE(p.setBusesLayout({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    p.setRateAndBufferSizeDetails(44100.0, 128);
    ASSERT_EQ(p.getTotalNumInputChannels(), 1);
    ASSERT_EQ(p.getTotalNumOutputChannels(), 2);

    ReferenceChain ref(p);
    ref.setRate(44100.0f);

    juce::AudioBuffer<float> buffer(2, 128);
    juce::AudioBuffer<float> expected(2, 128);
    for (int i = 0; i < 128; ++i)
    {
        buffer.setSample(0, i, signalAt(i, 0));
        buffer.setSample(1, i, 0.9f); // left-over data in the surplus channel
        expected.setSample(0, i, signalAt(i, 0));
        expected.setSample(1, i, 0.0f);
    }
    process(p, buffer);
    ref.loop().process(expected);

    expectSameSamples(buffer, expected, 0);
}

TEST(AudioPathLayout, ABufferWithoutChannelsOrSamplesIsLeftAlone)
{
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, 44100.0, 64);
    juce::AudioBuffer<float> none(0, 64);
    process(p, none);
    juce::AudioBuffer<float> empty(2, 0);
    process(p, empty);
    EXPECT_EQ(p.mixSmoother.getValue(), 0.0f);
}

//==============================================================================
TEST(SampleRateTracking, TheFirstBlockSetsEveryBlockUpForTheHostRate)
{
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, 48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 0);
    process(p, buffer);

    EXPECT_EQ(p.lastSampleRate, 48000.0);
    EXPECT_EQ(vmsp_sampleRate.load(), 48000.0f);
    EXPECT_EQ(vmsp_inverseSampleRate.load(), 1.0f / 48000.0f);
    EXPECT_EQ(p.lowPassLeft.sampleRate, 48000.0f);
    EXPECT_EQ(p.lowPassRight.sampleRate, 48000.0f);
    EXPECT_EQ(p.mixSmoother.sampleRate, 48000.0f);
    EXPECT_EQ(p.compressor.sampleRate, 48000.0f);

    vmsp_envelope_follower expected;
    expected.init();
    expected.setParameter(EnvelopeParam::RiseTime, 0.2f);
    expected.setParameter(EnvelopeParam::FallTime, 0.09f);
    expected.updateCoefficientsForRate(48000.0f);
    EXPECT_EQ(p.meterFollower.riseCoeff, expected.riseCoeff);
    EXPECT_EQ(p.meterFollower.fallCoeff, expected.fallCoeff);

    // Only the set-up ran: no signal state moved.
    EXPECT_EQ(p.mixSmoother.getValue(), 0.0f);
    EXPECT_EQ(p.compressor.envelope, 1.0f);
    EXPECT_EQ(p.meterFollower.value.load(), 0.0f);
}

TEST(SampleRateTracking, ASameRateIsNotSetUpAgainAndANewOneIsBeforeItsFirstSample)
{
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, 44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    fill(buffer, 0);
    process(p, buffer);

    // Another instance may have moved the shared rate; an unchanged host rate
    // leaves it alone.
    vmsp_setSampleRate(22050.0f);
    fill(buffer, 64);
    process(p, buffer);
    EXPECT_EQ(vmsp_sampleRate.load(), 22050.0f);

    ReferenceChain ref(p);
    ref.continueFrom(p);
    ref.setRate(96000.0f);

    p.setRateAndBufferSizeDetails(96000.0, 64);
    fill(buffer, 128);
    juce::AudioBuffer<float> expected(buffer);
    process(p, buffer);
    EXPECT_EQ(vmsp_sampleRate.load(), 96000.0f);
    EXPECT_EQ(p.lastSampleRate, 96000.0);

    ref.loop().process(expected);
    expectSameSamples(buffer, expected, 128);
}

TEST(SampleRateTracking, ARateThatIsNotANumberCountsAsNewOnEveryBlock)
{
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, std::numeric_limits<double>::quiet_NaN(), 64);
    juce::AudioBuffer<float> buffer(2, 0);
    process(p, buffer);
    vmsp_setSampleRate(44100.0f);
    process(p, buffer);
    EXPECT_TRUE(std::isnan(vmsp_sampleRate.load()));
}

TEST(ParameterTiming, AChangeReachesTheBlocksBeforeTheNextBlocksFirstSample)
{
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(1, 1, 44100.0, 64);
    juce::AudioBuffer<float> buffer(1, 64);
    fill(buffer, 0);
    process(p, buffer);

    ReferenceChain ref(p);
    ref.continueFrom(p);
    ref.setRate(44100.0f);

    p.setParameter(3, 0.8f);
    p.setParameter(5, 0.5f);
    ref.compressor.setThreshold(p.paramManager->getPlainValue(3));
    ref.mix.setTarget(0.5f);

    fill(buffer, 64);
    juce::AudioBuffer<float> expected(buffer);
    process(p, buffer);
    ref.loop().process(expected);
    expectSameSamples(buffer, expected, 64);
}

//==============================================================================
struct MeterCase
{
    float followerDb;
    float meter;
};

class GainReductionMeter : public ::testing::TestWithParam<MeterCase>
{
};

TEST_P(GainReductionMeter, IsTheReductionAsAFractionOfTwentyDecibels)
{
    Stonemarch2AudioProcessor p;
    p.meterFollower.value.store(GetParam().followerDb);
    EXPECT_EQ(p.getGainReductionMeter(), GetParam().meter);
}

INSTANTIATE_TEST_SUITE_P(
    Values, GainReductionMeter,
    ::testing::Values(MeterCase { 0.0f, 0.0f }, MeterCase { -10.0f, 0.5f }, MeterCase { -20.0f, 1.0f },
                      MeterCase { -45.0f, 1.0f }, MeterCase { -5.0f, 0.25f },
                      // Not a number: no reduction, as the editor's needle shows it.
                      MeterCase { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                      MeterCase { -std::numeric_limits<float>::infinity(), 1.0f },
                      MeterCase { std::numeric_limits<float>::infinity(), 1.0f }, MeterCase { 10.0f, 0.5f }),
    [](const ::testing::TestParamInfo<MeterCase>& info) { return numberName(info.param.followerDb) + "dB"; });

TEST(GainReductionMeterFollows, FullMixFollowsTheWholeReductionAndHalfMixAboutHalf)
{
    auto settledMeter = [](float mix)
    {
        Stonemarch2AudioProcessor p;
        p.setPlayConfigDetails(2, 2, 44100.0, 512);
        p.setParameter(5, mix);
        juce::AudioBuffer<float> buffer(2, 512);
        for (int block = 0; block < 200; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(ch, i, (i % 2 == 0) ? 0.9f : -0.9f);
            process(p, buffer);
        }
        return std::make_pair(p.meterFollower.value.load(), p.compressor.gainReductionDb);
    };

    const auto full = settledMeter(1.0f);
    EXPECT_LT(full.second, -1.0f);
    EXPECT_NEAR(full.first, full.second, 0.01f);

    const auto half = settledMeter(0.5f);
    EXPECT_NEAR(half.first, 0.5f * half.second, 0.01f);
}

//==============================================================================
// Recovery from non-finite values: whatever broke the signal state, the block
// after finite input and settings return is finite again.
namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int recoveryBlock = 128;

// What goes wrong in the block before good input and settings return.
struct Trigger
{
    const char* name;
    // Runs before the bad block; may change settings or the rate.
    void (*before)(Stonemarch2AudioProcessor&);
    // Changes the bad block's input.
    void (*spoil)(juce::AudioBuffer<float>&);
    // Puts the settings or the rate back before the good block.
    void (*restore)(Stonemarch2AudioProcessor&);
    // Processing starts with no sample rate known.
    bool startsWithoutRate;
};

void noChange(Stonemarch2AudioProcessor&)
{
}
void noSpoil(juce::AudioBuffer<float>&)
{
}

// The parameter values a processor has after construction, normalised.
void restoreDefaults(Stonemarch2AudioProcessor& p)
{
    for (int i = 0; i < Stonemarch2AudioProcessor::numParameters; ++i)
        p.setParameter(i, p.paramManager->plainToNormalised(i, p.paramManager->getDefaultValue(i)));
}

template <int index, int sign>
void setNonFinite(Stonemarch2AudioProcessor& p)
{
    p.setParameter(index, sign == 0 ? notANumber : sign * infinity);
}

template <int sign>
void spoilOneSample(juce::AudioBuffer<float>& b)
{
    b.setSample(0, 40, sign == 0 ? notANumber : sign * infinity);
}

// A host state whose value for a parameter does not fit a float: it is
// narrowed to infinity.
template <int index>
void restoreHugeState(Stonemarch2AudioProcessor& p)
{
    juce::XmlElement root("Root");
    root.createNewChildElement(juce::String(index))->addTextElement("1e308");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

void setRate(Stonemarch2AudioProcessor& p)
{
    p.setRateAndBufferSizeDetails(44100.0, recoveryBlock);
}

const Trigger triggers[] = {
    { "NaNSample", noChange, spoilOneSample<0>, noChange, false },
    { "PlusInfinitySample", noChange, spoilOneSample<1>, noChange, false },
    { "MinusInfinitySample", noChange, spoilOneSample<-1>, noChange, false },
    { "NaNRatio", setNonFinite<0, 0>, noSpoil, restoreDefaults, false },
    { "NaNAttack", setNonFinite<1, 0>, noSpoil, restoreDefaults, false },
    { "NaNRelease", setNonFinite<2, 0>, noSpoil, restoreDefaults, false },
    { "NaNSensitivity", setNonFinite<3, 0>, noSpoil, restoreDefaults, false },
    { "NaNMakeUpGain", setNonFinite<4, 0>, noSpoil, restoreDefaults, false },
    { "NaNMix", setNonFinite<5, 0>, noSpoil, restoreDefaults, false },
    { "MixPlusInfinity", setNonFinite<5, 1>, noSpoil, restoreDefaults, false },
    { "MixMinusInfinity", setNonFinite<5, -1>, noSpoil, restoreDefaults, false },
    { "InfiniteRatio", setNonFinite<0, 1>, noSpoil, restoreDefaults, false },
    { "InfiniteReleaseFromHostState", restoreHugeState<2>, noSpoil, restoreDefaults, false },
    { "InfiniteMakeUpGainFromHostState", restoreHugeState<4>, noSpoil, restoreDefaults, false },
    { "NoSampleRateYet", noChange, noSpoil, setRate, true },
};

bool allFinite(const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite(b.getSample(ch, i)))
                return false;
    return true;
}

class NonFiniteRecovery : public ::testing::TestWithParam<std::tuple<Trigger, int>>
{
};

std::string recoveryName(const ::testing::TestParamInfo<std::tuple<Trigger, int>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 1 ? "Mono" : "Stereo");
}
} // namespace

TEST_P(NonFiniteRecovery, TheBlockAfterGoodInputAndSettingsReturnIsFinite)
{
    const Trigger& trigger = std::get<0>(GetParam());
    const int channels = std::get<1>(GetParam());

    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(channels, channels, trigger.startsWithoutRate ? 0.0 : 44100.0, recoveryBlock);
    // The loud passages of the signal drive the compressor into reduction, so
    // that the settings matter.
    int offset = 300;
    juce::AudioBuffer<float> buffer(channels, recoveryBlock);

    if (!trigger.startsWithoutRate)
    {
        fill(buffer, offset);
        process(p, buffer);
        ASSERT_TRUE(allFinite(buffer));
        offset += recoveryBlock;
    }

    trigger.before(p);
    fill(buffer, offset);
    trigger.spoil(buffer);
    process(p, buffer);
    offset += recoveryBlock;

    trigger.restore(p);
    for (int block = 0; block < 4; ++block)
    {
        fill(buffer, offset);
        process(p, buffer);
        offset += recoveryBlock;
        ASSERT_TRUE(allFinite(buffer)) << "block " << block << " after recovery";
    }

    EXPECT_TRUE(std::isfinite(p.meterFollower.value.load())) << "the meter the editor reads";
    EXPECT_TRUE(std::isfinite(p.compressor.envelope));
    EXPECT_TRUE(std::isfinite(p.mixSmoother.current));
    EXPECT_TRUE(std::isfinite(p.lowPassLeft.y1));
    EXPECT_TRUE(std::isfinite(p.lowPassRight.y1));
}

INSTANTIATE_TEST_SUITE_P(Triggers, NonFiniteRecovery,
                         ::testing::Combine(::testing::ValuesIn(triggers), ::testing::Values(1, 2)), recoveryName);

TEST(NonFiniteRecoveryStates, BrokenStatesGoBackToTheirStartingValues)
{
    // An infinite sample drives the envelope to infinity and then NaN, and the
    // low-pass after it; a NaN Mix target takes the smoother and the meter
    // along (setParameter keeps NaN out; the target is set on the smoother
    // itself).
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(2, 2, 44100.0, recoveryBlock);
    juce::AudioBuffer<float> buffer(2, recoveryBlock);
    fill(buffer, 0);
    buffer.setSample(1, 3, infinity);
    p.mixSmoother.setTarget(notANumber);
    process(p, buffer);

    EXPECT_EQ(p.compressor.envelope, 1.0f);
    EXPECT_EQ(p.lowPassRight.x1, 0.0f);
    EXPECT_EQ(p.lowPassRight.y1, 0.0f);
    EXPECT_EQ(p.mixSmoother.getValue(), 0.0f);
    EXPECT_EQ(p.meterFollower.value.load(), 0.0f);
    EXPECT_EQ(p.meterFollower.input, 0.0f);
}
