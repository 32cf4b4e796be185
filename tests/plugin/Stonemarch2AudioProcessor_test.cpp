// Construction, the fixed answers to the host and the parameter road.

#include "Stonemarch2AudioProcessor.h"
#include "FloatBits.h"
#include "ParameterValues.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// Runs an empty block so the processor hands the published settings to its
// DSP blocks (they are applied at the start of every block).
void applySettings(Stonemarch2AudioProcessor& p)
{
    // Two channels and zero samples, so the block does no audio work and only hands the published
    // settings to the DSP blocks.
    juce::AudioBuffer<float> buffer(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
}

// The compressor's settings plus the Mix smoother's target, taken together so that a test can
// check that a change touched only the setting it should.
struct CompressorSettings
{
    float ratio, attackTime, releaseTime, thresholdDb, outputGainDb, inputGainDb, mixTarget;

    static CompressorSettings of(Stonemarch2AudioProcessor& p)
    {
        return { p.compressor.ratio,       p.compressor.attackTime,   p.compressor.releaseTime,
                 p.compressor.thresholdDb, p.compressor.outputGainDb, p.compressor.inputGainDb,
                 p.mixSmoother.target };
    }

    // Compares byte for byte, so a NaN setting equals itself and -0.0 differs from 0.0, unlike
    // comparing each field with ==.
    bool operator==(const CompressorSettings& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};
} // namespace

TEST(ProcessorConstruction, NewInstanceGivesTheFixedAnswers)
{
    // The owning pointer frees the instance; the cast checks that the entry point builds this
    // processor, and ASSERT_NE stops the test before any null dereference.
    std::unique_ptr<juce::AudioProcessor> base(createPluginFilter());
    auto* p = dynamic_cast<Stonemarch2AudioProcessor*>(base.get());
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(p->getName(), "Stonemarch2");
    EXPECT_EQ(p->getNumParameters(), 6);
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getProgramName(0), "");
    // Any program index gives an empty name, 7 as well, although there is only one program.
    EXPECT_EQ(p->getProgramName(7), "");
    EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_TRUE(p->hasEditor());

    // A new instance starts with the changed flag raised.
    EXPECT_TRUE(p->parametersChanged.load());
    EXPECT_EQ(p->presetName, "DEFAULT");
    EXPECT_EQ(p->presetRootTag, "SM2PresetFile");
    EXPECT_EQ(p->currentPresetIndex, 0);
    EXPECT_EQ(p->editorWidth, 700);
    EXPECT_EQ(p->editorHeight, 220);
    EXPECT_EQ(p->lastSampleRate, 0.0);

    // Neither call has a visible effect: the name stays empty and the current program stays 0.
    p->setCurrentProgram(0);
    p->changeProgramName(0, "renamed");
    EXPECT_EQ(p->getProgramName(0), "");
    EXPECT_EQ(p->getCurrentProgram(), 0);
}

TEST(ProcessorConstruction, DefaultLayoutIsOneStereoInputAndOutput)
{
    Stonemarch2AudioProcessor p;
    EXPECT_EQ(p.getBusCount(true), 1);
    EXPECT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST(ProcessorConstruction, HoldsTheNormalisedDefaultsAndNamesOfTheSixParameters)
{
    Stonemarch2AudioProcessor p;
    const char* const names[] = { "Ratio", "Attack", "Release", "Sensitivity", "Make-Up Gain", "Mix" };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // The expected value comes from the parameter model's own conversion, so the test follows
        // the model's ranges instead of fixed numbers.
        const float expected = p.paramManager->plainToNormalised(i, p.paramManager->getDefaultValue(i));
        EXPECT_EQ(p.getParameter(i), expected);
        EXPECT_EQ(p.getParameterName(i), names[i]);
    }

    // The defaults lie at the ends of the range: Mix normalises to 1 and Attack to 0.
    EXPECT_EQ(p.getParameter(5), 1.0f);
    EXPECT_EQ(p.getParameter(1), 0.0f);
}

