/*
 * Tests the biquad family. The base class only computes the angle values, and the low-pass,
 * high-pass, band-pass and notch subclasses are checked against cookbook magnitude targets. Also
 * covered are the multimode filter that switches between three of those, bypass and reset of the
 * five-value state array, and the low and high shelves. Filters are built through a Factory so one
 * parameterised test can run any subclass through its base pointer. Each measurement sets the
 * frequency first and then Q, and shelves are reset between probe frequencies so earlier state
 * does not carry into the next measurement.
 */
#include "vmsp_filter_biquad.h"

#include "FilterResponse.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Factory = std::function<std::unique_ptr<vmsp_filter_biquad>()>;

// Returns a factory rather than an instance so each test run builds its own fresh filter. The
// lambda captures nothing, so copies of a row share no state.
template <typename Filter>
Factory make()
{
    return [] { return std::make_unique<Filter>(); };
}

// Peak gain of a cookbook low- or high-pass at its cutoff: sinW0 / (2 alpha)
// with alpha = sinW0 sinh(1 / (2 q)).
double gainAtCutoff(double q)
{
    // For q = 0.7071 this is 1 / (2 sinh 0.7071), about 0.651. For q = 5 it is 1 / (2 sinh 0.1),
    // about 4.99.
    return 1.0 / (2.0 * std::sinh(1.0 / (2.0 * q)));
}

// Compares only the five coefficients, exactly. State and angle values are left out, so filters
// with different histories or angles can still match.
void expectCoefficientsEqual(const vmsp_filter_biquad& actual, const vmsp_filter_biquad& expected)
{
    EXPECT_EQ(actual.b0, expected.b0);
    EXPECT_EQ(actual.b1, expected.b1);
    EXPECT_EQ(actual.b2, expected.b2);
    EXPECT_EQ(actual.a1, expected.a1);
    EXPECT_EQ(actual.a2, expected.a2);
}
} // namespace

class BiquadLowPassAt : public ::testing::TestWithParam<float>
{
};

// The low-pass feed-forward taps must stand exactly in the ratio 1 : 2 : 1 at every cutoff from 20
// Hz to 19 kHz.
TEST_P(BiquadLowPassAt, FeedForwardIsOneTwoOneTimesB0)
{
    vmsp_filter_biquad_low_pass filter;
    filter.setFrequency(GetParam());
    EXPECT_EQ(filter.b1, 2.0f * filter.b0);
    EXPECT_EQ(filter.b2, filter.b0);
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, BiquadLowPassAt, ::testing::Values(20.0f, 1000.0f, 11025.0f, 19000.0f),
                         NumberParamName("", "Hz"));

// At 11025 Hz, w0 = pi / 2. cosW0 is zero up to the rounding of pi / 2, the a1 term built from it
// vanishes, and sinW0 rounds to exactly 1.
TEST(BiquadLowPass, QuarterRateCutoffHasNoFirstFeedback)
{
    vmsp_filter_biquad_low_pass filter;
    filter.setFrequency(11025.0f);
    EXPECT_NEAR(filter.cosW0, 0.0f, 1.0e-7f);
    EXPECT_NEAR(filter.a1, 0.0f, 1.0e-7f);
    EXPECT_EQ(filter.sinW0, 1.0f);
}

// One magnitude check: build with make, set hz and then q, probe at probeHz on a 44100 Hz rate and
// compare with magnitude within tolerance. The shelf rows reuse this struct and leave the last
// five fields zero.
struct ResponseRow
{
    std::string name;
    Factory make;
    float hz;
    float q;
    double probeHz;
    double magnitude;
    double tolerance;
};

class BiquadResponse : public ::testing::TestWithParam<ResponseRow>
{
};

TEST_P(BiquadResponse, MatchesTheCookbookShape)
{
    const ResponseRow& row = GetParam();
    auto filter = row.make();
    filter->setFrequency(row.hz);
    filter->setQ(row.q);
    EXPECT_NEAR(magnitudeAt(*filter, row.probeHz, 44100.0), row.magnitude, row.tolerance);
}

// 1 / sqrt 2 rounded to float.
const float butterworthQ = 0.70710677f;

