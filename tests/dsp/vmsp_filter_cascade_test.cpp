/*
 * Tests two- and three-member cascades of first-order Butterworth low-pass filters. The checks
 * cover unity gain at DC, responses that add in decibels, 3 dB of loss per member at the cutoff,
 * the falloff slope, the order in which members run, and how frequency and rate reach the members.
 * processSample feeds the input to the last member and each output to the member before it, so
 * first produces the cascade's output. setFrequency and setSampleRate forward to every member,
 * while the cascade's own fields keep their defaults.
 */
#include "vmsp_filter_cascade.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The output after 2000 samples of a constant input.
template <typename Cascade>
float settledOutput(float constant)
{
    Cascade cascade;
    float y = 0.0f;
    for (int n = 0; n < 2000; ++n)
        y = cascade.processSample(constant);
    return y;
}
} // namespace

TEST(FilterCascade, LowPassesPassAConstantOnceSettled)
{
    // Each member has unity gain at DC, so once settled the cascade returns the constant within
    // 1e-6.
    EXPECT_NEAR(settledOutput<vmsp_filter_cascade_three>(0.8f), 0.8f, 1.0e-6f);
    EXPECT_NEAR(settledOutput<vmsp_filter_cascade_two>(-0.5f), -0.5f, 1.0e-6f);
}

TEST(FilterCascade, EachMemberAddsItsOwnResponse)
{
    for (double hz : { 100.0, 1000.0, 4000.0, 8000.0 })
    {
        // Fresh objects per frequency: the measurement starts from zero state.
        vmsp_filter_butterworth_first_order_low_pass one;
        // A default low-pass outputs silence, so this call is what computes its coefficients at
        // 1000 Hz and 44100 Hz. The cascades are measured as constructed and must equal two and
        // three copies of it in decibels.
        one.setSampleRate(44100.0f);
        vmsp_filter_cascade_two two;
        vmsp_filter_cascade_three three;
        const double dbOne = decibels(magnitudeAt(one, hz, 44100.0));
        EXPECT_NEAR(decibels(magnitudeAt(two, hz, 44100.0)), 2.0 * dbOne, 1.0e-4) << hz << " Hz";
        EXPECT_NEAR(decibels(magnitudeAt(three, hz, 44100.0)), 3.0 * dbOne, 1.0e-4) << hz << " Hz";
    }
}

TEST(FilterCascade, CutoffIsThreeDecibelsDownPerMember)
{
    vmsp_filter_cascade_two two;
    vmsp_filter_cascade_three three;
    // 20 log10(1 / sqrt 2) is -3.0103 dB per member: -6.0206 for two and -9.0309 for three.
    EXPECT_NEAR(decibels(magnitudeAt(two, 1000.0, 44100.0)), -6.0206, 1.0e-3);
    EXPECT_NEAR(decibels(magnitudeAt(three, 1000.0, 44100.0)), -9.0309, 1.0e-3);
}

TEST(FilterCascade, FalloffSteepensBySixDecibelsPerOctavePerMember)
{
    // Far above the cutoff (and below half the rate) each first-order member
    // falls by about 6 dB per octave.
    auto measure = [](double hz)
    {
        // A 192 kHz rate with a 100 Hz cutoff puts 2 and 4 kHz far above the cutoff and far below
        // half the rate. Three members then give about 3 * 6 = 18 dB between the two probes.
        vmsp_filter_cascade_three three;
        three.setSampleRate(192000.0f);
        three.setFrequency(100.0f);
        return magnitudeAt(three, hz, 192000.0);
    };
    const double at2k = measure(2000.0);
    const double at4k = measure(4000.0);
    EXPECT_NEAR(decibels(at2k / at4k), 18.0, 0.2);
}

TEST(FilterCascade, LastMemberProcessesFirst)
{
    vmsp_filter_cascade_three cascade;
    const float y = cascade.processSample(1.0f);
    // Each member's last input is the output of the member after it.
    EXPECT_EQ(cascade.third.x1, 1.0f);
    EXPECT_EQ(cascade.second.x1, cascade.third.y1);
    EXPECT_EQ(cascade.first.x1, cascade.second.y1);
    EXPECT_EQ(y, cascade.first.y1);

    vmsp_filter_cascade_two pair;
    const float z = pair.processSample(1.0f);
    EXPECT_EQ(pair.second.x1, 1.0f);
    EXPECT_EQ(pair.first.x1, pair.second.y1);
    EXPECT_EQ(z, pair.first.y1);
}

TEST(FilterCascade, FrequencyAndRateGoToTheMembersOnly)
{
    vmsp_filter_cascade_three three;
    three.setFrequency(2500.0f);
    three.setSampleRate(96000.0f);
    // The cascade's own frequency and sampleRate stay at 1000 and 44100, and only the members
    // change.
    EXPECT_EQ(three.getFrequency(), 1000.0f);
    EXPECT_EQ(three.sampleRate, 44100.0f);
    for (const vmsp_filter_butterworth_first_order_low_pass* member : { &three.first, &three.second, &three.third })
    {
        EXPECT_EQ(member->frequency, 2500.0f);
        EXPECT_EQ(member->sampleRate, 96000.0f);
    }

    vmsp_filter_cascade_two two;
    two.setFrequency(300.0f);
    two.setSampleRate(48000.0f);
    EXPECT_EQ(two.getFrequency(), 1000.0f);
    EXPECT_EQ(two.sampleRate, 44100.0f);
    for (const vmsp_filter_butterworth_first_order_low_pass* member : { &two.first, &two.second })
    {
        EXPECT_EQ(member->frequency, 300.0f);
        EXPECT_EQ(member->sampleRate, 48000.0f);
    }
}

TEST(FilterCascade, MembersMatchAStandAloneLowPassAfterARateChange)
{
    // Setting the rate and then the frequency on the cascade must give the members the same
    // coefficients as a lone low-pass set up the same way.
    vmsp_filter_cascade_two cascade;
    cascade.setSampleRate(48000.0f);
    cascade.setFrequency(3000.0f);
    vmsp_filter_butterworth_first_order_low_pass reference;
    reference.setSampleRate(48000.0f);
    reference.setFrequency(3000.0f);
    EXPECT_EQ(cascade.first.b0, reference.b0);
    EXPECT_EQ(cascade.first.a1, reference.a1);
    EXPECT_EQ(cascade.second.b1, reference.b1);
}
