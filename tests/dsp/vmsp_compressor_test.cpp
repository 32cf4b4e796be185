/*
 * Tests vmsp_compressor through its setters, its mono processSample and its processStereo, reading
 * results from its public fields and getters, with exact bits wherever the float arithmetic fixes
 * them. The envelope starts and resets at full scale (1.0). It rises toward a louder detector
 * value by the attack coefficient and falls by the release coefficient, each coefficient being 1 -
 * expf(-1 / (rate x time in seconds)). The gain reduction is the envelope's level over the
 * threshold in dB times (1 / ratio - 1); levels under -100 dB read as -100 dB, and below the
 * threshold nothing is computed. Setters recompute their derived values only on a changed value,
 * while setSampleRate always does; a last group checks the recovery of a non-finite envelope.
 */
#include "vmsp_compressor.h"

#include "FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Attack 0 makes the envelope jump to any detector value above it, and with
// the envelope cleared the detector value can be read straight off it.
vmsp_compressor makeInstantAttack()
{
    vmsp_compressor c;
    c.setAttack(0.0f);
    // The envelope starts at 1.0; once it is cleared, any detector value above zero counts as a
    // rise.
    c.envelope = 0.0f;
    return c;
}
} // namespace

TEST(Compressor, ConstructsWithItsDefaults)
{
    vmsp_compressor c;
    EXPECT_EQ(c.sampleRate, 44100.0f);
    EXPECT_EQ(c.ratio, 2.0f);
    EXPECT_EQ(c.thresholdDb, -10.0f);
    EXPECT_EQ(c.detectorThresholdDb, -10.0f);
    EXPECT_EQ(c.attackTime, 10.0f);
    EXPECT_EQ(c.releaseTime, 100.0f);
    EXPECT_EQ(c.inputGainDb, 0.0f);
    EXPECT_EQ(c.outputGainDb, 0.0f);
    EXPECT_EQ(c.inputGain, 1.0f);
    EXPECT_EQ(c.outputGain, 1.0f);
    EXPECT_EQ(c.gainReductionDb, 0.0f);
    EXPECT_EQ(c.getGain(), 1.0f);
    // The envelope starts at full scale, not at zero, so the first samples are compressed until it
    // has released.
    EXPECT_EQ(c.envelope, 1.0f);
    EXPECT_EQ(c.sidechainLevel, 0.0f);
    EXPECT_FALSE(c.sidechainEnabled);
    // 1 - expf(-1 / (44100 x 10)) and 1 - expf(-1 / (44100 x 100)).
    EXPECT_EQ(c.attackCoeff, 0x1.3p-19f);
    EXPECT_EQ(c.releaseCoeff, 0x1p-22f);
}

TEST(Compressor, FirstSilentSampleReleasesFromFullScale)
{
    vmsp_compressor c;
    EXPECT_EQ(c.processSample(0.0f), 0.0f);
    // One release step from 1.0: 1 - 0x1p-22, the default release coefficient, is 0.99999976.
    EXPECT_EQ(c.envelope, 0.99999976f);
    // Level just below 0 dB, 10 dB over the threshold at 2:1.
    EXPECT_EQ(c.getGainReduction(), -0x1.3ffffcp+2f); // -4.999999
    EXPECT_NEAR(c.getGainReduction(), -5.0f, 1e-5f);
}

TEST(Compressor, FirstSilentStereoSampleAppliesAboutMinusFiveDecibels)
{
    vmsp_compressor c;
    float left = 1.0f, right = 1.0f;
    c.processStereo(0.0f, 0.0f, &left, &right);
    // The gain is applied to the outputs, but the inputs are silent, so both outputs stay 0; the
    // reduction shows only in the gain getters.
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    EXPECT_EQ(c.getGainReduction(), -0x1.3ffffcp+2f);
    EXPECT_EQ(c.getGain(), 0x1.1feb36p-1f); // powf(10, -4.999999 x 0.05f)
}