// Rows cover the passband, cutoff and stopband of each type, including a resonant low-pass at Q 5
// whose tall peak gets a looser 1e-3 tolerance. The plain base class, whose coefficients stay
// zero, must give an output of exactly zero.
INSTANTIATE_TEST_SUITE_P(
    Family, BiquadResponse,
    ::testing::Values(
        ResponseRow { "LowPassPassesZeroHertz", make<vmsp_filter_biquad_low_pass>(), 11025.0f, butterworthQ, 0.0, 1.0,
                      1e-5 },
        ResponseRow { "LowPassAtQuarterRateCutoff", make<vmsp_filter_biquad_low_pass>(), 11025.0f, butterworthQ,
                      11025.0, gainAtCutoff(butterworthQ), 1e-5 },
        ResponseRow { "LowPassStopsHalfTheRate", make<vmsp_filter_biquad_low_pass>(), 11025.0f, butterworthQ, 22050.0,
                      0.0, 1e-5 },
        ResponseRow { "ResonantLowPassPeaksAtCutoff", make<vmsp_filter_biquad_low_pass>(), 1000.0f, 5.0f, 1000.0,
                      gainAtCutoff(5.0), 1e-3 },
        ResponseRow { "HighPassStopsZeroHertz", make<vmsp_filter_biquad_high_pass>(), 1000.0f, butterworthQ, 0.0, 0.0,
                      1e-5 },
        ResponseRow { "HighPassAtCutoff", make<vmsp_filter_biquad_high_pass>(), 1000.0f, butterworthQ, 1000.0,
                      gainAtCutoff(butterworthQ), 1e-4 },
        ResponseRow { "HighPassPassesHalfTheRate", make<vmsp_filter_biquad_high_pass>(), 1000.0f, butterworthQ, 22050.0,
                      1.0, 1e-5 },
        ResponseRow { "BandPassUnityAtCentre", make<vmsp_filter_biquad_band_pass>(), 3000.0f, 2.0f, 3000.0, 1.0, 1e-4 },
        ResponseRow { "BandPassStopsZeroHertz", make<vmsp_filter_biquad_band_pass>(), 3000.0f, 2.0f, 0.0, 0.0, 1e-5 },
        ResponseRow { "BandPassStopsHalfTheRate", make<vmsp_filter_biquad_band_pass>(), 3000.0f, 2.0f, 22050.0, 0.0,
                      1e-5 },
        ResponseRow { "NotchStopsCentre", make<vmsp_filter_biquad_notch>(), 3000.0f, 2.0f, 3000.0, 0.0, 1e-4 },
        ResponseRow { "NotchPassesZeroHertz", make<vmsp_filter_biquad_notch>(), 3000.0f, 2.0f, 0.0, 1.0, 1e-5 },
        ResponseRow { "NotchPassesHalfTheRate", make<vmsp_filter_biquad_notch>(), 3000.0f, 2.0f, 22050.0, 1.0, 1e-5 },
        ResponseRow { "PlainBiquadIsSilent", make<vmsp_filter_biquad>(), 3000.0f, 2.0f, 1000.0, 0.0, 0.0 }),
    [](const ::testing::TestParamInfo<ResponseRow>& info) { return info.param.name; });

// The base class computes w0, cosW0, sinW0 and alpha but leaves every coefficient at zero.
TEST(BiquadBase, ComputesTheAngleValuesOnly)
{
    vmsp_filter_biquad filter;
    filter.setFrequency(2000.0f);
    EXPECT_EQ(filter.w0, static_cast<float>(2000.0 * 6.283185307179586 / 44100.0));
    EXPECT_EQ(filter.cosW0, std::cos(filter.w0));
    EXPECT_EQ(filter.sinW0, std::sin(filter.w0));
    // The library's sinhf at run time, not a correctly rounded folded constant.
    volatile float q = filter.getQ();
    // q + q is 2q exactly, so this is alpha = sinW0 sinh(1 / (2 q)) formed in float.
    EXPECT_EQ(filter.alpha, filter.sinW0 * std::sinh(1.0f / (q + q)));
    for (float coefficient : { filter.b0, filter.b1, filter.b2, filter.a1, filter.a2 })
        EXPECT_EQ(coefficient, 0.0f);
}

