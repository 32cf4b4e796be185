/*
 * Tests vmsp_smoother and vmsp_smoother_lag_processor, which glide a value toward a target using
 * poles derived from rise and fall times, the sample rate and a time divisor. current and target
 * hold the value plus 5, so float rounding near 5 explains both the glide stopping just short of
 * its target and tiny values reading as zero. The plain smoother always glides with riseCoeff. The
 * lag processor uses the rise pole upward and the fall pole downward. resetNonFiniteState returns
 * a non-finite current to 5 (a value of 0) and keeps the target.
 */
#include "vmsp_smoother.h"

#include "FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Steps until the value stops changing; returns the value it stopped at.
float settle(vmsp_smoother_lag_processor& smoother, int maxSteps = 20000)
{
    // Returns NaN if the value is still moving after maxSteps, which fails any later EXPECT_NEAR.
    float previous = smoother.getValue();
    for (int i = 0; i < maxSteps; ++i)
    {
        const float next = smoother.getNextValue();
        if (next == previous)
            return next;
        previous = next;
    }
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

TEST(Smoother, ConstructsAtZeroWithFiveMillisecondPoles)
{
    vmsp_smoother s;
    EXPECT_EQ(s.sampleRate, 44100.0f);
    EXPECT_EQ(s.riseTime, 0.005f);
    EXPECT_EQ(s.fallTime, 0.005f);
    EXPECT_EQ(s.timeDivisor, 1);
    EXPECT_EQ(s.riseCoeff, 0.99547511f);
    EXPECT_EQ(s.fallCoeff, 0.99547511f);
    // Both fields read 5 while getValue reads 0, because of the offset of 5.
    EXPECT_EQ(s.current, 5.0f);
    EXPECT_EQ(s.target, 5.0f);
    EXPECT_EQ(s.getValue(), 0.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.getNextValue(), 0.0f);
}

TEST(Smoother, SettlesShortOfTargetByFloatSpacing)
{
    vmsp_smoother s;
    s.setTarget(0.5f);
    float value = 0.0f;
    for (int i = 0; i < 2000; ++i)
        value = s.getNextValue();
    // Near 5.5, floats are 4.77e-7 apart. Half of that divided by 1 - 0.99547511 is about 5.3e-5,
    // close to the 5.245e-5 gap measured here.
    EXPECT_EQ(value, 0.49994755f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(s.getNextValue(), 0.49994755f);

    // Back down it stops about 5.2e-5 above zero the same way.
    s.setTarget(0.0f);
    // Just above 5.0 the float spacing is the same, so the glide down stops a similar distance
    // above zero.
    const float low = settle(s);
    EXPECT_NEAR(low, 5.2e-5f, 0.2e-5f);
    EXPECT_GT(low, 0.0f);
}

TEST(Smoother, GlidesMonotonicallyTowardsTheTarget)
{
    vmsp_smoother s;
    s.setTarget(1.0f);
    float previous = 0.0f;
    for (int i = 0; i < 220; ++i)
    {
        const float next = s.getNextValue();
        ASSERT_GT(next, previous);
        previous = next;
    }
    // One time constant (220.5 samples) covers about 63 %.
    EXPECT_NEAR(previous, 1.0f - std::exp(-1.0f), 0.01f);
}

TEST(Smoother, SetValueJumpsWithoutGlide)
{
    vmsp_smoother s;
    s.setValue(0.25f);
    EXPECT_EQ(s.getValue(), 0.25f);
    EXPECT_EQ(s.getNextValue(), 0.25f);
    EXPECT_EQ(s.getNextValue(), 0.25f);
}

// 5 + 1e-9 rounds to exactly 5 in float, and so does 5 - 2e-7, since 2e-7 is under half the
// 4.77e-7 spacing near 5.
TEST(Smoother, TinyTargetsAreIndistinguishableFromZero)
{
    vmsp_smoother s;
    s.setTarget(1e-9f);
    EXPECT_EQ(s.target, 5.0f);
    EXPECT_EQ(s.getNextValue(), 0.0f);
    s.setValue(-2e-7f);
    EXPECT_EQ(s.getValue(), 0.0f);
}

// setFallTime records 10 s but leaves fallCoeff at the 5 ms value, and the outputs match a default
// smoother both upward and downward.
TEST(Smoother, UsesTheRiseTimeBothWays)
{
    vmsp_smoother s;
    s.setFallTime(10.0f);
    EXPECT_EQ(s.fallTime, 10.0f);
    EXPECT_EQ(s.fallCoeff, 0.99547511f);

    vmsp_smoother reference;
    for (float target : { 0.8f, 0.1f })
    {
        s.setTarget(target);
        reference.setTarget(target);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(s.getNextValue(), reference.getNextValue());
    }
}

TEST(Smoother, SetSmoothingTimeIsSetRiseTime)
{
    vmsp_smoother a;
    vmsp_smoother b;
    a.setSmoothingTime(0.05f);
    b.setRiseTime(0.05f);
    EXPECT_EQ(a.riseTime, 0.05f);
    EXPECT_EQ(a.riseCoeff, b.riseCoeff);
    EXPECT_NE(a.riseCoeff, 0.99547511f);
}

// processSample(x) behaves like setTarget(x) followed by getNextValue, and leaves target at x + 5.
TEST(Smoother, ProcessSampleSetsTargetAndSteps)
{
    vmsp_smoother viaProcess;
    vmsp_smoother viaTarget;
    for (float x : { 0.5f, 0.5f, -0.25f, 1.0f })
    {
        viaTarget.setTarget(x);
        EXPECT_EQ(viaProcess.processSample(x), viaTarget.getNextValue());
        EXPECT_EQ(viaProcess.target, x + 5.0f);
    }
}

// 441 samples are 10 ms at 44100 Hz. Rising with a 1 ms pole leaves about e^-10 ≈ 4.5e-5 of the
// step. Falling with a 1 s pole covers 0.01 of a time constant, ending near e^-0.01 ≈ 0.990.
TEST(LagProcessor, RisesQuicklyAndFallsSlowly)
{
    vmsp_smoother_lag_processor lag;
    lag.setRiseTime(0.001f);
    lag.setFallTime(1.0f);

    lag.setTarget(1.0f);
    float value = 0.0f;
    for (int i = 0; i < 441; ++i) // 10 ms: ten rise time constants
        value = lag.getNextValue();
    EXPECT_GT(value, 0.999f);

    lag.setTarget(0.0f);
    for (int i = 0; i < 441; ++i) // 10 ms: a hundredth of the fall time constant
        value = lag.getNextValue();
    EXPECT_GT(value, 0.98f);
    EXPECT_LT(value, 0.995f);
}

TEST(LagProcessor, TargetEqualToValueStaysPut)
{
    vmsp_smoother_lag_processor lag;
    lag.setValue(0.5f);
    lag.setRiseTime(0.0f);
    EXPECT_EQ(lag.processSample(0.5f), 0.5f);
    EXPECT_EQ(lag.getNextValue(), 0.5f);
}

// Zero rise time jumps to 0.75, and a fall time of 1e9 s keeps 0.75 after the step to 0. A target
// of 5 is that 0 plus the offset.
TEST(LagProcessor, ProcessSamplePicksThePoleByDirection)
{
    vmsp_smoother_lag_processor lag;
    lag.setRiseTime(0.0f); // rising jumps at once
    lag.setFallTime(1e9f); // falling hardly moves
    EXPECT_EQ(lag.processSample(0.75f), 0.75f);
    EXPECT_EQ(lag.processSample(0.0f), 0.75f);
    EXPECT_EQ(lag.target, 5.0f);
}

// A divisor of 2 with 5 ms and 40 ms must give bit-identical poles to 2.5 ms and 20 ms.
TEST(LagProcessor, TimeDivisorDividesBothTimes)
{
    vmsp_smoother_lag_processor divided;
    divided.setRiseTime(0.005f);
    divided.setFallTime(0.04f);
    divided.setTimeDivisor(2);
    vmsp_smoother_lag_processor halved;
    halved.setRiseTime(0.0025f);
    halved.setFallTime(0.02f);
    EXPECT_EQ(divided.riseCoeff, halved.riseCoeff);
    EXPECT_EQ(divided.fallCoeff, halved.fallCoeff);
}

// 10 ms at 44100 Hz is 441 samples, the same as 5 ms at 88200 Hz, so both poles must match. The
// value of 0.375 must survive the rate change.
TEST(LagProcessor, SetSampleRateRecomputesAndKeepsTheValue)
{
    vmsp_smoother_lag_processor lag;
    lag.setValue(0.375f);
    lag.setSampleRate(88200.0f);
    EXPECT_EQ(lag.getValue(), 0.375f);
    vmsp_smoother_lag_processor doubleTime;
    doubleTime.setRiseTime(0.01f);
    doubleTime.setFallTime(0.01f);
    EXPECT_EQ(lag.riseCoeff, doubleTime.riseCoeff);
    EXPECT_EQ(lag.fallCoeff, doubleTime.fallCoeff);
}

TEST(Smoother, SetSampleRateRecomputesOnlyTheRisePole)
{
    vmsp_smoother s;
    s.setSampleRate(88200.0f);
    EXPECT_NE(s.riseCoeff, 0.99547511f);
    // Only riseCoeff follows the new rate; fallCoeff keeps its 5 ms value at 44100 Hz.
    EXPECT_EQ(s.fallCoeff, 0.99547511f);
}

struct PoleRow
{
    std::string name;
    float seconds;
    int divisor;
    float rate;
    float expected; // NaN: above 1
};

class SmootherPoles : public ::testing::TestWithParam<PoleRow>
{
};

// Every row fits exp(-divisor / (seconds * rate)). Five milliseconds at 44100 Hz gives
// exp(-1/220.5) = 0.99547511. A zero time or rate sends the exponent to minus infinity and the
// pole to 0. A zero divisor gives a pole of exactly 1. A negative time or divisor pushes the pole
// above 1.
TEST_P(SmootherPoles, FollowTheSettings)
{
    const PoleRow row = GetParam();
    vmsp_smoother_lag_processor lag;
    lag.setSampleRate(row.rate);
    lag.setTimeDivisor(row.divisor);
    lag.setRiseTime(row.seconds);
    lag.setFallTime(row.seconds);
    if (std::isnan(row.expected))
    {
        EXPECT_GT(lag.riseCoeff, 1.0f);
    }
    else
    {
        EXPECT_EQ(lag.riseCoeff, row.expected);
    }
    EXPECT_EQ(lag.fallCoeff, lag.riseCoeff);
}

INSTANTIATE_TEST_SUITE_P(Settings, SmootherPoles,
                         ::testing::Values(PoleRow { "FiveMilliseconds", 0.005f, 1, 44100.0f, 0.99547511f },
                                           PoleRow { "ZeroTimeJumps", 0.0f, 1, 44100.0f, 0.0f },
                                           PoleRow { "ZeroDivisorFreezes", 0.005f, 0, 44100.0f, 1.0f },
                                           PoleRow { "ZeroRateJumps", 0.005f, 1, 0.0f, 0.0f },
                                           PoleRow { "NegativeTimeRunsAway", -0.005f, 1, 44100.0f,
                                                     std::numeric_limits<float>::quiet_NaN() },
                                           PoleRow { "NegativeDivisorRunsAway", 0.005f, -1, 44100.0f,
                                                     std::numeric_limits<float>::quiet_NaN() }),
                         [](const ::testing::TestParamInfo<PoleRow>& info) { return info.param.name; });

// A divisor of 0 gives a pole of 1, so each step keeps the value where it is.
TEST(Smoother, ZeroDivisorStopsTheGlide)
{
    vmsp_smoother s;
    s.setValue(0.125f);
    s.setTimeDivisor(0);
    s.setTarget(0.9f);
    EXPECT_EQ(s.getNextValue(), 0.125f);
    EXPECT_EQ(s.getNextValue(), 0.125f);
}

TEST(Smoother, ZeroTimeJumpsToTheTarget)
{
    vmsp_smoother s;
    s.setRiseTime(0.0f);
    s.setTarget(0.9f);
    // Values pass through the offset of 5, so 0.9 comes back rounded.
    EXPECT_EQ(s.getNextValue(), (0.9f + 5.0f) - 5.0f);
}

//==============================================================================
// The recovery the processor runs after each block: a value that is no longer
// finite goes back to 0, from where it glides to its target again; the target
// is a setting and stays, broken or not.
namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

struct SmootherNonFiniteRow
{
    std::string name;
    float current; // value plus 5
    float target;  // target plus 5
    float expectedCurrent;
};

class SmootherNonFiniteReset : public ::testing::TestWithParam<SmootherNonFiniteRow>
{
};

// sameBits compares bit patterns, so a NaN target must come back as the same NaN. riseCoeff must
// not change either.
TEST_P(SmootherNonFiniteReset, PutsOnlyABrokenValueBackToZero)
{
    const SmootherNonFiniteRow row = GetParam();
    vmsp_smoother s;
    s.current = row.current;
    s.target = row.target;
    const float riseCoeff = s.riseCoeff;

    s.resetNonFiniteState();

    EXPECT_TRUE(sameBits(s.current, row.expectedCurrent)) << s.current;
    EXPECT_TRUE(sameBits(s.target, row.target)) << s.target;
    EXPECT_EQ(s.riseCoeff, riseCoeff);
}

// The largest float is still finite and stays. A NaN target beside a finite value of 5.5 leaves
// both untouched.
INSTANTIATE_TEST_SUITE_P(Values, SmootherNonFiniteReset,
                         ::testing::Values(SmootherNonFiniteRow { "NaN", notANumber, 6.0f, 5.0f },
                                           SmootherNonFiniteRow { "PlusInfinity", infinity, 6.0f, 5.0f },
                                           SmootherNonFiniteRow { "MinusInfinity", -infinity, 6.0f, 5.0f },
                                           SmootherNonFiniteRow { "NaNWithNaNTarget", notANumber, notANumber, 5.0f },
                                           SmootherNonFiniteRow { "FiniteWithNaNTarget", 5.5f, notANumber, 5.5f },
                                           SmootherNonFiniteRow { "Finite", 5.25f, 6.0f, 5.25f },
                                           SmootherNonFiniteRow { "Largest", std::numeric_limits<float>::max(), 6.0f,
                                                                  std::numeric_limits<float>::max() }),
                         [](const ::testing::TestParamInfo<SmootherNonFiniteRow>& info) { return info.param.name; });

// After the reset, current is 5 (a value of 0) and the target of 1 is kept. The next three steps
// must match a fresh smoother gliding to 1.
TEST(Smoother, GlidesFromZeroAgainAfterANonFiniteReset)
{
    vmsp_smoother s;
    s.current = std::numeric_limits<float>::quiet_NaN();
    s.setTarget(1.0f);

    s.resetNonFiniteState();

    EXPECT_EQ(s.getValue(), 0.0f);
    vmsp_smoother fresh;
    fresh.setTarget(1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.getNextValue(), fresh.getNextValue()) << i;
}