TEST(Compressor, SteadyFullScaleWithInstantAttack)
{
    vmsp_compressor c;
    c.setAttack(0.0f);
    EXPECT_EQ(c.attackCoeff, 1.0f);
    c.setRatio(4.0f);
    c.setThreshold(-20.0f);
    for (int i = 0; i < 100; ++i)
    {
        const float out = c.processSample(1.0f);
        ASSERT_EQ(c.envelope, 1.0f);
        // 20 dB over a -20 dB threshold at 4:1 gives 20 x (1/4 - 1) = -15 dB, a gain of about
        // 0.178 on each sample.
        ASSERT_EQ(c.getGainReduction(), -15.0f);
        ASSERT_EQ(out, 0x1.6c310ep-3f); // 0.17782794
    }
}

TEST(Compressor, EnvelopeBelowMinusHundredDecibelsReadsAsSilence)
{
    vmsp_compressor c;
    c.setThreshold(-99.0f);
    // The envelope sits below 0.00001 (-100 dB) and reads as -100 dB, still under the -99 dB
    // threshold, so there is no reduction and the output equals the input.
    c.envelope = 0.0000099f;
    const float out = c.processSample(0.0000001f);
    EXPECT_LT(c.envelope, 0.00001f);
    EXPECT_EQ(c.getGainReduction(), 0.0f);
    EXPECT_EQ(out, 0.0000001f);

    // At -101 dB the threshold lies below -100 dB: now it compresses.
    c.setThreshold(-101.0f);
    c.processSample(0.0f);
    // The same -100 dB floor now lies 1 dB over the threshold: 1 x (1/2 - 1) = -0.5.
    EXPECT_EQ(c.getGainReduction(), -0.5f);
}

TEST(Compressor, LevelAtThresholdGivesNegativeZeroAndUnityGain)
{
    vmsp_compressor c;
    c.setAttack(0.0f);
    c.setThreshold(0.0f);
    float left = 0.0f, right = 0.0f;
    c.processStereo(1.0f, 0.5f, &left, &right);
    // 0 dB over times the negative slope gives -0.0, and the check on bits keeps that sign;
    // powf(10, -0.0) gives a gain of 1.
    EXPECT_EQ(bitsOf(c.getGainReduction()), bitsOf(-0.0f));
    EXPECT_EQ(c.getGain(), 1.0f);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 0.5f);
}

TEST(Compressor, GainAppliesOnlyAboveThreshold)
{
    vmsp_compressor c = makeInstantAttack();
    c.setRelease(0.0f); // the envelope follows each sample exactly
    c.setThreshold(-6.0f);
    c.processSample(0.25f); // about -12 dB
    // -12 dB is under the -6 dB threshold, so there is no reduction at all, not a positive one.
    EXPECT_EQ(c.getGainReduction(), 0.0f);
    c.processSample(1.0f); // 0 dB: 6 dB over at 2:1
    EXPECT_EQ(c.getGainReduction(), -3.0f);
}

TEST(Compressor, MonoLeavesCurrentGainStereoSetsIt)
{
    vmsp_compressor c;
    c.setAttack(0.0f);
    c.setThreshold(-20.0f);
    // processSample computes the reduction but does not store the gain that getGain returns; only
    // processStereo stores it, and the later mono call leaves it unchanged.
    c.processSample(1.0f);
    EXPECT_EQ(c.getGain(), 1.0f);

    float left = 0.0f, right = 0.0f;
    c.processStereo(0.5f, -1.0f, &left, &right);
    const float gain = c.getGain();
    EXPECT_LT(gain, 1.0f);
    // Both channels take the one gain computed from the louder channel.
    EXPECT_EQ(left, gain * 0.5f);
    EXPECT_EQ(right, -1.0f * gain);

    c.processSample(0.0f);
    EXPECT_EQ(c.getGain(), gain);
}

struct DetectorRow
{
    std::string name;
    float left;
    float right;
    float envelope;
    bool leftNaN;
    bool rightNaN;
};

class CompressorStereoDetector : public ::testing::TestWithParam<DetectorRow>
{
};

// With an instant attack from 0, the envelope equals the detector value, the larger magnitude of
// the two channels.
TEST_P(CompressorStereoDetector, FollowsTheLouderChannel)
{
    const DetectorRow row = GetParam();
    vmsp_compressor c = makeInstantAttack();
    float left = 0.0f, right = 0.0f;
    c.processStereo(row.left, row.right, &left, &right);
    EXPECT_EQ(c.envelope, row.envelope);
    EXPECT_EQ(std::isnan(left), row.leftNaN);
    EXPECT_EQ(std::isnan(right), row.rightNaN);
}

