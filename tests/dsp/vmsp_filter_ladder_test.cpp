/*
 * Tests the four-stage ladder low-pass and its tuned variant by reading public fields such as the
 * stage values, offset, feedback gain and cutoff terms, and pinning many of them to exact values.
 * The helper ladderMagnitudeAt measures small-signal magnitude by summing a long impulse response
 * against a complex exponential. Tests that measure the same ladder twice call reset in between,
 * so state left by one measurement cannot leak into the next. Most tests set offset to zero first.
 * By default it is tiny, nonzero and flips sign every sample, which would disturb exact
 * comparisons.
 */
#include "vmsp_filter_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>

namespace
{
// A quiet NaN used both as an input and as an expected result, so rows that hold it are checked
// with isnan instead of equality.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Small-signal response of the ladder (well inside the clip, without the
// offset): impulse of 1/1024, scaled back.
double ladderMagnitudeAt(vmsp_filter_ladder& ladder, double hz, double sampleRate)
{
    // Angular frequency in radians per sample; for example, 1000 Hz at 44100 Hz gives about
    // 0.1425.
    const double w = 2.0 * 3.141592653589793 * hz / sampleRate;
    std::complex<double> sum = 0.0;
    // A discrete-time Fourier sum truncated at 32768 samples, so any tail of the impulse response
    // still present beyond that point would bias the result.
    for (int n = 0; n < 32768; ++n)
    {
        const double h = ladder.processSample(n == 0 ? 1.0f / 1024.0f : 0.0f) * 1024.0;
        // Each output sample is rotated by -w n. At w = 0 every term is real, so the DC magnitude
        // is simply the sum of the impulse response.
        sum += h * std::polar(1.0, -w * n);
    }
    return std::abs(sum);
}
} // namespace

// One clip case: the input sample and the value the first stage should hold after the clip but
// before cutoff scaling. NaN means the output is expected to be NaN.
struct ClipRow
{
    std::string name;
    float x;
    double clipped; // the stage input before scaling
};

class LadderInputClip : public ::testing::TestWithParam<ClipRow>
{
};

// Input is doubled before the clip. For example, 0.25 becomes 0.5 and passes, while 0.5 becomes
// 1.0 and is cut to 0.99. The stage value is then that number times cutoffPow4 * 0.35013.
TEST_P(LadderInputClip, LimitsTheStageInputToPlusMinus099)
{
    const ClipRow& row = GetParam();
    vmsp_filter_ladder ladder;
    ladder.offset = 0.0;

    // From zero state the first sample passes all four stages unchanged.
    const double scale = ladder.cutoffPow4 * 0.35013;
    const float y = ladder.processSample(row.x);
    // NaN rows stop here, because NaN never compares equal and in1 could not be checked with
    // EXPECT_EQ.
    if (std::isnan(row.clipped))
    {
        EXPECT_TRUE(std::isnan(y));
        return;
    }
    EXPECT_EQ(ladder.in1, row.clipped * scale);
    EXPECT_EQ(y, static_cast<float>(row.clipped * scale));
}

// Without resonance the stage input is twice the input before the clip.
INSTANTIATE_TEST_SUITE_P(Inputs, LadderInputClip,
                         ::testing::Values(ClipRow { "LargePositive", 10.0f, 0.99 },
                                           ClipRow { "LargeNegative", -10.0f, -0.99 },
                                           ClipRow { "JustOverTheClip", 0.5f, 0.99 },
                                           ClipRow { "InsideTheClip", 0.25f, 0.5 },
                                           ClipRow { "NegativeInside", -0.125f, -0.25 },
                                           ClipRow { "NaNPassesUnclipped", notANumber, std::nan("") }),
                         [](const ::testing::TestParamInfo<ClipRow>& info) { return info.param.name; });

// With zero input, in1 shows only the offset times scale. After each call the offset is the
// negation of the one just used, so samples 0, 2 and 4 use +1e-3 and samples 1, 3 and 5 use -1e-3.
TEST(Ladder, OffsetAlternatesItsSignEverySample)
{
    vmsp_filter_ladder ladder;
    const double d = 1.0e-3;
    ladder.offset = d;
    const double scale = ladder.cutoffPow4 * 0.35013;

    for (int n = 0; n < 6; ++n)
    {
        const double sign = (n % 2 == 0) ? 1.0 : -1.0;
        ladder.processSample(0.0f);
        EXPECT_EQ(ladder.in1, (sign * d) * scale) << "sample " << n;
        EXPECT_EQ(ladder.offset, -sign * d) << "sample " << n;
    }
}

