/*
 * Tests a one-pole follower that moves its value toward each input by value = c × value + (1 − c)
 * × input, using riseCoeff when the input is above the value and fallCoeff otherwise. Each pole is
 * worked out from its time and a sample rate, either the process-wide vmsp_sampleRate or one
 * passed to updateCoefficientsForRate, and is kept until a time parameter or an update call
 * recomputes it. The value is atomic so another thread can read it while process runs, and
 * resetNonFiniteState puts a non-finite value and its input back to 0.
 */
#include "vmsp_envelope_follower.h"

#include "vmsp_block.h"
#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace
{
// Puts the process-wide rate back after a test that changes it.
struct SharedRateGuard
{
    // Restores 44100 Hz when the test leaves scope, so a changed rate does not reach later tests
    // that expect poles computed at that rate.
    ~SharedRateGuard() { vmsp_setSampleRate(44100.0f); }
};

// The gain-reduction meter's setting: rise 0.2 s, fall 0.09 s.
struct Meter : vmsp_envelope_follower
{
    Meter()
    {
        // init must come first because it sets both times back to 1 ms and would undo meter times
        // set before it.
        init();
        setParameter(EnvelopeParam::RiseTime, 0.2f);
        setParameter(EnvelopeParam::FallTime, 0.09f);
    }
};
} // namespace

// Processing a sample and setting a 3 s rise time first shows that init clears both. The expected
// 0.97757941 fits exp(−1 / (0.001 × 44100)) = exp(−0.0227).
TEST(EnvelopeFollower, InitGivesOneMillisecondBothWays)
{
    vmsp_envelope_follower follower;
    follower.process(0.7f);
    follower.setParameter(EnvelopeParam::RiseTime, 3.0f);
    follower.init();
    EXPECT_EQ(follower.riseTime, 0.001f);
    EXPECT_EQ(follower.fallTime, 0.001f);
    EXPECT_EQ(follower.riseCoeff, 0.97757941f);
    EXPECT_EQ(follower.fallCoeff, 0.97757941f);
    EXPECT_EQ(follower.getValue(), 0.0f);
    EXPECT_EQ(follower.input, 0.0f);
}

TEST(EnvelopeFollower, ConstructsAsInitLeavesIt)
{
    vmsp_envelope_follower follower;
    EXPECT_EQ(follower.riseTime, 0.001f);
    EXPECT_EQ(follower.fallCoeff, 0.97757941f);
    EXPECT_EQ(follower.getValue(), 0.0f);
    EXPECT_EQ(follower.input, 0.0f);
}

TEST(EnvelopeFollower, MeterTimesGiveTheirPoles)
{
    const Meter follower;
    EXPECT_EQ(follower.riseTime, 0.2f);
    EXPECT_EQ(follower.fallTime, 0.09f);
    // Same rule: 0.2 s × 44100 = 8820 samples gives exp(−1 / 8820) ≈ 0.99988663, and 0.09 s gives
    // 3969 samples and 0.99974805.
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    EXPECT_EQ(follower.fallCoeff, 0.99974805f);
}

TEST(EnvelopeFollower, StepsWithThePoleOfItsDirection)
{
    Meter follower;
    // Above the value: the rise pole.
    EXPECT_EQ(follower.process(1.0f), 1.0f - 0.99988663f);
    EXPECT_EQ(follower.input, 1.0f);

    // Equal: the fall pole, and no movement either way.
    follower.value.store(0.5f);
    EXPECT_EQ(follower.process(0.5f), 0.5f);

    // Below: the fall pole.
    follower.value.store(1.0f);
    EXPECT_EQ(follower.process(0.0f), 0.99974805f);
}

TEST(EnvelopeFollower, TracksNegativeDecibelsWithoutOffset)
{
    Meter follower;
    // Zero times give poles of 0, so each output is exactly its input; the tiny negative and zero
    // inputs show that no offset or floor is applied.
    follower.setParameter(EnvelopeParam::RiseTime, 0.0f);
    follower.setParameter(EnvelopeParam::FallTime, 0.0f);
    EXPECT_EQ(follower.riseCoeff, 0.0f);
    EXPECT_EQ(follower.fallCoeff, 0.0f);
    for (float x : { -12.5f, -0.1f, -3e-8f, 0.0f })
        EXPECT_EQ(follower.process(x), x);
}

TEST(EnvelopeFollower, InputParameterStoresInputOnly)
{
    Meter follower;
    follower.value.store(-3.0f);
    follower.setParameter(EnvelopeParam::Input, -9.0f);
    EXPECT_EQ(follower.input, -9.0f);
    EXPECT_EQ(follower.getValue(), -3.0f);
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    EXPECT_EQ(follower.fallCoeff, 0.99974805f);
}

class EnvelopeFollowerUnknownIds : public ::testing::TestWithParam<int>
{
};

