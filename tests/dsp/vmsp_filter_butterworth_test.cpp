/*
 * Tests the first-order Butterworth low-pass and its first-order base class, plus the second-order
 * Butterworth biquad's difference equation. A default first-order low-pass has zero coefficients
 * and stays silent until a coefficient update runs. Any of a new frequency, sample rate, Q or
 * bypass-off triggers that update. Coefficients are checked bit for bit against bilinear-transform
 * values. The tests also cover bypass, flushing of subnormal output state, NaN output from bad
 * settings, and the per-block recovery done by resetNonFiniteState.
 */
#include "vmsp_filter_butterworth.h"

#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Sets the rate and then the frequency, and returns the filter by value so each caller gets
// independent state.
vmsp_filter_butterworth_first_order_low_pass makeLowPass(float rate, float hz)
{
    vmsp_filter_butterworth_first_order_low_pass filter;
    filter.setSampleRate(rate);
    filter.setFrequency(hz);
    return filter;
}
} // namespace

TEST(ButterworthLowPass, FreshFilterOutputsSilence)
{
    vmsp_filter_butterworth_first_order_low_pass filter;
    EXPECT_EQ(filter.getFrequency(), 1000.0f);
    // omega and warp are already positive, yet the three coefficients are zero, so every output is
    // exactly 0 whatever the input.
    EXPECT_EQ(filter.b0, 0.0);
    EXPECT_EQ(filter.b1, 0.0);
    EXPECT_EQ(filter.a1, 0.0);
    EXPECT_GT(filter.omega, 0.0);
    EXPECT_GT(filter.warp, 0.0);
    for (float x : { 1.0f, -0.5f, 0.25f, 1.0f })
        EXPECT_EQ(filter.processSample(x), 0.0f);

    // Its own cutoff again is no change, so it stays silent.
    filter.setFrequency(1000.0f);
    EXPECT_EQ(filter.processSample(1.0f), 0.0f);
}

// Each row applies one operation to a fresh filter. Each of them must compute the coefficients,
// giving b0 = b1 > 0 and a nonzero first output.
struct WakeRow
{
    std::string name;
    std::function<void(vmsp_filter_butterworth_first_order_low_pass&)> operation;
};

class LowPassWakesUp : public ::testing::TestWithParam<WakeRow>
{
};

TEST_P(LowPassWakesUp, AfterACoefficientUpdate)
{
    vmsp_filter_butterworth_first_order_low_pass filter;
    GetParam().operation(filter);
    EXPECT_GT(filter.b0, 0.0);
    EXPECT_EQ(filter.b1, filter.b0);
    EXPECT_NE(filter.processSample(1.0f), 0.0f);
}

// Turning bypass off on a filter that was never bypassed still recomputes the coefficients.
INSTANTIATE_TEST_SUITE_P(Operations, LowPassWakesUp,
                         ::testing::Values(WakeRow { "NewFrequency", [](auto& f) { f.setFrequency(2000.0f); } },
                                           WakeRow { "SampleRate", [](auto& f) { f.setSampleRate(44100.0f); } },
                                           WakeRow { "BypassOff", [](auto& f) { f.setBypass(false); } },
                                           WakeRow { "NewQ", [](auto& f) { f.setQ(2.0f); } }),
                         [](const ::testing::TestParamInfo<WakeRow>& info) { return info.param.name; });

// Expected b0 (equal to b1) and a1 for a rate and cutoff, written as hexadecimal doubles so the
// comparison is bit for bit.
struct CoefficientRow
{
    float rate;
    float hz;
    double b0;
    double a1;
};

class LowPassCoefficients : public ::testing::TestWithParam<CoefficientRow>
{
};

