/*
 * Tests the constant-peak band-pass filter. The checks cover how setQ turns its width value into
 * alpha, and whether the coefficients and magnitude response match a cookbook band-pass with Q =
 * 50 q + 0.5. They also check that setQ agrees with a full update, how processSample flushes
 * subnormal feedback state, and that reset clears the history. Several tests write the
 * coefficients directly to make a pass-through or a two-step feedback loop, so the state handling
 * can be seen on exact values.
 */
#include "vmsp_filter_band_pass.h"

#include "FilterResponse.h"
#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Rounds to the smallest positive subnormal float, the lowest value whose flush is checked below.
const float smallestSubnormal = 1.4e-45f;
} // namespace

// With Q = 50 q + 0.5, q = 0 gives Q = 0.5, so alpha = sinW0 / (2 * 0.5) = sinW0. q = 0.01 gives Q
// = 1, so alpha = sinW0 / 2.
TEST(BandPass, QOfZeroGivesAlphaSinW0AndQOfOneHundredthHalfOfIt)
{
    vmsp_filter_band_pass filter;
    filter.setQ(0.0f);
    EXPECT_EQ(filter.alpha, filter.sinW0);
    filter.setQ(0.01f);
    EXPECT_EQ(filter.alpha, filter.sinW0 / 2.0f);
}

TEST(BandPass, CoefficientsFormAConstantPeakBandPass)
{
    vmsp_filter_band_pass filter;
    // A default-constructed filter sits at 1000 Hz for a 44100 Hz rate. The middle feed-forward
    // tap is zero in this form, so only b2 = -b0 is checked, and a0 = 1 + alpha is kept in its own
    // field.
    EXPECT_EQ(filter.b2, -filter.b0);
    EXPECT_EQ(filter.a0, 1.0f + filter.alpha);
    // The expected w0 is 2 pi * 1000 / 44100, worked in double and rounded to float once, and
    // exact equality requires the class to land on that same float.
    EXPECT_EQ(filter.w0, static_cast<float>(1000.0 * 6.283185307179586 / 44100.0));
}

class BandPassWidth : public ::testing::TestWithParam<float>
{
};