TEST_P(EnvelopeFollowerUnknownIds, AreIgnored)
{
    Meter follower;
    // Each of these ids leaves every field, input and value included, at the meter's setting.
    follower.setParameter(GetParam(), 7.0f);
    EXPECT_EQ(follower.riseTime, 0.2f);
    EXPECT_EQ(follower.fallTime, 0.09f);
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    EXPECT_EQ(follower.fallCoeff, 0.99974805f);
    EXPECT_EQ(follower.input, 0.0f);
    EXPECT_EQ(follower.getValue(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Ids, EnvelopeFollowerUnknownIds, ::testing::Values(0, -1, 529, 532, 539, 541, 1000),
                         NumberParamName("Id", ""));

TEST(EnvelopeFollower, KeepsItsPolesUntilAskedToFollowANewRate)
{
    SharedRateGuard guard;
    Meter follower;
    vmsp_setSampleRate(96000.0f);
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    EXPECT_EQ(follower.fallCoeff, 0.99974805f);

    // A single time parameter recomputes just its own pole from the new rate.
    follower.setParameter(EnvelopeParam::FallTime, 0.09f);
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    // 0.99988425 is exp(−1 / (0.09 × 96000)); the rise pole keeps its 44100 Hz value until
    // updateCoefficients recomputes both poles.
    EXPECT_EQ(follower.fallCoeff, 0.99988425f);

    follower.updateCoefficients();
    EXPECT_EQ(follower.riseCoeff, 0.99994791f);
    EXPECT_EQ(follower.fallCoeff, 0.99988425f);
}

class EnvelopeFollowerRates : public ::testing::TestWithParam<float>
{
};

TEST_P(EnvelopeFollowerRates, GivenRateMatchesSharedRate)
{
    SharedRateGuard guard;
    Meter fromShared;
    Meter fromGiven;
    vmsp_setSampleRate(GetParam());
    fromShared.updateCoefficients();
    fromGiven.updateCoefficientsForRate(GetParam());
    // Both routes must give the same bits at every rate, 0 Hz included.
    EXPECT_EQ(fromShared.riseCoeff, fromGiven.riseCoeff);
    EXPECT_EQ(fromShared.fallCoeff, fromGiven.fallCoeff);
}

INSTANTIATE_TEST_SUITE_P(Rates, EnvelopeFollowerRates,
                         ::testing::Values(44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f, 22050.0f, 0.0f),
                         NumberParamName("", "Hz"));

TEST(EnvelopeFollower, GivenRateIgnoresTheSharedRate)
{
    SharedRateGuard guard;
    vmsp_setSampleRate(96000.0f);
    Meter follower;
    follower.updateCoefficientsForRate(44100.0f);
    EXPECT_EQ(follower.riseCoeff, 0.99988663f);
    EXPECT_EQ(follower.fallCoeff, 0.99974805f);
    // The given rate is used only for this follower's poles, and the shared rate stays at 96000.
    EXPECT_EQ(vmsp_sampleRate.load(), 96000.0f);
}

TEST(EnvelopeFollower, ZeroRateCopiesTheInput)
{
    Meter follower;
    // At 0 Hz both poles become 0, as with zero times, so the follower passes each input through
    // unchanged in either direction.
    follower.updateCoefficientsForRate(0.0f);
    EXPECT_EQ(follower.riseCoeff, 0.0f);
    EXPECT_EQ(follower.fallCoeff, 0.0f);
    EXPECT_EQ(follower.process(-4.5f), -4.5f);
    EXPECT_EQ(follower.process(2.0f), 2.0f);
}

TEST(EnvelopeFollower, ValueCanBeReadWhileAnotherThreadSteps)
{
    Meter follower;
    std::atomic<bool> done { false };
    std::thread audio(
        [&]
        {
            for (int i = 0; i < 200000; ++i)
                follower.process(i % 2 == 0 ? -20.0f : 0.0f);
            done.store(true);
        });
    float lowest = 0.0f;
    while (!done.load())
        lowest = std::min(lowest, follower.getValue());
    audio.join();
    EXPECT_LE(lowest, 0.0f);
    EXPECT_GE(lowest, -20.0f);
}

//==============================================================================
// The recovery the processor runs after each block: a value that is no longer
// finite goes back to 0 with the input; a finite value keeps both as they are.
namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

// value and input give the state before the reset, and the expected pair gives the state after it.
struct FollowerNonFiniteRow
{
    std::string name;
    float value, input;
    float expectedValue, expectedInput;
};

class EnvelopeFollowerNonFiniteReset : public ::testing::TestWithParam<FollowerNonFiniteRow>
{
};

TEST_P(EnvelopeFollowerNonFiniteReset, ClearsValueAndInputOnlyWhenTheValueIsBroken)
{
    const FollowerNonFiniteRow row = GetParam();
    Meter follower;
    follower.value.store(row.value);
    follower.input = row.input;
    const float riseCoeff = follower.riseCoeff;
    const float fallCoeff = follower.fallCoeff;

    follower.resetNonFiniteState();

    // sameBits compares bit patterns, so the NaN input kept in FiniteWithNaNInput and the -0 kept
    // in MinusZero are checked exactly. EXPECT_EQ would fail on NaN and would treat -0 as equal to
    // 0.
    EXPECT_TRUE(sameBits(follower.getValue(), row.expectedValue)) << follower.getValue();
    EXPECT_TRUE(sameBits(follower.input, row.expectedInput)) << follower.input;
    // The reset clears state only, so the poles stay as they were.
    EXPECT_EQ(follower.riseCoeff, riseCoeff);
    EXPECT_EQ(follower.fallCoeff, fallCoeff);
}

INSTANTIATE_TEST_SUITE_P(Values, EnvelopeFollowerNonFiniteReset,
                         ::testing::Values(FollowerNonFiniteRow { "NaN", notANumber, -3.0f, 0.0f, 0.0f },
                                           FollowerNonFiniteRow { "MinusInfinity", -infinity, -infinity, 0.0f, 0.0f },
                                           FollowerNonFiniteRow { "PlusInfinity", infinity, 2.0f, 0.0f, 0.0f },
                                           FollowerNonFiniteRow { "FiniteWithNaNInput", -6.0f, notANumber, -6.0f,
                                                                  notANumber },
                                           FollowerNonFiniteRow { "Finite", -6.0f, -7.5f, -6.0f, -7.5f },
                                           FollowerNonFiniteRow { "MinusZero", -0.0f, -0.0f, -0.0f, -0.0f }),
                         [](const ::testing::TestParamInfo<FollowerNonFiniteRow>& info) { return info.param.name; });