// A NaN channel passes through to its own output, and its side decides the detector. A NaN on the
// right leaves the left's magnitude; a NaN on the left gives a detector that never counts as a
// rise, so the envelope only releases from 0.
INSTANTIATE_TEST_SUITE_P(Inputs, CompressorStereoDetector,
                         ::testing::Values(DetectorRow { "LouderRight", 0.3f, -0.6f, 0.6f, false, false },
                                           DetectorRow { "LouderLeft", -0.6f, 0.3f, 0.6f, false, false },
                                           DetectorRow { "Tie", 0.5f, -0.5f, 0.5f, false, false },
                                           // A NaN on the right: the detector follows the left.
                                           DetectorRow { "NaNRight", 0.4f, kNaN, 0.4f, false, true },
                                           // A NaN on the left: only the release step runs.
                                           DetectorRow { "NaNLeft", kNaN, 0.4f, 0.0f, true, false }),
                         [](const ::testing::TestParamInfo<DetectorRow>& info) { return info.param.name; });

TEST(Compressor, NaNMonoInputOnlyReleasesTheEnvelope)
{
    vmsp_compressor c;
    EXPECT_TRUE(std::isnan(c.processSample(kNaN)));
    // A NaN input fails the rise test, so the envelope takes the same release step as in silence,
    // 1 to 0.99999976, instead of becoming NaN.
    EXPECT_EQ(c.envelope, 0.99999976f);
}

TEST(Compressor, SidechainDrivesOnlyTheStereoDetector)
{
    vmsp_compressor keyed = makeInstantAttack();
    keyed.setThreshold(-20.0f);
    keyed.setSidechainEnabled(true);
    // A side-chain level of -1.0 drives the detector like a full-scale signal, so silent inputs
    // get the gain that full-scale inputs get without it.
    keyed.setSidechainLevel(-1.0f);
    vmsp_compressor loud = makeInstantAttack();
    loud.setThreshold(-20.0f);

    float left = 1.0f, right = 1.0f, loudLeft = 0.0f, loudRight = 0.0f;
    keyed.processStereo(0.0f, 0.0f, &left, &right);
    loud.processStereo(1.0f, 1.0f, &loudLeft, &loudRight);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    EXPECT_EQ(keyed.envelope, 1.0f);
    EXPECT_EQ(keyed.getGainReduction(), loud.getGainReduction());
    EXPECT_EQ(keyed.getGain(), loud.getGain());

    // The mono path ignores the side-chain.
    vmsp_compressor plain = makeInstantAttack();
    plain.setThreshold(-20.0f);
    keyed.envelope = 0.0f;
    // processSample detects on its own input even with the side-chain on: the envelope rises to
    // 0.25, not to the side-chain's 1.
    EXPECT_EQ(keyed.processSample(0.25f), plain.processSample(0.25f));
    EXPECT_EQ(keyed.envelope, 0.25f);
}

TEST(Compressor, SidechainIgnoresInputGain)
{
    vmsp_compressor c = makeInstantAttack();
    c.setInputGain(12.0f);
    c.setSidechainEnabled(true);
    c.setSidechainLevel(0.5f);
    float left = 0.0f, right = 0.0f;
    c.processStereo(1.0f, 1.0f, &left, &right);
    // The 12 dB input gain scales the signal but not the side-chain level, so the envelope is set
    // at 0.5 as given.
    EXPECT_EQ(c.envelope, 0.5f);
}

TEST(Compressor, InputGainFeedsDetectorAndSignalOutputGainOnlySignal)
{
    vmsp_compressor c = makeInstantAttack();
    c.setInputGain(6.0f);
    EXPECT_EQ(c.inputGain, 0x1.fec984p+0f); // 1.9952623
    c.setThreshold(0.0f);                   // keep the gain stage at unity
    // The detector sees the signal after the input gain, so the output and the envelope both carry
    // the factor.
    EXPECT_EQ(c.processSample(0.25f), 0.25f * c.inputGain);
    EXPECT_EQ(c.envelope, 0.25f * c.inputGain);

    vmsp_compressor o = makeInstantAttack();
    o.setOutputGain(6.0f);
    o.setThreshold(0.0f);
    EXPECT_EQ(o.processSample(0.25f), 0.25f * 0x1.fec984p+0f);
    // Output gain scales only what comes out; the envelope still sees 0.25.
    EXPECT_EQ(o.envelope, 0.25f);
}

