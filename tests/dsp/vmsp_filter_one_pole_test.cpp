/*
 * Tests the one-pole low-pass and the one-pole high and low shelves through their coefficients,
 * their pole and zero frequencies, and magnitude responses built with sectionResponse and decibels
 * from FilterResponse.h. For the shelves, gainDb is a plain field, so tests write it and then call
 * updateCoefficients themselves. expectSameFloat lets rows expecting NaN pass when the result is
 * any NaN.
 */
#include "vmsp_filter_one_pole.h"

#include "FilterResponse.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// The same float compares equal; two NaNs count as the same outcome.
void expectSameFloat(float actual, float expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_EQ(actual, expected);
}
} // namespace

// The default pole follows exp(-pi hz / rate), so 0 Hz gives exp(0) = 1. Unity gain at 0 Hz with
// b0 = b1 then needs b0 = b1 = (1 - pole) / 2 = 0.
TEST(OnePoleLowPass, ZeroCutoffGivesPoleOneAndNoFeedForward)
{
    vmsp_filter_one_pole_low_pass filter;
    filter.setFrequency(0.0f);
    EXPECT_EQ(filter.pole, 1.0f);
    EXPECT_EQ(filter.b0, 0.0f);
    EXPECT_EQ(filter.b1, 0.0f);
}

TEST(OnePoleLowPass, StartsAsAUnityGainLowPassAtOneKilohertz)
{
    vmsp_filter_one_pole_low_pass filter;
    // At 1000 Hz and 44100 Hz the pole is exp(-0.07124) ≈ 0.93124, so unity DC gain gives b0 = b1
    // ≈ 0.0344.
    EXPECT_NEAR(filter.pole, std::exp(-3.141592653589793 * 1000.0 / 44100.0), 1.0e-6);
    EXPECT_EQ(filter.b0, filter.b1);

    // (b0 + b1 z^-1) / (1 - pole z^-1): 1 at 0 Hz, a zero at half the rate.
    const double dc = std::abs(sectionResponse(filter.b0, filter.b1, 0.0, -filter.pole, 0.0, 0.0, 44100.0));
    const double nyquist = std::abs(sectionResponse(filter.b0, filter.b1, 0.0, -filter.pole, 0.0, 22050.0, 44100.0));
    EXPECT_NEAR(dc, 1.0, 1.0e-6);
    // Equal b0 and b1 make b0 + b1 z^-1 vanish at z = -1, which is half the sample rate.
    EXPECT_NEAR(nyquist, 0.0, 1.0e-7);
}

TEST(OnePoleLowPass, PoleDependsOnlyOnCutoffOverRate)
{
    // Doubling both is exact in float, so the pole is bit for bit the same;
    // this also shows that a new rate recomputes the coefficients.
    vmsp_filter_one_pole_low_pass reference;
    vmsp_filter_one_pole_low_pass doubled;
    doubled.setSampleRate(88200.0f);
    // The pole already differs after setSampleRate alone, before the matching setFrequency call.
    EXPECT_NE(doubled.pole, reference.pole);
    doubled.setFrequency(2000.0f);
    EXPECT_EQ(doubled.pole, reference.pole);
    EXPECT_EQ(doubled.b0, reference.b0);
}

// At 0 dB the pole and zero both sit at the 1000 Hz cutoff. With b0 = 1 and b1 = -pole, the
// numerator 1 - pole z^-1 cancels the denominator.
TEST(OnePoleHighShelf, FlatAtZeroDecibels)
{
    vmsp_filter_one_pole_high_shelf shelf;
    EXPECT_EQ(shelf.gainDb, 0.0f);
    EXPECT_EQ(shelf.poleFrequency, 1000.0f);
    EXPECT_EQ(shelf.zeroFrequency, 1000.0f);
    EXPECT_EQ(shelf.shelfScale, -1.0f);
    EXPECT_EQ(shelf.b0, 1.0f);
    EXPECT_EQ(shelf.b1, -shelf.pole);
}

// A gain of 6 dB is a factor of 10^(6/20) ≈ 1.9953 in frequency. The pole moves from 1000 to about
// 1995.3 Hz while the zero stays at the cutoff.
TEST(OnePoleHighShelf, SixDecibelsAtOneKilohertzMovesThePoleUp)
{
    vmsp_filter_one_pole_high_shelf shelf;
    shelf.gainDb = 6.0f;
    shelf.updateCoefficients();
    EXPECT_EQ(shelf.zeroFrequency, 1000.0f);
    EXPECT_NEAR(shelf.poleFrequency, 1995.3f, 0.05f);
}

class OnePoleHighShelfGain : public ::testing::TestWithParam<float>
{
};

// Tolerances scale with the gain: within 2 % at 50 Hz and 6 % at half the rate. For example, 12 dB
// must read between 11.28 and 12.72 dB at 22050 Hz.
TEST_P(OnePoleHighShelfGain, KeepsUnityAtZeroHertzAndShelvesTheHighBand)
{
    const float gainDb = GetParam();
    vmsp_filter_one_pole_high_shelf shelf;
    shelf.gainDb = gainDb;
    shelf.updateCoefficients();

    auto gainAt = [&](double hz)
    { return decibels(std::abs(sectionResponse(shelf.b0, shelf.b1, 0.0, -shelf.pole, 0.0, hz, 44100.0))); };
    EXPECT_NEAR(gainAt(0.0), 0.0, 1.0e-4);
    EXPECT_NEAR(gainAt(50.0), 0.0, 0.02 * std::abs(gainDb));
    // The matched pole and zero shelve slightly short of the full gain at
    // half the rate.
    EXPECT_NEAR(gainAt(22050.0), gainDb, 0.06 * std::abs(gainDb));
}