TEST(ProcessorConstruction, HandsTheDefaultsToTheDspBlocks)
{
    Stonemarch2AudioProcessor p;

    // The defaults reach the compressor at construction, with no block run.
    EXPECT_EQ(p.compressor.ratio, p.paramManager->getPlainValue(0));
    EXPECT_EQ(p.compressor.ratio, 2.0f);
    // Attack and Release reach the compressor as their plain values times 0.001, so the plain
    // defaults 0.01 and 10 give 0.00001 and 0.01.
    EXPECT_EQ(p.compressor.attackTime, 0.01f * 0.001f);
    EXPECT_EQ(p.compressor.releaseTime, 10.0f * 0.001f);
    EXPECT_EQ(p.compressor.thresholdDb, -20.0f);
    EXPECT_EQ(p.compressor.outputGainDb, 5.0f);
    EXPECT_EQ(p.compressor.inputGainDb, 0.0f);

    // The Mix smoother aims at the normalised Mix default from its start at 0.
    EXPECT_EQ(p.mixSmoother.target, 1.0f + 5.0f);
    // The smoother starts at 0 and has not moved yet, because no samples have been processed.
    EXPECT_EQ(p.mixSmoother.getValue(), 0.0f);

    // The filter and meter settings are fixed values, not parameters.
    EXPECT_EQ(p.lowPassLeft.frequency, 9200.0f);
    EXPECT_EQ(p.lowPassRight.frequency, 9200.0f);
    EXPECT_EQ(p.meterFollower.riseTime, 0.2f);
    EXPECT_EQ(p.meterFollower.fallTime, 0.09f);
    EXPECT_EQ(p.meterFollower.value.load(), 0.0f);
}

//==============================================================================
struct RoadCase
{
    int index;
    // Handed to setParameter as it stands, in range or not.
    float normalised;
    // What is stored and played: the value limited to 0..1.
    float stored;
};

class ParameterRoad : public ::testing::TestWithParam<RoadCase>
{
};

TEST_P(ParameterRoad, StoresTheValueAndHandsTheDerivedSettingToItsBlock)
{
    const auto c = GetParam();
    Stonemarch2AudioProcessor p;
    // Snapshot taken before the change: every field other than the one for c.index must come out
    // the same.
    const auto before = CompressorSettings::of(p);

    // Cleared so that the check below shows that setParameter raised the flag again.
    p.parametersChanged = false;
    p.setParameter(c.index, c.normalised);
    applySettings(p);

    EXPECT_TRUE(p.parametersChanged.load());
    // Compared with sameBits because the cases include -0.0 and 1e-45, which must come back bit
    // for bit, and == would take -0.0 for 0.0.
    EXPECT_TRUE(sameBits(p.getParameter(c.index), c.stored)) << p.getParameter(c.index);

    const float plain = p.paramManager->getPlainValue(c.index);
    // The plain value is derived from the limited value, not from what the host sent.
    EXPECT_EQ(plain, p.paramManager->normalisedToPlain(c.index, c.stored));

    auto expected = before;
    // Maps each index to the setting it feeds; for example, a plain Attack of 10 gives an
    // attackTime of 0.01.
    switch (c.index)
    {
        case 0:
            expected.ratio = plain;
            break;
        case 1:
            expected.attackTime = plain * 0.001f;
            break;
        case 2:
            expected.releaseTime = plain * 0.001f;
            break;
        case 3:
            expected.thresholdDb = plain;
            break;
        case 4:
            expected.outputGainDb = plain;
            break;
        case 5:
            // Mix feeds the smoother with the stored normalised value, not the plain one, plus 5:
            // 0.25 gives a target of 5.25.
            expected.mixTarget = c.stored + 5.0f;
            break;
        default:
            break;
    }

    const auto after = CompressorSettings::of(p);
    // Field by field, so that a failure names the setting that differs.
    EXPECT_EQ(after.ratio, expected.ratio);
    EXPECT_EQ(after.attackTime, expected.attackTime);
    EXPECT_EQ(after.releaseTime, expected.releaseTime);
    EXPECT_EQ(after.thresholdDb, expected.thresholdDb);
    EXPECT_EQ(after.outputGainDb, expected.outputGainDb);
    EXPECT_EQ(after.inputGainDb, expected.inputGainDb);
    EXPECT_EQ(after.mixTarget, expected.mixTarget);
}

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