TEST_P(LowPassCoefficients, MatchTheBilinearLowPass)
{
    const CoefficientRow row = GetParam();
    auto filter = makeLowPass(row.rate, row.hz);
    // omega is 2 pi f in radians per second, formed in double from the float cutoff, and does not
    // depend on the rate.
    EXPECT_EQ(filter.omega, static_cast<double>(row.hz) * 6.283185307179586);
    EXPECT_EQ(filter.b0, row.b0);
    EXPECT_EQ(filter.b1, row.b0);
    EXPECT_EQ(filter.a1, row.a1);
    // A first-order section: the second-order taps stay zero.
    EXPECT_EQ(filter.b2, 0.0);
    EXPECT_EQ(filter.a2, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Settings, LowPassCoefficients,
                         ::testing::Values(
                             // The plug-in's setting: b0 = b1 = 0.4346267, a1 = -0.1307467.
                             CoefficientRow { 44100.0f, 9200.0f, 0x1.bd0ec4e671bf9p-2, -0x1.0bc4ec663901dp-3 },
                             CoefficientRow { 48000.0f, 1000.0f, 0x1.f7e7874159848p-5, -0x1.c1030f17d4cf6p-1 },
                             CoefficientRow { 96000.0f, 9200.0f, 0x1.e53f5ea0fe716p-3, -0x1.0d6050af80c75p-1 }),
                         [](const ::testing::TestParamInfo<CoefficientRow>& info)
                         { return numberName(info.param.hz) + "HzAt" + numberName(info.param.rate); });

// Either order of the two setters must end with the same coefficients.
TEST(ButterworthLowPass, CoefficientsDoNotDependOnTheOrderOfRateAndFrequency)
{
    vmsp_filter_butterworth_first_order_low_pass rateFirst;
    rateFirst.setSampleRate(44100.0f);
    rateFirst.setFrequency(9200.0f);
    vmsp_filter_butterworth_first_order_low_pass frequencyFirst;
    frequencyFirst.setFrequency(9200.0f);
    frequencyFirst.setSampleRate(44100.0f);
    EXPECT_EQ(rateFirst.b0, frequencyFirst.b0);
    EXPECT_EQ(rateFirst.a1, frequencyFirst.a1);
}

// After 2000 samples a constant input settles to exactly 1 and an alternating ±1 input to exactly
// 0. Since b0 = b1, the numerator b0 + b1 z^-1 vanishes at z = -1, half the rate.
TEST(ButterworthLowPass, PassesDcAndStopsNyquist)
{
    auto dc = makeLowPass(44100.0f, 9200.0f);
    auto nyquist = makeLowPass(44100.0f, 9200.0f);
    float dcOut = 0.0f;
    float nyquistOut = 1.0f;
    for (int i = 0; i < 2000; ++i)
    {
        dcOut = dc.processSample(1.0f);
        nyquistOut = nyquist.processSample(i % 2 == 0 ? 1.0f : -1.0f);
    }
    EXPECT_EQ(dcOut, 1.0f);
    EXPECT_EQ(nyquistOut, 0.0f);
}

TEST(ButterworthLowPass, CutoffIsThreeDecibelsDown)
{
    // Steady-state amplitude of a sine at the cutoff.
    auto filter = makeLowPass(44100.0f, 9200.0f);
    // The sine sits exactly at the cutoff, so the settled peak should be 1 / sqrt 2 within 0.01.
    const double step = 2.0 * 3.141592653589793 * 9200.0 / 44100.0;
    float peak = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float y = filter.processSample(static_cast<float>(std::sin(step * i)));
        // Skips the first 10000 samples so the start-up transient stays out of the peak.
        if (i > 10000)
            peak = std::max(peak, std::fabs(y));
    }
    EXPECT_NEAR(peak, 0.70710678f, 0.01f);
}

TEST(ButterworthLowPass, BypassPassesInputExactlyAndKeepsState)
{
    auto filter = makeLowPass(44100.0f, 9200.0f);
    filter.processSample(0.8f);
    // Bypass sets b0 = 1, b1 = 0, a1 = 0, so y = x exactly, even for a subnormal, while x1 and y1
    // keep updating each sample.
    filter.setBypass(true);
    EXPECT_EQ(filter.b0, 1.0);
    EXPECT_EQ(filter.b1, 0.0);
    EXPECT_EQ(filter.a1, 0.0);
    for (float x : { 0.3f, -0.7f, 1e-40f, 0.123456789f, -1.0f })
        EXPECT_EQ(bitsOf(filter.processSample(x)), bitsOf(x));

    filter.setBypass(false);
    // The state from the bypassed samples carries over into the low-pass.
    EXPECT_EQ(filter.x1, -1.0f);
    EXPECT_EQ(filter.y1, -1.0f);
    // The reference gets the same x1 and y1 by hand. Matching its next output shows that
    // bypass-off restored the 9200 Hz coefficients and kept the state.
    auto reference = makeLowPass(44100.0f, 9200.0f);
    reference.x1 = -1.0f;
    reference.y1 = -1.0f;
    EXPECT_EQ(filter.processSample(0.5f), reference.processSample(0.5f));
    EXPECT_EQ(filter.b0, reference.b0);
}