// Runs once per width in the instantiation. Each probe frequency starts from reset so no earlier
// tone's state leaks into the measured magnitude.
TEST_P(BandPassWidth, RespondsLikeTheCookbookBandPassWithQFiftyTimesPlusAHalf)
{
    const float q = GetParam();
    vmsp_filter_band_pass filter;
    filter.setFrequency(2000.0f);
    filter.setQ(q);

    // The cookbook's constant-peak band-pass with Q = 50 q + 0.5.
    const double w0 = 2.0 * 3.141592653589793 * 2000.0 / 44100.0;
    // Example: q = 0.2 gives Q = 10.5, so alpha = sin(w0) / 21.
    const double alpha = std::sin(w0) / (2.0 * (50.0 * q + 0.5));
    const double a0 = 1.0 + alpha;

    for (double hz : { 0.0, 200.0, 1000.0, 1800.0, 2000.0, 2300.0, 5000.0, 15000.0, 22050.0 })
    {
        filter.reset();
        const double expected = std::abs(
            sectionResponse(alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha) / a0, hz, 44100.0));
        EXPECT_NEAR(magnitudeAt(filter, hz, 44100.0), expected, 2.0e-5) << hz << " Hz";
    }
    filter.reset();
    // At the centre frequency the constant-peak form has a gain of 1 whatever the width.
    EXPECT_NEAR(magnitudeAt(filter, 2000.0, 44100.0), 1.0, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P(Widths, BandPassWidth, ::testing::Values(0.0f, 0.01f, 0.05f, 0.2f),
                         NumberParamName("Width", ""));

TEST(BandPass, SetQRecomputesLikeAFullUpdate)
{
    vmsp_filter_band_pass viaSetQ;
    viaSetQ.setFrequency(3000.0f);
    viaSetQ.setQ(0.07f);

    vmsp_filter_band_pass viaUpdate;
    // Writing q directly skips setQ, and setFrequency then recomputes every coefficient from it.
    // setQ must reach the same values bit for bit.
    viaUpdate.q = 0.07f;
    viaUpdate.setFrequency(3000.0f);

    EXPECT_EQ(viaSetQ.alpha, viaUpdate.alpha);
    EXPECT_EQ(viaSetQ.a0, viaUpdate.a0);
    EXPECT_EQ(viaSetQ.b0, viaUpdate.b0);
    EXPECT_EQ(viaSetQ.b2, viaUpdate.b2);
    EXPECT_EQ(viaSetQ.a1, viaUpdate.a1);
    EXPECT_EQ(viaSetQ.a2, viaUpdate.a2);
}

TEST(BandPass, SetQWithTheStoredValueChangesNothing)
{
    vmsp_filter_band_pass filter;
    // Poisons b0 so any recomputation would show. Passing the stored Q back must skip the update
    // entirely.
    filter.b0 = 0.0f;
    filter.setQ(filter.getQ());
    EXPECT_EQ(filter.b0, 0.0f);
}

// output is the value fed through, and y2Bits is the bit pattern expected in y2 one sample later.
struct FlushRow
{
    std::string name;
    float output;
    std::uint32_t y2Bits;
};

class BandPassFlush : public ::testing::TestWithParam<FlushRow>
{
};

TEST_P(BandPassFlush, SubnormalOutputIsReturnedAndKeptOnceThenFlushedInY2)
{
    const FlushRow& row = GetParam();
    vmsp_filter_band_pass filter;
    // y = x exactly: a pass-through, so the output is the input.
    filter.b0 = 1.0f;
    filter.b2 = 0.0f;
    filter.a1 = 0.0f;
    filter.a2 = 0.0f;

    // The subnormal comes back unchanged and is stored unflushed in y1. It shows up as zero only
    // once it has moved into y2 on the next sample.
    const float y = filter.processSample(row.output);
    EXPECT_EQ(bitsOf(y), bitsOf(row.output));
    EXPECT_EQ(bitsOf(filter.y1), bitsOf(row.output));

    filter.processSample(0.0f);
    EXPECT_EQ(bitsOf(filter.y2), row.y2Bits);
}

// Rows straddle the normal boundary. The three subnormals must end as +0 bits in y2, while FLT_MIN
// and an ordinary value keep their bits; the largest subnormal is FLT_MIN * (1 - 2^-23).
INSTANTIATE_TEST_SUITE_P(Values, BandPassFlush,
                         ::testing::Values(FlushRow { "SmallestSubnormal", smallestSubnormal, 0u },
                                           FlushRow { "NegativeSubnormal", -1.0e-40f, 0u },
                                           FlushRow { "LargestSubnormal", FLT_MIN * 0.99999988f, 0u },
                                           FlushRow { "SmallestNormalKept", FLT_MIN, bitsOf(FLT_MIN) },
                                           FlushRow { "OrdinaryValueKept", -0.75f, bitsOf(-0.75f) }),
                         [](const ::testing::TestParamInfo<FlushRow>& info) { return info.param.name; });

TEST(BandPass, FlushedY2FeedsBackAsZero)
{
    vmsp_filter_band_pass filter;
    // y = x - a2 y2 with a2 = -1: the sample two steps back returns, unless
    // it was flushed.
    filter.b0 = 1.0f;
    filter.b2 = 0.0f;
    filter.a1 = 0.0f;
    filter.a2 = -1.0f;

    // Trace of y = x + y2. First 0.5 in gives 0.5. Then the subnormal gives subnormal + 0. Next, 0
    // in returns the 0.5 from two steps back. Last, the flushed subnormal returns as +0 rather
    // than itself.
    EXPECT_EQ(filter.processSample(0.5f), 0.5f);
    EXPECT_EQ(filter.processSample(smallestSubnormal), smallestSubnormal);
    EXPECT_EQ(filter.processSample(0.0f), 0.5f);
    EXPECT_EQ(bitsOf(filter.processSample(0.0f)), 0u);
}

// Twenty samples of 1.0 fill the history. After reset, an impulse must give exactly the output of
// a never-used filter, so any history that feeds the output has to be cleared.
TEST(BandPass, ResetClearsTheState)
{
    vmsp_filter_band_pass fresh;
    vmsp_filter_band_pass used;
    for (int n = 0; n < 20; ++n)
        used.processSample(1.0f);
    used.reset();
    for (int n = 0; n < 8; ++n)
    {
        const float x = (n == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(used.processSample(x), fresh.processSample(x));
    }
}