// Values within range are kept bit for bit, -0.0 included. Values outside are limited: 1.5, 2 and
// +infinity become 1; -1 and -infinity become 0; and the negative denormal -1e-45 becomes +0.0,
// not -0.0.
INSTANTIATE_TEST_SUITE_P(
    EachParameter, ParameterRoad,
    ::testing::Values(RoadCase { 0, 0.5f, 0.5f }, RoadCase { 0, 1.0f, 1.0f }, RoadCase { 1, 0.5f, 0.5f },
                      RoadCase { 1, 1.0f, 1.0f }, RoadCase { 2, 0.25f, 0.25f }, RoadCase { 2, 1.0f, 1.0f },
                      RoadCase { 3, 0.75f, 0.75f }, RoadCase { 4, 0.5f, 0.5f }, RoadCase { 5, 0.25f, 0.25f },
                      RoadCase { 5, 0.0f, 0.0f },
                      // within 0..1 bit for bit, negative zero and the ends included
                      RoadCase { 2, -0.0f, -0.0f }, RoadCase { 5, 1e-45f, 1e-45f },
                      RoadCase { 3, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 0.0f) },
                      // outside 0..1: limited, so that what plays is what is saved
                      RoadCase { 4, 1.5f, 1.0f }, RoadCase { 5, 2.0f, 1.0f }, RoadCase { 5, -1.0f, 0.0f },
                      RoadCase { 0, infinity, 1.0f }, RoadCase { 1, -infinity, 0.0f },
                      RoadCase { 3, std::nextafter(1.0f, 2.0f), 1.0f }, RoadCase { 2, -1e-45f, 0.0f }),
    [](const ::testing::TestParamInfo<RoadCase>& info)
    { return "Index" + numberName(info.param.index) + "To" + numberName(info.param.normalised); });

class ParameterRoadNotANumber : public ::testing::TestWithParam<int>
{
};

TEST_P(ParameterRoadNotANumber, ChangesNothingButRaisesTheFlag)
{
    Stonemarch2AudioProcessor p;
    // A value other than the default is applied first, so the NaN calls below would have something
    // to overwrite.
    p.setParameter(GetParam(), 0.375f);
    applySettings(p);
    const auto values = allValues(p);
    const auto settings = CompressorSettings::of(p);

    p.parametersChanged = false;
    // Both signs of NaN are sent, one after the other, before the block.
    p.setParameter(GetParam(), std::numeric_limits<float>::quiet_NaN());
    p.setParameter(GetParam(), -std::numeric_limits<float>::quiet_NaN());
    applySettings(p);

    EXPECT_TRUE(p.parametersChanged.load());
    EXPECT_EQ(allValues(p), values);
    // Uses the bytewise operator==, so the check holds even if a setting were itself NaN.
    EXPECT_TRUE(CompressorSettings::of(p) == settings);
}

// Indices 0 to 5, each of the six parameters.
INSTANTIATE_TEST_SUITE_P(EachParameter, ParameterRoadNotANumber, ::testing::Range(0, 6), NumberParamName("Index", ""));

// What a host sets is what it gets back, saved in the host state and
// restored, and what plays.
TEST(ParameterRoadOutsideTheRange, WhatIsSavedIsWhatPlays)
{
    // Values the state's six digits keep exactly, but two outside 0..1.
    Stonemarch2AudioProcessor p;
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, 0.5f);
    // These two values are limited to 1 and 0 before they are stored, so the saved state holds the
    // values that play.
    p.setParameter(0, 1.5f);
    p.setParameter(3, -0.5f);
    juce::MemoryBlock state;
    p.getStateInformation(state);

    Stonemarch2AudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // A block runs on both instances so that the DSP settings of the original and of the restored
    // copy can be compared.
    applySettings(p);
    applySettings(restored);

    EXPECT_EQ(allValues(restored), allValues(p));
    EXPECT_TRUE(CompressorSettings::of(restored) == CompressorSettings::of(p));
}

TEST(ParameterRoadTiming, SeveralChangesBetweenBlocksLeaveTheLastOneInTheBlock)
{
    Stonemarch2AudioProcessor p;
    p.setParameter(3, 0.1f);
    p.setParameter(3, 0.9f);
    p.setParameter(5, 0.3f);
    // Only the last value for an index before a block counts; 0.5 gives a threshold of -30 dB, and
    // the single Mix change is still applied.
    p.setParameter(3, 0.5f);
    applySettings(p);

    EXPECT_EQ(p.compressor.thresholdDb, p.paramManager->getPlainValue(3));
    EXPECT_EQ(p.compressor.thresholdDb, -30.0f);
    EXPECT_EQ(p.mixSmoother.target, 0.3f + 5.0f);
}