TEST(ButterworthLowPass, NextCoefficientUpdateEndsBypass)
{
    // Bypass lasts only until the next coefficient update, which replaces the pass-through taps.
    auto filter = makeLowPass(44100.0f, 9200.0f);
    filter.setBypass(true);
    filter.setFrequency(9000.0f);
    EXPECT_LT(filter.b0, 1.0);
    EXPECT_NE(filter.a1, 0.0);
}

TEST(ButterworthFirstOrder, BypassOffRestoresOnlyTheFeedback)
{
    // The base first-order class computes only a1 on a frequency change, leaving b0 at zero.
    // Leaving bypass then writes b0 = 1 and b1 = 0 while a1 keeps its value.
    vmsp_filter_butterworth_first_order filter;
    filter.setFrequency(9200.0f);
    EXPECT_EQ(filter.b0, 0.0);
    EXPECT_EQ(filter.a1, -0x1.0bc4ec663901dp-3);

    filter.setBypass(true);
    filter.setBypass(false);
    EXPECT_EQ(filter.b0, 1.0);
    EXPECT_EQ(filter.b1, 0.0);
    EXPECT_EQ(filter.a1, -0x1.0bc4ec663901dp-3);
}

// input goes through a bypassed filter. returned is the expected output and stateAfter the
// expected y1.
struct FlushRow
{
    std::string name;
    float input;
    float returned;
    float stateAfter;
};

class FirstOrderStateFlush : public ::testing::TestWithParam<FlushRow>
{
};

TEST_P(FirstOrderStateFlush, FlushesOnlyAZeroExponentState)
{
    const FlushRow row = GetParam();
    vmsp_filter_butterworth_first_order_low_pass filter;
    filter.setBypass(true); // y = x, so the input chooses the output exactly
    // The output is never flushed; only the stored y1 is zeroed when it is subnormal. With bypass,
    // -0 plus the +0 terms sums to +0.
    EXPECT_EQ(bitsOf(filter.processSample(row.input)), bitsOf(row.returned));
    EXPECT_EQ(bitsOf(filter.y1), bitsOf(row.stateAfter));
    // The input memory is never flushed.
    EXPECT_EQ(bitsOf(filter.x1), bitsOf(row.input));
}

// 0x1.fffffcp-127f is the largest subnormal, FLT_MIN - FLT_TRUE_MIN.
INSTANTIATE_TEST_SUITE_P(Values, FirstOrderStateFlush,
                         ::testing::Values(FlushRow { "SmallestNormalKept", FLT_MIN, FLT_MIN, FLT_MIN },
                                           FlushRow { "NegativeSmallestNormalKept", -FLT_MIN, -FLT_MIN, -FLT_MIN },
                                           FlushRow { "SubnormalReturnedStateZero", FLT_MIN / 2.0f, FLT_MIN / 2.0f,
                                                      0.0f },
                                           FlushRow { "NegativeSubnormal", -FLT_TRUE_MIN, -FLT_TRUE_MIN, 0.0f },
                                           FlushRow { "LargestSubnormal", 0x1.fffffcp-127f, 0x1.fffffcp-127f, 0.0f },
                                           FlushRow { "NegativeZeroSumsToPositiveZero", -0.0f, 0.0f, 0.0f },
                                           FlushRow { "OrdinaryValueKept", 0.5f, 0.5f, 0.5f }),
                         [](const ::testing::TestParamInfo<FlushRow>& info) { return info.param.name; });