TEST(Ladder, DefaultOffsetIsTinyButNotZero)
{
    vmsp_filter_ladder ladder;
    EXPECT_NE(ladder.offset, 0.0);
    EXPECT_LT(std::abs(ladder.offset), 1.0e-15);
    // Silence in stays far below anything audible.
    for (int n = 0; n < 1000; ++n)
        EXPECT_LT(std::abs(ladder.processSample(0.0f)), 1.0e-15f);
}

// setResonance stores a scaled Q (1 becomes 0.4) but compares its raw argument against that stored
// value. So passing 1 again counts as a change, while passing 0.4 counts as none and leaves
// feedbackGain at the zero the test wrote.
TEST(Ladder, ResonanceIsStoredScaledAndComparedAgainstTheScaledValue)
{
    vmsp_filter_ladder ladder;
    ladder.setResonance(1.0f);
    EXPECT_EQ(ladder.getQ(), 0.4f);
    EXPECT_GT(ladder.feedbackGain, 0.0);

    // 1 differs from the stored 0.4, so a second call recomputes.
    ladder.feedbackGain = 0.0;
    ladder.setResonance(1.0f);
    EXPECT_GT(ladder.feedbackGain, 0.0);

    // The stored value itself is no change.
    ladder.feedbackGain = 0.0;
    ladder.setResonance(0.4f);
    EXPECT_EQ(ladder.feedbackGain, 0.0);
    EXPECT_EQ(ladder.getQ(), 0.4f);

    // A NaN resonance is stored as it is; getQ then returns NaN.
    ladder.setResonance(notANumber);
    EXPECT_TRUE(std::isnan(ladder.getQ()));
}

// The two formulas differ only in whether 0.15 is a float widened to double or a double literal.
// The ASSERT makes sure they really differ, so each EXPECT_EQ shows which path produced
// feedbackGain.
TEST(Ladder, ResonanceUsesTheFloatConstantWhileCoefficientUpdatesUseDouble)
{
    vmsp_filter_ladder ladder;
    ladder.setResonance(1.0f);
    const double p = ladder.tunedCutoff;
    const double q = static_cast<double>(0.4f);
    const double fromResonance = (1.0 - (p * static_cast<double>(0.15f)) * p) * q;
    const double fromUpdate = (1.0 - (p * 0.15) * p) * q;
    ASSERT_NE(fromResonance, fromUpdate);

    EXPECT_EQ(ladder.feedbackGain, fromResonance);
    ladder.updateCoefficients();
    EXPECT_EQ(ladder.feedbackGain, fromUpdate);
}

// Here the normalised cutoff is about 1, tunedCutoff is 1.16, stageFeedback is -0.16 (which equals
// 1 - 1.16), and cutoffPow4 is 1.16^4 ≈ 1.8106.
TEST(Ladder, HalfTheRateGivesANormalisedCutoffJustShortOfOne)
{
    vmsp_filter_ladder ladder;
    ladder.setFrequency(22050.0f);
    // 2 * 22050 times the float reciprocal of 44100, in double: not quite 1.
    EXPECT_NE(ladder.cutoffNormalised, 1.0);
    EXPECT_NEAR(ladder.cutoffNormalised, 1.0, 1.0e-7);
    EXPECT_NEAR(ladder.tunedCutoff, 1.16, 1.0e-7);
    EXPECT_NEAR(ladder.stageFeedback, -0.16, 1.0e-7);
    EXPECT_NEAR(ladder.cutoffPow4, std::pow(1.16, 4.0), 1.0e-6);
}

// The normalised cutoffs match only if setFrequency, called after setSampleRate, uses the new
// 88200 Hz rate, giving the same cutoff-to-rate ratio as the default ladder.
TEST(Ladder, NewRateRecomputesTheCutoff)
{
    vmsp_filter_ladder ladder;
    ladder.setSampleRate(88200.0f);
    ladder.setFrequency(2000.0f);
    vmsp_filter_ladder reference;
    EXPECT_EQ(ladder.cutoffNormalised, reference.cutoffNormalised);
}

// The offset is read after the loop because processing keeps flipping its sign. reset must leave
// that latest value while zeroing all eight stage values.
TEST(Ladder, ResetClearsTheStagesAndKeepsTheOffset)
{
    vmsp_filter_ladder ladder;
    ladder.offset = 0.25;
    for (int n = 0; n < 5; ++n)
        ladder.processSample(0.3f);
    const double offset = ladder.offset;
    ladder.reset();
    for (double value :
         { ladder.in1, ladder.in2, ladder.in3, ladder.in4, ladder.out1, ladder.out2, ladder.out3, ladder.out4 })
        EXPECT_EQ(value, 0.0);
    EXPECT_EQ(ladder.offset, offset);
}