TEST(Compressor, ResetReturnsEnvelopeToFullScale)
{
    vmsp_compressor c = makeInstantAttack();
    c.processSample(0.9f);
    // reset returns the envelope to 1.0, its value at construction, not to 0.
    c.reset();
    EXPECT_EQ(c.envelope, 1.0f);
}

TEST(Compressor, SettingsKeepTheEnvelope)
{
    vmsp_compressor c = makeInstantAttack();
    c.processSample(0.3f);
    c.setSampleRate(96000.0f);
    c.setRatio(8.0f);
    c.setThreshold(-30.0f);
    c.setInputGain(3.0f);
    c.setOutputGain(3.0f);
    c.setAttack(0.01f);
    c.setRelease(0.1f);
    // None of these setters, setSampleRate included, changes the envelope.
    EXPECT_EQ(c.envelope, 0.3f);
}

// Compare-and-update: each setter's stored field and what it derives.
struct SetterRow
{
    std::string name;
    std::function<void(vmsp_compressor&, float)> set;
    std::function<float(const vmsp_compressor&)> stored;
    // Returns a reference, so the test can overwrite the derived field with a sentinel and see
    // whether the second call recomputed it.
    std::function<float&(vmsp_compressor&)> derived; // nullptr: nothing derived
};

struct ChangeCase
{
    std::string name;
    float first;
    float second;
    bool changes;
};

class CompressorSetters : public ::testing::TestWithParam<std::tuple<SetterRow, ChangeCase>>
{
};

TEST_P(CompressorSetters, StoreAndRecomputeOnlyOnChange)
{
    const SetterRow& setter = std::get<0>(GetParam());
    const ChangeCase& change = std::get<1>(GetParam());
    vmsp_compressor c;
    setter.set(c, change.first);
    const float sentinel = 12345.0f;
    // The derived field is overwritten after the first call, and the sentinel survives only if the
    // second call recomputes nothing.
    if (setter.derived)
        setter.derived(c) = sentinel;

    setter.set(c, change.second);

    // The setters compare with ==, so 0 then -0 counts as no change and keeps the bits of +0,
    // while NaN never equals itself and is stored each time, even after NaN.
    const float expected = change.changes ? change.second : change.first;
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(setter.stored(c)));
    else
        EXPECT_EQ(bitsOf(setter.stored(c)), bitsOf(expected));
    if (setter.derived)
    {
        if (change.changes)
            EXPECT_NE(setter.derived(c), sentinel);
        else
            EXPECT_EQ(setter.derived(c), sentinel);
    }
}

// Every setter is tried with every change case, 6 x 5 = 30 tests; Ratio has no derived field to
// check.
INSTANTIATE_TEST_SUITE_P(
    All, CompressorSetters,
    ::testing::Combine(
        ::testing::Values(SetterRow { "Ratio", [](vmsp_compressor& c, float v) { c.setRatio(v); },
                                      [](const vmsp_compressor& c) { return c.ratio; }, nullptr },
                          SetterRow { "Threshold", [](vmsp_compressor& c, float v) { c.setThreshold(v); },
                                      [](const vmsp_compressor& c) { return c.thresholdDb; },
                                      [](vmsp_compressor& c) -> float& { return c.detectorThresholdDb; } },
                          SetterRow { "InputGain", [](vmsp_compressor& c, float v) { c.setInputGain(v); },
                                      [](const vmsp_compressor& c) { return c.inputGainDb; },
                                      [](vmsp_compressor& c) -> float& { return c.inputGain; } },
                          SetterRow { "OutputGain", [](vmsp_compressor& c, float v) { c.setOutputGain(v); },
                                      [](const vmsp_compressor& c) { return c.outputGainDb; },
                                      [](vmsp_compressor& c) -> float& { return c.outputGain; } },
                          SetterRow { "Attack", [](vmsp_compressor& c, float v) { c.setAttack(v); },
                                      [](const vmsp_compressor& c) { return c.attackTime; },
                                      [](vmsp_compressor& c) -> float& { return c.attackCoeff; } },
                          SetterRow { "Release", [](vmsp_compressor& c, float v) { c.setRelease(v); },
                                      [](const vmsp_compressor& c) { return c.releaseTime; },
                                      [](vmsp_compressor& c) -> float& { return c.releaseCoeff; } }),
        ::testing::Values(ChangeCase { "Same", 3.0f, 3.0f, false }, ChangeCase { "New", 3.0f, 4.0f, true },
                          ChangeCase { "ZeroThenNegativeZero", 0.0f, -0.0f, false },
                          ChangeCase { "NaN", 3.0f, kNaN, true }, ChangeCase { "NaNAgain", kNaN, kNaN, true })),
    [](const ::testing::TestParamInfo<std::tuple<SetterRow, ChangeCase>>& info)
    { return std::get<0>(info.param).name + std::get<1>(info.param).name; });