TEST(ButterworthLowPass, DecayReturnsSubnormalThenRestartsFromZero)
{
    auto filter = makeLowPass(44100.0f, 9200.0f);
    // Feed x = 0 with x1 = 0: each step multiplies y1 by -a1 (about 0.13).
    filter.y1 = 1.5e-38f;
    // 1.5e-38 times about 0.13 is near 2e-39, below FLT_MIN (about 1.18e-38), so the output is
    // subnormal. It is returned, but y1 is stored as zero, so the next step gives +0.
    const float subnormal = filter.processSample(0.0f);
    EXPECT_EQ(std::fpclassify(subnormal), FP_SUBNORMAL);
    EXPECT_EQ(bitsOf(filter.y1), 0u);
    EXPECT_EQ(bitsOf(filter.processSample(0.0f)), 0u);
}

TEST(ButterworthLowPass, SetQStoresButKeepsCoefficients)
{
    // Q plays no part in the first-order low-pass. setQ and setResonance both store the value getQ
    // returns, and the coefficients keep their bits.
    auto filter = makeLowPass(44100.0f, 9200.0f);
    const double b0 = filter.b0;
    const double a1 = filter.a1;
    filter.setQ(5.0f);
    EXPECT_EQ(filter.getQ(), 5.0f);
    filter.setResonance(0.25f);
    EXPECT_EQ(filter.getQ(), 0.25f);
    EXPECT_EQ(filter.b0, b0);
    EXPECT_EQ(filter.a1, a1);
}

TEST(ButterworthLowPass, StateSurvivesFrequencyAndRateChanges)
{
    // Coefficient updates leave x1 and y1 untouched.
    auto filter = makeLowPass(44100.0f, 9200.0f);
    filter.processSample(0.75f);
    const float y1 = filter.y1;
    filter.setFrequency(5000.0f);
    filter.setSampleRate(48000.0f);
    EXPECT_EQ(filter.x1, 0.75f);
    EXPECT_EQ(filter.y1, y1);
}

struct BadSettingRow
{
    std::string name;
    float rate;
    float hz;
};

class LowPassBadSettings : public ::testing::TestWithParam<BadSettingRow>
{
};

// A zero or NaN cutoff or rate is accepted by the setters and makes the first output NaN.
TEST_P(LowPassBadSettings, GiveNaNOutput)
{
    const BadSettingRow row = GetParam();
    vmsp_filter_butterworth_first_order_low_pass filter;
    filter.setFrequency(row.hz);
    filter.setSampleRate(row.rate);
    EXPECT_TRUE(std::isnan(filter.processSample(0.5f)));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LowPassBadSettings,
    ::testing::Values(BadSettingRow { "ZeroFrequency", 44100.0f, 0.0f },
                      BadSettingRow { "NaNFrequency", 44100.0f, std::numeric_limits<float>::quiet_NaN() },
                      BadSettingRow { "ZeroRate", 0.0f, 9200.0f },
                      BadSettingRow { "NaNRate", std::numeric_limits<float>::quiet_NaN(), 9200.0f }),
    [](const ::testing::TestParamInfo<BadSettingRow>& info) { return info.param.name; });

TEST(ButterworthBiquad, OnItsOwnOutputsSilence)
{
    // Stores the cutoff and omega = 2 pi f from the constructor but leaves the coefficients at
    // zero, so every output is 0.
    vmsp_filter_butterworth filter(440.0f);
    EXPECT_EQ(filter.getFrequency(), 440.0f);
    EXPECT_EQ(filter.omega, 440.0 * 6.283185307179586);
    for (float x : { 1.0f, -1.0f, 0.5f })
        EXPECT_EQ(filter.processSample(x), 0.0f);
    // Nothing in it acts on a bypass.
    filter.setBypass(true);
    EXPECT_EQ(filter.processSample(1.0f), 0.0f);
}