// The multimode filter starts as type 0 and maps types 0, 1 and 2 to low-pass, high-pass and
// band-pass. Switching type recomputes the coefficients at the current frequency and Q, and they
// must match the dedicated class bit for bit.
TEST(BiquadMultimode, EachTypeMatchesItsDedicatedFilter)
{
    vmsp_filter_biquad_multimode multimode;
    multimode.setFrequency(1500.0f);
    multimode.setQ(3.0f);

    vmsp_filter_biquad_low_pass lowPass;
    vmsp_filter_biquad_high_pass highPass;
    vmsp_filter_biquad_band_pass bandPass;
    // Sets the frequency and then Q on each dedicated filter, the same order as on the multimode
    // one, so the same rounding path is followed.
    for (vmsp_filter_biquad* filter : std::vector<vmsp_filter_biquad*> { &lowPass, &highPass, &bandPass })
    {
        filter->setFrequency(1500.0f);
        filter->setQ(3.0f);
    }

    EXPECT_EQ(multimode.filterType, 0);
    expectCoefficientsEqual(multimode, lowPass);
    multimode.setFilterType(1);
    expectCoefficientsEqual(multimode, highPass);
    multimode.setFilterType(2);
    expectCoefficientsEqual(multimode, bandPass);
}

TEST(BiquadMultimode, UnknownTypeUpdatesTheAngleButKeepsTheCoefficients)
{
    vmsp_filter_biquad_multimode multimode;
    vmsp_filter_biquad_low_pass lowPassAt1000;
    // Type 7 matches no mode. setFrequency still updates w0, but the coefficients stay as
    // constructed, equal to a default-constructed low-pass.
    multimode.setFilterType(7);
    multimode.setFrequency(5000.0f);
    EXPECT_EQ(multimode.filterType, 7);
    EXPECT_EQ(multimode.w0, static_cast<float>(5000.0 * 6.283185307179586 / 44100.0));
    expectCoefficientsEqual(multimode, lowPassAt1000);
}

TEST(BiquadMultimode, OnlyANewTypeClearsTheState)
{
    vmsp_filter_biquad_multimode multimode;
    for (int n = 0; n < 10; ++n)
        multimode.processSample(1.0f);

    // Ten samples of 1.0 leave nonzero entries at indices 0 and 2. Setting the type already in use
    // keeps them, while a different type zeroes every state value.
    multimode.setFilterType(0);
    EXPECT_NE(multimode.state[0], 0.0f);
    EXPECT_NE(multimode.state[2], 0.0f);

    multimode.setFilterType(1);
    for (float value : multimode.state)
        EXPECT_EQ(value, 0.0f);
}

TEST(BiquadBypass, PassesTheInputExactlyThenResumesFromClearedState)
{
    vmsp_filter_biquad_notch filter;
    vmsp_filter_biquad_notch fresh;
    for (int n = 0; n < 10; ++n)
        filter.processSample(0.5f);

    // While bypassed, processSample returns each input unchanged, including a subnormal.
    filter.setBypass(true);
    for (float x : { 0.1f, -0.7f, 1.0e-40f, 3.0f, -0.0f })
        EXPECT_EQ(filter.processSample(x), x);

    // Ending bypass clears all state and leaves the coefficients as constructed, so from here the
    // filter runs exactly like a fresh notch.
    filter.setBypass(false);
    for (float value : filter.state)
        EXPECT_EQ(value, 0.0f);
    expectCoefficientsEqual(filter, fresh);
    for (int n = 0; n < 8; ++n)
    {
        const float x = (n == 0) ? 1.0f : 0.25f;
        EXPECT_EQ(filter.processSample(x), fresh.processSample(x));
    }
}

TEST(BiquadReset, ClearsTheFiveStateValues)
{
    vmsp_filter_biquad_low_pass filter;
    // Fills all five entries so that reset has to clear each one.
    for (int i = 0; i < 5; ++i)
        filter.state[i] = 1.0f;
    filter.reset();
    for (float value : filter.state)
        EXPECT_EQ(value, 0.0f);
}

class BiquadShelfFlat : public ::testing::TestWithParam<ResponseRow>
{
};