class OutOfRangeIndex : public ::testing::TestWithParam<int>
{
};

TEST_P(OutOfRangeIndex, ChangesNoParameterAndNoDspSetting)
{
    Stonemarch2AudioProcessor p;
    applySettings(p);
    const auto values = allValues(p);
    const auto settings = CompressorSettings::of(p);
    // Recorded so the test can show that an unknown index does not add an entry to the parameter
    // model.
    const int entries = p.paramManager->getNumParameters();

    p.parametersChanged = false;
    p.setParameter(GetParam(), 0.7f);
    applySettings(p);

    // Even an index that matches no parameter raises the flag.
    EXPECT_TRUE(p.parametersChanged.load());
    EXPECT_EQ(allValues(p), values);
    EXPECT_TRUE(CompressorSettings::of(p) == settings);
    EXPECT_EQ(p.paramManager->getNumParameters(), entries);
}

// The values cover both ends of int and the first index past the six.
INSTANTIATE_TEST_SUITE_P(Indices, OutOfRangeIndex, ::testing::Values(6, 7, 1000, INT_MAX, -1, INT_MIN),
                         NumberParamName("Index", ""));

TEST(ParameterQueries, OutOfRangeIndicesGetNeutralAnswersAndAddNoEntries)
{
    Stonemarch2AudioProcessor p;
    for (int index : { 6, 99, -1, INT_MIN })
    {
        SCOPED_TRACE(index);
        // An unknown index reads as 0 with empty name and text, and does not grow the model.
        EXPECT_EQ(p.getParameter(index), 0.0f);
        EXPECT_EQ(p.getParameterName(index), "");
        EXPECT_EQ(p.getParameterText(index), "");
    }
    EXPECT_EQ(p.paramManager->getNumParameters(), 6);
}

//==============================================================================
struct TextCase
{
    int index;
    float normalised;
    const char* text;
};

class ParameterText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ParameterText, IsTheValueTextFollowedDirectlyByTheUnits)
{
    const auto c = GetParam();
    Stonemarch2AudioProcessor p;
    p.setParameter(c.index, c.normalised);
    // The text is compared exactly, leading spaces included.
    EXPECT_EQ(p.getParameterText(c.index).toStdString(), std::string(c.text));
}

// The Ratio and dB texts are padded to six characters ("  10:1", " -20dB"), while the time and
// percent texts are not padded; Mix at 0.333 shows "33%".
INSTANTIATE_TEST_SUITE_P(Values, ParameterText,
                         ::testing::Values(TextCase { 0, 0.27374437f, "   2:1" }, TextCase { 0, 0.5f, "  10:1" },
                                           TextCase { 0, 1.0f, "1000:1" }, TextCase { 1, 0.0f, "1.0" },
                                           TextCase { 2, 0.5f, "5.5" }, TextCase { 3, 1.0f / 3.0f, " -20dB" },
                                           TextCase { 3, 0.0f, "   0dB" }, TextCase { 4, 1.0f / 6.0f, "   5dB" },
                                           TextCase { 4, 1.0f, "  30dB" }, TextCase { 5, 1.0f, "100%" },
                                           TextCase { 5, 0.333f, "33%" }),
                         [](const ::testing::TestParamInfo<TextCase>& info)
                         { return "Index" + numberName(info.param.index) + "At" + numberName(info.param.normalised); });

TEST(ParameterText, ValuesFarOutsideTheRangeStillGiveABoundedText)
{
    // setParameter keeps the values within 0..1, but the parameter model holds
    // any float it is given; the texts of such values are long but must stay
    // inside the processor's buffers.
    Stonemarch2AudioProcessor p;
    for (int index : { 1, 2, 3, 4 })
    {
        for (float v : { 3.0e38f, -3.0e38f, 1.0e20f })
        {
            SCOPED_TRACE(index);
            // Writes to the model directly, skipping the limiting in setParameter, so that values
            // far outside 0..1 reach the text code.
            p.paramManager->setNormalisedValue(index, v);
            const auto text = p.getParameterText(index);
            EXPECT_GT(text.length(), 0);
            EXPECT_LT(text.length(), 64);
        }
    }
}
