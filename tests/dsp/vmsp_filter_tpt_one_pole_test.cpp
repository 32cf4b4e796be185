/*
 * Tests the TPT one-pole filter. With g = tan(pi hz / rate), tptGain must follow g / (g + 1) and
 * allpassCoeff (g - 1) / (g + 1). Resonance changes only Q and feedback, and reset zeroes the
 * five-value state array. Coefficients are recomputed by setFrequency from whatever rate the block
 * currently holds.
 */
#include "vmsp_filter_tpt_one_pole.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

// A resonance of 0.4 becomes 1.0 in both Q and feedback.
TEST(TptOnePole, ResonanceIsScaledIntoQAndFeedback)
{
    vmsp_filter_tpt_one_pole filter;
    const float gain = filter.tptGain;
    filter.setResonance(0.4f);
    EXPECT_EQ(filter.getQ(), 1.0f);
    EXPECT_EQ(filter.feedback, 1.0f);
    // The resonance does not enter the one-pole coefficients.
    EXPECT_EQ(filter.tptGain, gain);
}

struct TptRow
{
    float hz;
    float sampleRate;
    double g; // tan(pi hz / rate)
};

class TptOnePoleCoefficients : public ::testing::TestWithParam<TptRow>
{
};

TEST_P(TptOnePoleCoefficients, FollowThePrewarpedIntegratorGain)
{
    const TptRow& row = GetParam();
    vmsp_filter_tpt_one_pole filter;
    filter.setSampleRate(row.sampleRate);
    filter.setFrequency(row.hz);
    EXPECT_NEAR(filter.tptGain, row.g / (row.g + 1.0), 1.0e-6);
    EXPECT_NEAR(filter.allpassCoeff, (row.g - 1.0) / (row.g + 1.0), 1.0e-6);
}

// At 12000 Hz and 48000 Hz, g = tan(pi/4) = 1, so tptGain is 0.5 and allpassCoeff is 0.
INSTANTIATE_TEST_SUITE_P(Cutoffs, TptOnePoleCoefficients,
                         ::testing::Values(TptRow { 1000.0f, 44100.0f, std::tan(3.141592653589793 * 1000.0 / 44100.0) },
                                           TptRow { 12000.0f, 48000.0f, 1.0 },
                                           TptRow { 20.0f, 96000.0f, std::tan(3.141592653589793 * 20.0 / 96000.0) }),
                         [](const ::testing::TestParamInfo<TptRow>& info)
                         { return numberName(info.param.hz) + "HzAt" + numberName(info.param.sampleRate); });

// With g = 0, the gain is 0 / 1 = 0 and the allpass coefficient is (0 - 1) / (0 + 1) = -1.
TEST(TptOnePole, ZeroCutoffGivesNoGainAndAnAllpassOfMinusOne)
{
    vmsp_filter_tpt_one_pole filter;
    filter.setFrequency(0.0f);
    EXPECT_EQ(filter.tptGain, 0.0f);
    EXPECT_EQ(filter.allpassCoeff, -1.0f);
}

TEST(TptOnePole, SetFrequencyRecomputesEvenWithTheSameCutoff)
{
    vmsp_filter_tpt_one_pole filter;
    const float before = filter.tptGain;
    // Only the block's rate fields, without the filter's recomputation.
    filter.vmsp_block::setSampleRate(22050.0f);
    EXPECT_EQ(filter.tptGain, before);
    filter.setFrequency(1000.0f);
    EXPECT_GT(filter.tptGain, before);
}

TEST(TptOnePole, ResetClearsTheFiveStateValues)
{
    vmsp_filter_tpt_one_pole filter;
    // A fresh filter starts with all five state values at zero.
    for (float& value : filter.state)
        EXPECT_EQ(value, 0.0f);
    for (int i = 0; i < 5; ++i)
        filter.state[i] = static_cast<float>(i + 1);
    filter.reset();
    for (float value : filter.state)
        EXPECT_EQ(value, 0.0f);
}