TEST(ButterworthBiquad, RunsTheDirectFormIDifferenceEquation)
{
    vmsp_filter_butterworth filter(440.0f);
    // Hand-set coefficients that are binary fractions, so each step of the equation is exact in
    // float.
    filter.b0 = 0.5;
    filter.b1 = 0.25;
    filter.b2 = 0.125;
    filter.a1 = -0.5;
    filter.a2 = 0.25;
    // Impulse response worked by hand: y[n] = 0.5x + 0.25x1 + 0.125x2 + 0.5y1 - 0.25y2.
    const std::vector<float> expected { 0.5f, 0.5f, 0.25f, 0.0f, -0.0625f };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(filter.processSample(i == 0 ? 1.0f : 0.0f), expected[i]) << i;
    // After five samples, x1 holds the zero input, y2 the output from two steps back (0) and y1
    // the last output.
    EXPECT_EQ(filter.x1, 0.0f);
    EXPECT_EQ(filter.y2, 0.0f);
    EXPECT_EQ(filter.y1, -0.0625f);
}

//==============================================================================
// The recovery the processor runs after each block: x1 feeds the next sample
// as much as y1, so a broken one clears both; finite states keep their bits.
namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

// x1 and y1 to load, and the values expected after resetNonFiniteState.
struct FirstOrderNonFiniteRow
{
    std::string name;
    float x1, y1;
    float expectedX1, expectedY1;
};

class FirstOrderNonFiniteReset : public ::testing::TestWithParam<FirstOrderNonFiniteRow>
{
};

TEST_P(FirstOrderNonFiniteReset, ClearsBothStatesWhenEitherIsBroken)
{
    const FirstOrderNonFiniteRow row = GetParam();
    auto filter = makeLowPass(44100.0f, 9200.0f);
    filter.x1 = row.x1;
    filter.y1 = row.y1;
    // Copies the whole filter so its coefficients can be compared afterwards.
    const auto before = filter;

    filter.resetNonFiniteState();

    // sameBits compares bit patterns, so a -0 or a subnormal state must come through unchanged,
    // not flushed.
    EXPECT_TRUE(sameBits(filter.x1, row.expectedX1)) << filter.x1;
    EXPECT_TRUE(sameBits(filter.y1, row.expectedY1)) << filter.y1;
    // The coefficients are settings and stay.
    EXPECT_EQ(filter.b0, before.b0);
    EXPECT_EQ(filter.b1, before.b1);
    EXPECT_EQ(filter.a1, before.a1);
}

// A NaN or infinity in either state zeroes both. Finite states, even -0 and a subnormal, keep
// their bits.
INSTANTIATE_TEST_SUITE_P(
    States, FirstOrderNonFiniteReset,
    ::testing::Values(FirstOrderNonFiniteRow { "NaNInput", notANumber, 0.5f, 0.0f, 0.0f },
                      FirstOrderNonFiniteRow { "NaNOutput", 0.5f, notANumber, 0.0f, 0.0f },
                      FirstOrderNonFiniteRow { "InfiniteInput", infinity, 0.5f, 0.0f, 0.0f },
                      FirstOrderNonFiniteRow { "MinusInfiniteOutput", 0.5f, -infinity, 0.0f, 0.0f },
                      FirstOrderNonFiniteRow { "BothBroken", -infinity, notANumber, 0.0f, 0.0f },
                      FirstOrderNonFiniteRow { "Finite", -0.75f, 0.25f, -0.75f, 0.25f },
                      FirstOrderNonFiniteRow { "MinusZeroAndSubnormal", -0.0f, 1.0e-40f, -0.0f, 1.0e-40f }),
    [](const ::testing::TestParamInfo<FirstOrderNonFiniteRow>& info) { return info.param.name; });

TEST(ButterworthLowPass, ContinuesFromSilenceAfterANonFiniteReset)
{
    auto filter = makeLowPass(44100.0f, 9200.0f);
    // The infinite input makes y1 infinite, and the -a1 y1 feedback keeps it so on the next sample
    // while x1 is a finite 0.5. The reset must still clear x1 for later outputs to match a fresh
    // filter.
    filter.processSample(infinity);
    filter.processSample(0.5f);
    ASSERT_FALSE(std::isfinite(filter.y1));

    filter.resetNonFiniteState();

    auto fresh = makeLowPass(44100.0f, 9200.0f);
    for (float x : { 0.5f, -0.25f, 1.0f })
        EXPECT_TRUE(sameBits(filter.processSample(x), fresh.processSample(x))) << x;
}
