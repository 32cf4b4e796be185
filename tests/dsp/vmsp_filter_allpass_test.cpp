/*
 * Checks a first-order allpass whose coefficient comes from tan(π × frequency / rate), and a
 * second-order allpass with denominator terms c1 and c2. Responses are measured with helpers from
 * FilterResponse.h. The first order is checked at its cutoff, and the second order by its
 * magnitude across the band and by where its poles lie. Exact sample checks cover a zero Q and
 * reset.
 */
#include "vmsp_filter_allpass.h"

#include "FilterResponse.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
const double pi = 3.141592653589793;
} // namespace

TEST(AllpassFirstOrder, SetSampleRateStoresPiOverTheRateRoundedFromDouble)
{
    vmsp_filter_allpass_first_order filter;
    // A new filter runs at 44100 Hz. π / rate is formed in double and rounded once to float, and
    // the expectation rounds the same way, so the comparison can be exact.
    EXPECT_EQ(filter.piOverSampleRate, static_cast<float>(pi / 44100.0));
    filter.setSampleRate(48000.0f);
    EXPECT_EQ(filter.sampleRate, 48000.0f);
    EXPECT_EQ(filter.inverseSampleRate, 1.0f / 48000.0f);
    EXPECT_EQ(filter.piOverSampleRate, static_cast<float>(pi / 48000.0));
    // Changing the rate recomputes allpassCoeff from the 1000 Hz frequency the filter starts with,
    // as c = (t − 1) / (t + 1) with t = tan(π × 1000 / rate); at 44100 Hz, t ≈ 0.0714 and c ≈
    // −0.867.
    EXPECT_EQ(filter.allpassCoeff, (std::tan(filter.piOverSampleRate * 1000.0f) - 1.0f)
                                       / (std::tan(filter.piOverSampleRate * 1000.0f) + 1.0f));
}

struct AllpassRow
{
    float hz;
    float sampleRate;
};

class AllpassFirstOrderPhase : public ::testing::TestWithParam<AllpassRow>
{
};

TEST_P(AllpassFirstOrderPhase, ShiftsByQuarterTurnAtTheCutoff)
{
    // (c + z^-1) / (1 + c z^-1): magnitude 1, phase -90 degrees at the cutoff.
    const AllpassRow& row = GetParam();
    vmsp_filter_allpass_first_order filter;
    filter.setSampleRate(row.sampleRate);
    filter.setFrequency(row.hz);
    const double c = filter.allpassCoeff;
    // The response is evaluated in double at the cutoff itself. Its magnitude is 1 for any real c,
    // so it is held to 1e-12, while the phase depends on how closely the float c fits the cutoff,
    // so it is held to 1e-5.
    const std::complex<double> h = sectionResponse(c, 1.0, 0.0, c, 0.0, row.hz, row.sampleRate);
    EXPECT_NEAR(std::abs(h), 1.0, 1.0e-12);
    EXPECT_NEAR(std::arg(h), -pi / 2.0, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P(Cutoffs, AllpassFirstOrderPhase,
                         ::testing::Values(AllpassRow { 1000.0f, 44100.0f }, AllpassRow { 100.0f, 48000.0f },
                                           AllpassRow { 15000.0f, 96000.0f }),
                         [](const ::testing::TestParamInfo<AllpassRow>& info)
                         { return numberName(info.param.hz) + "HzAt" + numberName(info.param.sampleRate); });

struct AllpassSecondOrderRow
{
    float hz;
    float q;
};

class AllpassSecondOrderResponse : public ::testing::TestWithParam<AllpassSecondOrderRow>
{
};

TEST_P(AllpassSecondOrderResponse, PassesEveryFrequencyAtUnityWithPolesAtTheCentre)
{
    const AllpassSecondOrderRow& row = GetParam();
    vmsp_filter_allpass_second_order filter;
    filter.setFrequency(row.hz);
    filter.setQ(row.q);

    for (double hz : { 0.0, 50.0, 500.0, 1000.0, 3000.0, 10000.0, 22050.0 })
    {
        filter.reset();
        EXPECT_NEAR(magnitudeAt(filter, hz, 44100.0), 1.0, 1.0e-5) << hz << " Hz";
    }

    // Poles of 1 - c1 z^-1 + c2 z^-2: radius sqrt(c2), angle from c1.
    const double radius = std::sqrt(static_cast<double>(filter.c2));
    const double angle = std::acos(static_cast<double>(filter.c1) / (2.0 * radius));
    // Worked number: 1000 Hz at Q 0.7071 gives a radius of exp(−π × 1000 / (44100 × 0.7071)) ≈
    // 0.904 and an angle of 2π × 1000 / 44100 ≈ 0.142 rad.
    EXPECT_NEAR(radius, std::exp(-pi * row.hz / (44100.0 * row.q)), 1.0e-6);
    EXPECT_NEAR(angle, 2.0 * pi * row.hz / 44100.0, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P(Centres, AllpassSecondOrderResponse,
                         ::testing::Values(AllpassSecondOrderRow { 1000.0f, 0.70710677f },
                                           AllpassSecondOrderRow { 1000.0f, 5.0f },
                                           AllpassSecondOrderRow { 8000.0f, 2.0f }),
                         [](const ::testing::TestParamInfo<AllpassSecondOrderRow>& info)
                         { return numberName(info.param.hz) + "HzQ" + numberName(info.param.q); });

TEST(AllpassSecondOrder, ZeroQMakesATwoSampleDelay)
{
    vmsp_filter_allpass_second_order filter;
    filter.setQ(0.0f);
    // With Q 0 both denominator terms are 0 and the section reduces to z^-2, so each output is the
    // input from two samples earlier.
    EXPECT_EQ(filter.c1, 0.0f);
    EXPECT_EQ(filter.c2, 0.0f);

    const std::vector<float> input { 0.5f, -0.25f, 1.0f, 0.125f, 0.0f, 0.0f };
    const std::vector<float> expected { 0.0f, 0.0f, 0.5f, -0.25f, 1.0f, 0.125f };
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(filter.processSample(input[i]), expected[i]) << i;
}

TEST(AllpassSecondOrder, ResetStartsOverFromSilence)
{
    vmsp_filter_allpass_second_order fresh;
    vmsp_filter_allpass_second_order used;
    for (int i = 0; i < 10; ++i)
        used.processSample(1.0f);
    used.reset();
    // Ten unit samples leave nonzero state. After reset, an impulse must give exactly the same
    // samples a new filter gives.
    EXPECT_EQ(used.s1, 0.0f);
    EXPECT_EQ(used.s2, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        const float x = (i == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(used.processSample(x), fresh.processSample(x));
    }
}