// For a four-pole slope, each doubling of frequency well above the cutoff divides the magnitude by
// about 16, and 20 log10(16) ≈ 24.1 dB.
TEST(Ladder, IsAFourPoleLowPassWithGainTwoWithoutResonance)
{
    vmsp_filter_ladder ladder;
    ladder.offset = 0.0;
    // Each stage has gain 1.3 / p at 0 Hz and 0.35013 * 1.3^4 is about 1;
    // the input enters twice (directly and through the resonance term).
    EXPECT_NEAR(ladderMagnitudeAt(ladder, 0.0, 44100.0), 2.0, 1.0e-3);

    // Without this reset, the state left by the previous 32768-sample run would add to the next
    // impulse response.
    ladder.reset();
    const double at4k = ladderMagnitudeAt(ladder, 4000.0, 44100.0);
    ladder.reset();
    const double at8k = ladderMagnitudeAt(ladder, 8000.0, 44100.0);
    // About 24 dB per octave well above the cutoff.
    EXPECT_NEAR(20.0 * std::log10(at4k / at8k), 24.0, 3.0);
}

// Each response is divided by its own DC magnitude, so the different DC gain that resonance brings
// does not decide the comparison.
TEST(Ladder, ResonanceLiftsTheCutoffRegion)
{
    vmsp_filter_ladder plain;
    plain.offset = 0.0;
    vmsp_filter_ladder resonant;
    resonant.offset = 0.0;
    resonant.setResonance(2.0f);

    const double plainAtCutoff = ladderMagnitudeAt(plain, 1000.0, 44100.0) / ladderMagnitudeAt(plain, 0.0, 44100.0);
    resonant.reset();
    const double resonantDc = ladderMagnitudeAt(resonant, 0.0, 44100.0);
    resonant.reset();
    const double resonantAtCutoff = ladderMagnitudeAt(resonant, 1000.0, 44100.0) / resonantDc;
    EXPECT_GT(resonantAtCutoff, plainAtCutoff);
}

// One tuning case; a tolerance of zero demands exact float equality with tuning.
struct TuningRow
{
    std::string name;
    float hz;
    float sampleRate;
    float tuning;
    float tolerance;
};

class TunedLadderTuning : public ::testing::TestWithParam<TuningRow>
{
};

TEST_P(TunedLadderTuning, FollowsTheCubicInTheNormalisedCutoff)
{
    const TuningRow& row = GetParam();
    vmsp_filter_tuned_ladder ladder;
    ladder.setSampleRate(row.sampleRate);
    ladder.setFrequency(row.hz);
    // getFrequency must return the set cutoff unchanged, even when it is 0 Hz.
    EXPECT_EQ(ladder.getFrequency(), row.hz);
    if (row.tolerance == 0.0f)
        EXPECT_EQ(ladder.tuning, row.tuning);
    else
        EXPECT_NEAR(ladder.tuning, row.tuning, row.tolerance);
}

// At zero cutoff only the constant -1.0072 remains and must match exactly. At half the rate the
// normalised cutoff is 1, and the expected value is 3.2937 - 1.28861 - 1.0072 = 0.99789.
INSTANTIATE_TEST_SUITE_P(Cutoffs, TunedLadderTuning,
                         ::testing::Values(TuningRow { "ZeroCutoff", 0.0f, 44100.0f, -1.0072f, 0.0f },
                                           TuningRow { "HalfTheRate", 22050.0f, 44100.0f, 3.2937f - 1.28861f - 1.0072f,
                                                       1.0e-5f },
                                           // fc = 0.5: 1.64685 - (0.0866825 + 0.1487875) - 1.0072
                                           TuningRow { "QuarterRate", 12000.0f, 48000.0f, 0.4041800f, 1.0e-5f }),
                         [](const ::testing::TestParamInfo<TuningRow>& info) { return info.param.name; });

// The qualified call runs only vmsp_block's version, which leaves tuning as it was. The larger
// tuning after setFrequency shows that setFrequency reads the rate written by that base call.
TEST(TunedLadder, SetFrequencyRetunesEvenWithTheSameCutoff)
{
    vmsp_filter_tuned_ladder ladder;
    const float before = ladder.tuning;
    // Only the block's rate fields, without the filter's recomputation.
    ladder.vmsp_block::setSampleRate(22050.0f);
    EXPECT_EQ(ladder.tuning, before);
    ladder.setFrequency(1000.0f);
    EXPECT_GT(ladder.tuning, before);
}

// Equal tunings mean the default cutoff at 22050 Hz gives the same tuning as 2000 Hz at the
// default rate, so setSampleRate alone retunes.
TEST(TunedLadder, NewRateRetunes)
{
    vmsp_filter_tuned_ladder ladder;
    vmsp_filter_tuned_ladder reference;
    reference.setFrequency(2000.0f);
    ladder.setSampleRate(22050.0f);
    EXPECT_EQ(ladder.tuning, reference.tuning);
}