TEST_P(BiquadShelfFlat, ZeroDecibelsIsFlat)
{
    const ResponseRow& row = GetParam();
    auto shelf = row.make();
    shelf->setFrequency(row.hz);
    // At the default 0 dB gain the shelf amplitude A is 1, so after normalising the numerator and
    // denominator coincide and the response is flat at every probe frequency.
    EXPECT_EQ(shelf->shelfA, 1.0f);
    EXPECT_EQ(shelf->a1, shelf->b1);
    EXPECT_EQ(shelf->a2, shelf->b2);
    // a0 times its own reciprocal: 1 up to the last bit.
    EXPECT_NEAR(shelf->b0, 1.0f, 1.2e-7f);
    for (double hz : { 0.0, 100.0, 1000.0, 5000.0, 22050.0 })
    {
        shelf->reset();
        EXPECT_NEAR(magnitudeAt(*shelf, hz, 44100.0), 1.0, 1.0e-6) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shelves, BiquadShelfFlat,
    ::testing::Values(ResponseRow { "Low", make<vmsp_filter_biquad_low_shelf>(), 1000.0f, 0, 0, 0, 0 },
                      ResponseRow { "LowAtQuarterRate", make<vmsp_filter_biquad_low_shelf>(), 11025.0f, 0, 0, 0, 0 },
                      ResponseRow { "High", make<vmsp_filter_biquad_high_shelf>(), 1000.0f, 0, 0, 0, 0 },
                      ResponseRow { "HighAt200Hz", make<vmsp_filter_biquad_high_shelf>(), 200.0f, 0, 0, 0, 0 }),
    [](const ::testing::TestParamInfo<ResponseRow>& info) { return info.param.name; });

// lowBandDb and highBandDb are the gains expected at 0 Hz and at half the rate.
struct ShelfGainRow
{
    std::string name;
    Factory make;
    float gainDb;
    double lowBandDb;
    double highBandDb;
};

class BiquadShelfGain : public ::testing::TestWithParam<ShelfGainRow>
{
};

TEST_P(BiquadShelfGain, ShelvesOneBandAndMeetsHalfTheGainAtTheCutoff)
{
    const ShelfGainRow& row = GetParam();
    auto shelf = row.make();
    shelf->gainDb = row.gainDb;
    shelf->setFrequency(2000.0f); // recomputes with the new gain
    // A = 10^(gainDb / 40), the square root of the linear gain; 12 dB gives A of about 1.995.
    EXPECT_EQ(shelf->shelfA, std::pow(10.0f, row.gainDb / 40.0f));

    EXPECT_NEAR(decibels(magnitudeAt(*shelf, 0.0, 44100.0)), row.lowBandDb, 1.0e-3);
    shelf->reset();
    EXPECT_NEAR(decibels(magnitudeAt(*shelf, 22050.0, 44100.0)), row.highBandDb, 1.0e-3);
    shelf->reset();
    // At the 2 kHz cutoff the shelf sits at half its decibel gain, for example 6 dB for a 12 dB
    // boost.
    EXPECT_NEAR(decibels(magnitudeAt(*shelf, 2000.0, 44100.0)), row.gainDb / 2.0, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Shelves, BiquadShelfGain,
    ::testing::Values(ShelfGainRow { "LowBoost", make<vmsp_filter_biquad_low_shelf>(), 12.0f, 12.0, 0.0 },
                      ShelfGainRow { "LowCut", make<vmsp_filter_biquad_low_shelf>(), -9.0f, -9.0, 0.0 },
                      ShelfGainRow { "HighBoost", make<vmsp_filter_biquad_high_shelf>(), 6.0f, 0.0, 6.0 },
                      ShelfGainRow { "HighCut", make<vmsp_filter_biquad_high_shelf>(), -15.0f, 0.0, -15.0 }),
    [](const ::testing::TestParamInfo<ShelfGainRow>& info) { return info.param.name; });

TEST(BiquadShelf, GentlerSlopeWidensTheTransition)
{
    // With S below 1 the shelf's transition spreads out: an octave below the
    // cutoff the boost is further from its full value.
    vmsp_filter_biquad_low_shelf steep;
    vmsp_filter_biquad_low_shelf gentle;
    steep.gainDb = gentle.gainDb = 12.0f;
    // Only gentle gets slope 0.3, and steep keeps the default slope.
    gentle.slope = 0.3f;
    steep.setFrequency(2000.0f);
    gentle.setFrequency(2000.0f);
    // At 1000 Hz, an octave below the 2 kHz cutoff, the gentle shelf's boost must be the smaller
    // of the two.
    EXPECT_LT(magnitudeAt(gentle, 1000.0, 44100.0), magnitudeAt(steep, 1000.0, 44100.0));
}