TEST(Compressor, NewThresholdMovesBothCopies)
{
    vmsp_compressor c;
    c.setThreshold(-24.5f);
    EXPECT_EQ(c.thresholdDb, -24.5f);
    // The threshold is kept twice, and a new value moves both copies.
    EXPECT_EQ(c.detectorThresholdDb, -24.5f);
}

TEST(Compressor, SetSampleRateAlwaysRecomputesBothCoefficients)
{
    vmsp_compressor c;
    c.attackCoeff = 0.5f;
    c.releaseCoeff = 0.5f;
    // Unlike the other setters, setSampleRate recomputes even when the rate is unchanged: setting
    // 44100 again overwrites the 0.5 placed by hand.
    c.setSampleRate(44100.0f);
    EXPECT_EQ(c.attackCoeff, 0x1.3p-19f);
    EXPECT_EQ(c.releaseCoeff, 0x1p-22f);
}

TEST(Compressor, TimeCoefficientsDoNotDependOnCallOrder)
{
    vmsp_compressor rateFirst;
    rateFirst.setSampleRate(48000.0f);
    rateFirst.setAttack(0.003f);
    rateFirst.setRelease(0.25f);
    vmsp_compressor timesFirst;
    timesFirst.setAttack(0.003f);
    timesFirst.setRelease(0.25f);
    timesFirst.setSampleRate(48000.0f);
    // Each coefficient comes from the time and rate current at the call, and setSampleRate
    // recomputes both, so either order ends with the same values.
    EXPECT_EQ(rateFirst.attackCoeff, timesFirst.attackCoeff);
    EXPECT_EQ(rateFirst.releaseCoeff, timesFirst.releaseCoeff);
    // 1 - expf(-1 / (0.003 x 48000)), about 1/144.
    EXPECT_NEAR(rateFirst.attackCoeff, 1.0f - std::exp(-1.0f / 144.0f), 1e-6f);
}

struct ZeroTimeRow
{
    std::string name;
    std::function<void(vmsp_compressor&)> apply;
};

class CompressorZeroTimes : public ::testing::TestWithParam<ZeroTimeRow>
{
};

