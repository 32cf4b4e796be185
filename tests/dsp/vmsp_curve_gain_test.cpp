/*
 * Checks a falling gain curve stored in curveGainTable and the vmsp_curve_gain stage that reads
 * it. setPosition takes a position from -1 to 1, and processSample multiplies the sample by the
 * curve value there, recording the sample in input and the product in output. The table is checked
 * against the curve 0.999969 / (1 + j / 201)^2 and against fixed reference entries. The stage is
 * checked at chosen positions, past both ends, at NaN and across a fine sweep.
 */
#include "vmsp_curve_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(CurveGainTable, FallsStrictlyAndStaysCloseToTheInverseSquareCurve)
{
    for (int j = 0; j < 199; ++j)
    {
        // Worked number: j = 99 gives 0.999969 / (300 / 201)^2 ≈ 0.448883, which is entry 99; the
        // check allows a relative error of at most 0.02 percent.
        const double ideal = 0.999969 / std::pow(1.0 + j / 201.0, 2.0);
        EXPECT_LE(std::abs(curveGainTable[j] / ideal - 1.0), 0.0002) << "entry " << j;
        if (j > 0)
        {
            EXPECT_LT(curveGainTable[j], curveGainTable[j - 1]) << "entry " << j;
        }
    }
}

TEST(CurveGainTable, HoldsTheReferenceEntries)
{
    EXPECT_EQ(curveGainTable[0], 0.999969f);
    EXPECT_EQ(curveGainTable[1], 0.990082f);
    EXPECT_EQ(curveGainTable[2], 0.980347f);
    EXPECT_EQ(curveGainTable[49], 0.646393f);
    EXPECT_EQ(curveGainTable[99], 0.448883f);
    EXPECT_EQ(curveGainTable[149], 0.329773f);
    EXPECT_EQ(curveGainTable[197], 0.255035f);
    EXPECT_EQ(curveGainTable[198], 0.25375f);
}

struct PositionRow
{
    std::string name;
    float position;
    float gain;
};

class CurveGainPosition : public ::testing::TestWithParam<PositionRow>
{
};

// The rows fit an index of (position + 1) × 99: 0 reads entry 99, -1 reads entry 0, 1 reads entry
// 198, and 0.5 lands at 148.5, halfway between entries 148 and 149.
TEST_P(CurveGainPosition, ScalesByTheCurveAtThePosition)
{
    const PositionRow& row = GetParam();
    vmsp_curve_gain stage;
    stage.setPosition(row.position);
    // x = 2 keeps every product exact.
    EXPECT_EQ(stage.processSample(2.0f), row.gain * 2.0f);
    EXPECT_EQ(stage.input, 2.0f);
    EXPECT_EQ(stage.output, row.gain * 2.0f);
}

const float infinity = std::numeric_limits<float>::infinity();

// Positions outside -1..1 read the nearest end of the curve, never past it.
INSTANTIATE_TEST_SUITE_P(
    Positions, CurveGainPosition,
    ::testing::Values(PositionRow { "Middle", 0.0f, 0.448883f }, PositionRow { "Bottom", -1.0f, 0.999969f },
                      PositionRow { "Top", 1.0f, 0.25375f },
                      PositionRow { "HalfWayUp", 0.5f, 0.5f * curveGainTable[148] + 0.5f * curveGainTable[149] },
                      PositionRow { "JustBelowTop", 0.99999994f, curveGainTable[198] },
                      PositionRow { "AboveTop", 1.5f, 0.25375f }, PositionRow { "BelowBottom", -7.0f, 0.999969f },
                      PositionRow { "PlusInfinity", infinity, 0.25375f },
                      PositionRow { "MinusInfinity", -infinity, 0.999969f }),
    [](const ::testing::TestParamInfo<PositionRow>& info) { return info.param.name; });

// A NaN position is not clamped to either end, so the NaN reaches the output while the sample is
// still recorded in input.
TEST(CurveGain, NaNPositionGivesNaN)
{
    vmsp_curve_gain stage;
    stage.setPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(stage.processSample(1.0f)));
    EXPECT_TRUE(std::isnan(stage.output));
    EXPECT_EQ(stage.input, 1.0f);
}

TEST(CurveGain, GainFallsSteadilyAcrossTheWholeRange)
{
    vmsp_curve_gain stage;
    // Starts at 2, above every entry, so the first comparison always passes.
    float previous = 2.0f;
    for (int i = 0; i <= 2000; ++i)
    {
        stage.setPosition(-1.0f + static_cast<float>(i) * 0.001f);
        const float gain = stage.processSample(1.0f);
        EXPECT_LE(gain, previous) << "position " << stage.position;
        EXPECT_GE(gain, 0.25375f);
        EXPECT_LE(gain, 0.999969f);
        previous = gain;
    }
}