INSTANTIATE_TEST_SUITE_P(Gains, OnePoleHighShelfGain, ::testing::Values(-12.0f, -6.0f, 3.0f, 6.0f, 12.0f),
                         NumberParamName("", "dB"));

// The pole and zero frequencies expected after setting the cutoff to 500 Hz and the given gain.
struct ShelfBranchRow
{
    std::string name;
    float gainDb;
    float poleFrequency;
    float zeroFrequency;
};

class OnePoleHighShelfBranch : public ::testing::TestWithParam<ShelfBranchRow>
{
};

// For the high shelf, a 20 dB boost raises the pole by a factor of 10 to 5000 Hz, while a 20 dB
// cut instead moves the zero up to cutFrequency, about 5000 Hz.
TEST_P(OnePoleHighShelfBranch, PlacesPoleAndZeroByTheSignOfTheGain)
{
    const ShelfBranchRow& row = GetParam();
    vmsp_filter_one_pole_high_shelf shelf;
    shelf.setFrequency(500.0f);
    shelf.gainDb = row.gainDb;
    shelf.updateCoefficients();
    expectSameFloat(shelf.poleFrequency, row.poleFrequency);
    expectSameFloat(shelf.zeroFrequency, row.zeroFrequency);
}

// powf(10, 20 * 0.05f) is 10 exactly; a cut of 20 dB divides by powf(10, -1).
const float cutFrequency = 500.0f / std::pow(10.0f, -20.0f * 0.05f);

// cutFrequency repeats the float division instead of writing 5000, because rows are compared with
// EXPECT_EQ. A NaN gain leaves the pole at 500 Hz and turns the zero into NaN.
INSTANTIATE_TEST_SUITE_P(Gains, OnePoleHighShelfBranch,
                         ::testing::Values(ShelfBranchRow { "Boost", 20.0f, 5000.0f, 500.0f },
                                           ShelfBranchRow { "Cut", -20.0f, 500.0f, cutFrequency },
                                           ShelfBranchRow { "ZeroDecibels", 0.0f, 500.0f, 500.0f },
                                           ShelfBranchRow { "NaNTakesTheCutBranch", notANumber, 500.0f, notANumber }),
                         [](const ::testing::TestParamInfo<ShelfBranchRow>& info) { return info.param.name; });

class OnePoleLowShelfBranch : public ::testing::TestWithParam<ShelfBranchRow>
{
};

// The low shelf mirrors the high one. A boost moves the zero up and a cut moves the pole up; a NaN
// gain keeps the pole at 500 Hz and makes the zero NaN.
TEST_P(OnePoleLowShelfBranch, PlacesPoleAndZeroByTheSignOfTheGain)
{
    const ShelfBranchRow& row = GetParam();
    vmsp_filter_one_pole_low_shelf shelf;
    shelf.setFrequency(500.0f);
    shelf.gainDb = row.gainDb;
    shelf.updateCoefficients();
    expectSameFloat(shelf.poleFrequency, row.poleFrequency);
    expectSameFloat(shelf.zeroFrequency, row.zeroFrequency);
}

INSTANTIATE_TEST_SUITE_P(Gains, OnePoleLowShelfBranch,
                         ::testing::Values(ShelfBranchRow { "Boost", 20.0f, 500.0f, 5000.0f },
                                           ShelfBranchRow { "Cut", -20.0f, cutFrequency, 500.0f },
                                           ShelfBranchRow { "ZeroDecibels", 0.0f, 500.0f, 500.0f },
                                           ShelfBranchRow { "NaNTakesTheBoostBranch", notANumber, 500.0f, notANumber }),
                         [](const ::testing::TestParamInfo<ShelfBranchRow>& info) { return info.param.name; });

TEST(OnePoleLowShelf, PoleEqualsZeroAtZeroDecibels)
{
    vmsp_filter_one_pole_low_shelf shelf;
    // When the pole equals the zero, (1 - zero z^-1) / (1 - pole z^-1) is flat at every frequency.
    EXPECT_EQ(shelf.pole, shelf.zero);
    EXPECT_NEAR(shelf.pole, std::exp(-3.141592653589793 * 1000.0 / 44100.0), 1.0e-6);
}

TEST(OnePoleLowShelf, BoostRaisesTheLowBandByTheGain)
{
    // (1 - zero z^-1) / (1 - pole z^-1) with the zero above the pole: the
    // low band is lifted by about the gain, the top is left near unity.
    vmsp_filter_one_pole_low_shelf shelf;
    shelf.setFrequency(200.0f);
    shelf.gainDb = 12.0f;
    shelf.updateCoefficients();
    EXPECT_EQ(shelf.poleFrequency, 200.0f);
    // A gain of 12 dB is a factor of 10^(12/20) = 3.9810717, so the zero lands near 796.2 Hz.
    EXPECT_NEAR(shelf.zeroFrequency, 200.0f * 3.9810717f, 1.0e-3f);
    // At 0 Hz the gain is (1 - zero) / (1 - pole), which is allowed to miss 12 dB by up to 0.5 dB.
    const double dc = decibels(std::abs(sectionResponse(1.0, -shelf.zero, 0.0, -shelf.pole, 0.0, 0.0, 44100.0)));
    EXPECT_NEAR(dc, 12.0, 0.5);
}