// A zero time or a zero rate makes rate x time 0, so expf(-1 / 0) is expf(-infinity), which is 0,
// and the coefficient is exactly 1.
TEST_P(CompressorZeroTimes, GiveCoefficientsOfExactlyOne)
{
    vmsp_compressor c;
    GetParam().apply(c);
    EXPECT_EQ(c.attackCoeff, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Settings, CompressorZeroTimes,
                         ::testing::Values(ZeroTimeRow { "ZeroAttack", [](vmsp_compressor& c) { c.setAttack(0.0f); } },
                                           ZeroTimeRow { "ZeroRate",
                                                         [](vmsp_compressor& c) { c.setSampleRate(0.0f); } }),
                         [](const ::testing::TestParamInfo<ZeroTimeRow>& info) { return info.param.name; });

TEST(Compressor, ZeroReleaseEmptiesTheEnvelopeEverySample)
{
    vmsp_compressor c;
    c.setRelease(0.0f);
    EXPECT_EQ(c.releaseCoeff, 1.0f);
    c.processSample(0.0f);
    // A release coefficient of 1 empties the envelope in one silent sample, and a zero envelope
    // reads as -100 dB, below the -10 dB threshold, so nothing is reduced.
    EXPECT_EQ(c.envelope, 0.0f);
    EXPECT_EQ(c.getGainReduction(), 0.0f);
}

struct RatioRow
{
    std::string name;
    float ratio;
    float level; // input magnitude; the threshold is -20 dB
    float expectedGain;
    bool nanGain;
};

class CompressorRatios : public ::testing::TestWithParam<RatioRow>
{
};

TEST_P(CompressorRatios, ShapeTheGainAboveThreshold)
{
    const RatioRow row = GetParam();
    vmsp_compressor c = makeInstantAttack();
    c.setThreshold(-20.0f);
    c.setRatio(row.ratio);
    float left = 0.0f, right = 0.0f;
    // With the threshold at -20 dB, level 1.0 is 20 dB over, 0.1 is at the threshold and 0.05 is
    // about 6 dB under.
    c.processStereo(row.level, row.level, &left, &right);
    if (row.nanGain)
        EXPECT_TRUE(std::isnan(c.getGain()));
    else
        EXPECT_EQ(c.getGain(), row.expectedGain);
}

// The slope is 1/ratio - 1. Ratio 0.5 gives 20 x 1 = +20 dB, a gain of 10. Ratio 0 makes the slope
// infinite, so 20 dB over gives an infinite gain and 0 dB over gives 0 x infinity, which is NaN.
// Under the threshold the gain stays 1.
INSTANTIATE_TEST_SUITE_P(Ratios, CompressorRatios,
                         ::testing::Values(RatioRow { "OneIsUnity", 1.0f, 1.0f, 1.0f, false },
                                           RatioRow { "BelowOneRaises", 0.5f, 1.0f, 10.0f, false },
                                           RatioRow { "ZeroAboveThresholdIsInfinite", 0.0f, 1.0f, kInf, false },
                                           RatioRow { "ZeroAtThresholdIsNaN", 0.0f, 0.1f, 0.0f, true },
                                           RatioRow { "ZeroBelowThresholdIsUnity", 0.0f, 0.05f, 1.0f, false }),
                         [](const ::testing::TestParamInfo<RatioRow>& info) { return info.param.name; });

TEST(Compressor, NaNSettingsSpreadIntoTheOutput)
{
    vmsp_compressor ratio;
    ratio.setRatio(kNaN);
    // A NaN ratio makes the slope NaN, a NaN output gain reaches the sample, and a NaN release
    // coefficient turns the first release step NaN.
    EXPECT_TRUE(std::isnan(ratio.processSample(1.0f)));

    vmsp_compressor gain;
    gain.setOutputGain(kNaN);
    EXPECT_TRUE(std::isnan(gain.outputGain));
    EXPECT_TRUE(std::isnan(gain.processSample(0.5f)));

    vmsp_compressor release;
    release.setRelease(kNaN);
    EXPECT_TRUE(std::isnan(release.releaseCoeff));
    release.processSample(0.5f);
    EXPECT_TRUE(std::isnan(release.envelope));
}

struct TimeConstantRow
{
    std::string name;
    float rate;
    float attack;
    float release;
    float start;
    float input;
    float expectedAfterOneTimeConstant;
};

class CompressorTimeConstants : public ::testing::TestWithParam<TimeConstantRow>
{
};

TEST_P(CompressorTimeConstants, EnvelopeMovesAboutOneTimeConstantPerTime)
{
    const TimeConstantRow row = GetParam();
    vmsp_compressor c;
    c.setSampleRate(row.rate);
    c.setAttack(row.attack);
    c.setRelease(row.release);
    c.envelope = row.start;
    // The envelope rises toward an input above its start and falls otherwise, and that direction
    // decides which time the test waits.
    const float time = row.input > row.start ? row.attack : row.release;
    // One time constant in samples: 0.1 s at 44100 Hz is 4410, and 1 ms at 44100 Hz is
    // lround(44.1) = 44.
    const int samples = static_cast<int>(std::lround(time * row.rate));
    for (int i = 0; i < samples; ++i)
        c.processSample(row.input);
    // The 0.01 tolerance covers the rounding of the sample count and the gap between per-sample
    // steps and a continuous 1/e curve.
    EXPECT_NEAR(c.envelope, row.expectedAfterOneTimeConstant, 0.01f);
}

// Each target is the start moved 1 - 1/e of the way to the input: 1 toward 0 gives 0.36788, and 0
// toward 0.5 gives 0.31606.
INSTANTIATE_TEST_SUITE_P(Times, CompressorTimeConstants,
                         ::testing::Values(
                             // Release: decays to 1/e of full scale in silence.
                             TimeConstantRow { "Release100msAt44100", 44100.0f, 0.001f, 0.1f, 1.0f, 0.0f, 0.36788f },
                             TimeConstantRow { "Release50msAt96000", 96000.0f, 0.001f, 0.05f, 1.0f, 0.0f, 0.36788f },
                             // Attack with a release far slower: rises to 1 - 1/e of the input.
                             TimeConstantRow { "Attack10msAt48000", 48000.0f, 0.01f, 1000.0f, 0.0f, 1.0f, 0.63212f },
                             TimeConstantRow { "Attack1msAt44100", 44100.0f, 0.001f, 1000.0f, 0.0f, 0.5f, 0.31606f }),
                         [](const ::testing::TestParamInfo<TimeConstantRow>& info) { return info.param.name; });

//==============================================================================
// The recovery the processor runs after each block: only an envelope that is
// no longer finite goes back to full scale; everything else keeps its bits.
struct NonFiniteEnvelopeRow
{
    std::string name;
    float envelope;
    float expected;
};

class CompressorNonFiniteReset : public ::testing::TestWithParam<NonFiniteEnvelopeRow>
{
};

TEST_P(CompressorNonFiniteReset, PutsOnlyABrokenEnvelopeBackToFullScale)
{
    const NonFiniteEnvelopeRow row = GetParam();
    vmsp_compressor c;
    c.setRatio(4.0f);
    c.envelope = row.envelope;
    // Odd values in the other fields show that the recovery leaves them as they are.
    c.gainReductionDb = kNaN;
    c.currentGain = -2.5f;
    // A copy of the whole state, compared field by field afterwards.
    const vmsp_compressor before = c;

    c.resetNonFiniteState();

    EXPECT_TRUE(sameBits(c.envelope, row.expected)) << c.envelope;
    // The results of the last sample and the settings stay as they were.
    EXPECT_TRUE(sameBits(c.gainReductionDb, before.gainReductionDb));
    EXPECT_TRUE(sameBits(c.currentGain, before.currentGain));
    EXPECT_EQ(c.ratio, before.ratio);
    EXPECT_EQ(c.attackCoeff, before.attackCoeff);
    EXPECT_EQ(c.releaseCoeff, before.releaseCoeff);
}

// Only NaN and both infinities go back to 1.0. -0, subnormals and the largest float keep their
// bits, checked with sameBits so that -0 cannot pass as +0.
INSTANTIATE_TEST_SUITE_P(Envelopes, CompressorNonFiniteReset,
                         ::testing::Values(NonFiniteEnvelopeRow { "NaN", kNaN, 1.0f },
                                           NonFiniteEnvelopeRow { "PlusInfinity", kInf, 1.0f },
                                           NonFiniteEnvelopeRow { "MinusInfinity", -kInf, 1.0f },
                                           NonFiniteEnvelopeRow { "Quiet", 0.25f, 0.25f },
                                           NonFiniteEnvelopeRow { "Zero", 0.0f, 0.0f },
                                           NonFiniteEnvelopeRow { "MinusZero", -0.0f, -0.0f },
                                           NonFiniteEnvelopeRow { "Subnormal", 1.0e-40f, 1.0e-40f },
                                           NonFiniteEnvelopeRow { "Largest", std::numeric_limits<float>::max(),
                                                                  std::numeric_limits<float>::max() }),
                         [](const ::testing::TestParamInfo<NonFiniteEnvelopeRow>& info) { return info.param.name; });
