/*
 * Checks CurveTable, whose init zero-fills 1025 float points, whose fill draws one curve kind
 * between a and b, and whose lookup interpolates between neighbouring points for a position in
 * 0..1. Also checks normaliseOnCurve, which maps a value back to its position. FilledTable runs
 * init and then fill. Parameterised cases pin each kind's end points, guard point and midpoint,
 * and compare every point with its formula worked in long double. Other tests cover refills, kinds
 * that fill does not draw, out-of-range and NaN lookups, and the -999.9 marker.
 */
#include "CurveTable.h"
#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A made and filled table.
struct FilledTable
{
    // init must come first: fill on a table with no points changes nothing.
    FilledTable(CurveKind kind, float a, float b)
    {
        table.init();
        table.fill(static_cast<int>(kind), a, b);
    }

    CurveTable table;
};

// Point i sits at i/1023, so point 0 is at 0.0 and point 1023 is at 1.0. Point 1024 is the guard
// after it.
float positionOf(int i)
{
    return static_cast<float>(i) / 1023.0f;
}
} // namespace

TEST(CurveTable, InitMakesZeroFilledTableWithGuardPoint)
{
    CurveTable table;
    EXPECT_EQ(table.size, 0);
    EXPECT_TRUE(table.values.empty());

    table.init();
    // 1024 steps give 1025 points, and the last is a guard that fill sets to a copy of point 1023.
    ASSERT_EQ(table.values.size(), 1025u);
    EXPECT_EQ(table.size, 1024);
    EXPECT_EQ(table.value.load(), 0.0f);

    // Every point +0, bit for bit.
    for (int i = 0; i <= 1024; ++i)
        ASSERT_EQ(bitsOf(table.values[i]), 0u) << i;
}

TEST(CurveTable, FillWithoutArrayChangesNothing)
{
    CurveTable table;
    table.size = 1024;
    table.value = 7.0f;
    // With no points, fill allocates nothing and value keeps its 7.
    table.fill(static_cast<int>(CurveKind::QuarterSine), 0.0f, 1.0f);
    EXPECT_TRUE(table.values.empty());
    EXPECT_EQ(table.value.load(), 7.0f);
}

TEST(CurveTable, LookupWithoutArrayReadsNothingAndGivesZero)
{
    CurveTable table;
    EXPECT_EQ(table.lookup(0.5f), 0.0f);
    // A size alone does not make lookup read: with no points it still gives 0.
    table.size = 1024; // a size without points
    EXPECT_EQ(table.lookup(1.0f), 0.0f);
}

//==============================================================================
struct CurveKindCase
{
    CurveKind kind;
    float a, b;
    float first, last; // exact values of points 0 and 1023
    float atMiddle;    // about the value at position 0.5
};

std::string curveKindName(CurveKind kind)
{
    switch (kind)
    {
        case CurveKind::LogFrequency:
            return "LogFrequency";
        case CurveKind::LogTaper:
            return "LogTaper";
        case CurveKind::DecibelToGain:
            return "DecibelToGain";
        case CurveKind::EqualPowerFall:
            return "EqualPowerFall";
        case CurveKind::EqualPowerRise:
            return "EqualPowerRise";
        case CurveKind::DecibelMeter:
            return "DecibelMeter";
        case CurveKind::SineBipolar:
            return "SineBipolar";
        case CurveKind::QuarterSine:
            return "QuarterSine";
        case CurveKind::QuarterCosine:
            return "QuarterCosine";
        case CurveKind::SineSquared:
            return "SineSquared";
    }
    // A kind outside the listed ones gets a name from its number, so every case still has a name.
    return "Kind" + std::to_string(static_cast<int>(kind));
}

class CurveKinds : public ::testing::TestWithParam<CurveKindCase>
{
};

TEST_P(CurveKinds, EndPointsGuardPointAndValueAfterFill)
{
    const auto& c = GetParam();
    FilledTable t(c.kind, c.a, c.b);

    EXPECT_EQ(t.table.values[0], c.first);
    EXPECT_FLOAT_EQ(t.table.values[1023], c.last);
    // After fill, the guard point repeats point 1023 and value holds point 0.
    EXPECT_EQ(t.table.values[1024], t.table.values[1023]);
    EXPECT_EQ(t.table.value.load(), t.table.values[0]);
    // The midpoint tolerance is relative plus absolute. For LogFrequency's 632.4555, which is
    // sqrt(20 × 20000), it is about 0.0633; for SineBipolar's 0 it is 0.0001.
    EXPECT_NEAR(t.table.lookup(0.5f), c.atMiddle, std::fabs(c.atMiddle) * 1.0e-4f + 1.0e-4f);
}

// Midpoints worked out: LogTaper at 0.5 is log10(0.55) + 1 ≈ 0.7404, doubled for b = 2.
// DecibelToGain from -60 to 0 dB is -30 dB ≈ 0.0316. DecibelMeter with 60 and 1 is
// 20·log10(0.5)/60 + 1 ≈ 0.8997.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, CurveKinds,
    ::testing::Values(CurveKindCase { CurveKind::LogFrequency, 20.0f, 20000.0f, 20.0f, 20000.0f, 632.4555f },
                      CurveKindCase { CurveKind::LogTaper, 0.0f, 0.0f, 0.0f, 1.0f, 0.7403627f },
                      CurveKindCase { CurveKind::LogTaper, 0.0f, 2.0f, 0.0f, 2.0f, 1.4807254f },
                      CurveKindCase { CurveKind::DecibelToGain, -60.0f, 0.0f, 0.0f, 1.0f, 0.0316228f },
                      CurveKindCase { CurveKind::EqualPowerFall, 0.0f, 0.0f, 1.0f, 0.0f, 0.70710677f },
                      CurveKindCase { CurveKind::EqualPowerRise, 0.0f, 0.0f, 0.0f, 1.0f, 0.70710677f },
                      CurveKindCase { CurveKind::DecibelMeter, 60.0f, 1.0f, 0.0f, 1.0f, 0.8996566f },
                      CurveKindCase { CurveKind::SineBipolar, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f },
                      CurveKindCase { CurveKind::QuarterSine, 0.0f, 0.0f, 0.0f, 1.0f, 0.70710677f },
                      CurveKindCase { CurveKind::QuarterCosine, 0.0f, 0.0f, 1.0f,
                                      static_cast<float>(6.123233995736766e-17), // cos of the double nearest pi/2
                                      0.70710677f },
                      CurveKindCase { CurveKind::SineSquared, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f }),
    [](const ::testing::TestParamInfo<CurveKindCase>& info)
    { return curveKindName(info.param.kind) + "From" + numberName(info.param.a) + "To" + numberName(info.param.b); });

// Every point against the formula evaluated in long double: catches a wrong formula or a
// position off by one point; the rounding steps themselves allow a few float ulps.
TEST_P(CurveKinds, PointsFollowTheirFormula)
{
    const auto& c = GetParam();
    FilledTable t(c.kind, c.a, c.b);
    const long double pi = 3.141592653589793238462643383279L;

    for (int i = 0; i < 1024; ++i)
    {
        const long double x = positionOf(i);
        long double expected = 0;

        switch (c.kind)
        {
            case CurveKind::LogFrequency:
                expected = c.a * std::pow((long double)c.b / c.a, x);
                break;
            case CurveKind::LogTaper:
                // A b of 0 scales the taper as 1, and point 0 is set to exactly 0.
                expected = i == 0 ? 0 : (std::log10(x * 0.9L + 0.1L) + 1) * (c.b == 0 ? 1 : c.b);
                break;
            case CurveKind::DecibelToGain:
                // Decibels are stepped by i/1023 in long double. Point 0 is silence, not
                // 10^(a/20).
                expected = i == 0 ? 0 : std::pow(10.0L, (c.a + (c.b - c.a) * i / 1023.0L) / 20);
                break;
            case CurveKind::EqualPowerFall:
                // cos θ − sin θ times √0.5, with θ = (x − 0.5)π/2, equals cos(xπ/2): 1 at x = 0,
                // 0.7071 at 0.5 and 0 at 1. The rise below is likewise sin(xπ/2).
                expected = (std::cos((x - 0.5L) * pi / 2) - std::sin((x - 0.5L) * pi / 2)) * std::sqrt(0.5L);
                break;
            case CurveKind::EqualPowerRise:
                expected = (std::cos((x - 0.5L) * pi / 2) + std::sin((x - 0.5L) * pi / 2)) * std::sqrt(0.5L);
                break;
            case CurveKind::DecibelMeter:
                // This takes the decibels of x over a span of a·b decibels, shifts them up by 1
                // and clamps them to 0..1. Point 0 is 0, since log10(0) has no finite value.
                expected = i == 0 ? 0 : std::fmin(1, std::fmax(0, 20 * std::log10(x) / (c.a * c.b) + 1));
                break;
            case CurveKind::SineBipolar:
                expected = std::sin((x - 0.5L) * pi);
                break;
            case CurveKind::QuarterSine:
                expected = std::sin(x * pi / 2);
                break;
            case CurveKind::QuarterCosine:
                expected = std::cos(x * pi / 2);
                break;
            case CurveKind::SineSquared:
                expected = std::sin(x * pi / 2) * std::sin(x * pi / 2);
                break;
        }

        // For a point of 20000 the tolerance is about 0.02; near 0 it is 1e-6.
        const double tolerance = std::fabs((double)expected) * 1.0e-6 + 1.0e-6;
        ASSERT_NEAR(t.table.values[i], (double)expected, tolerance) << "point " << i;
    }
}

TEST(CurveTable, LogFrequencyRisesInEqualRatios)
{
    FilledTable t(CurveKind::LogFrequency, 20.0f, 20000.0f);
    // 20000/20 = 1000 is spread over 1023 steps, so each point is about 1.00677 times the one
    // before.
    const double step = std::pow(1000.0, 1.0 / 1023.0);

    for (int i = 1; i < 1024; ++i)
        ASSERT_NEAR(t.table.values[i] / t.table.values[i - 1], step, 1.0e-6) << i;
}

TEST(CurveTable, DecibelToGainStartsAtSilenceThenFollowsDecibels)
{
    FilledTable t(CurveKind::DecibelToGain, -60.0f, 0.0f);
    EXPECT_EQ(t.table.values[0], 0.0f);
    // Point 1 is -60 + 60/1023 ≈ -59.941 dB, which is about 0.0010068.
    EXPECT_NEAR(t.table.values[1], 0.0010068f, 1.0e-7f);
    EXPECT_NEAR(t.table.values[1023], 1.0f, 1.0e-6f);
    EXPECT_EQ(t.table.lookup(0.0f), 0.0f);
}

TEST(CurveTable, DecibelMeterIsSilentAtAndBelowItsSpan)
{
    FilledTable t(CurveKind::DecibelMeter, 60.0f, 1.0f);

    for (int i = 0; i < 1024; ++i)
    {
        // Positions up to 0.001 are at or below -60 dB, so 20·log10(x)/60 + 1 ≤ 0 clamps to 0.
        // That holds for points 0 and 1 (1/1023 ≈ 0.00098).
        if (positionOf(i) <= 0.001f)
        {
            ASSERT_EQ(t.table.values[i], 0.0f) << i;
        }
    }

    EXPECT_EQ(t.table.values[1023], 1.0f);
}

TEST(CurveTable, UnknownKindKeepsPointsButSetsGuardAndValue)
{
    // Kinds that fill does not draw leave points 0..1023 as they were set. Even so, the guard
    // takes point 1023's value and value reads 0, which here is also point 0.
    for (int kind : { 805, 900, 799, 0 })
    {
        CurveTable table;
        table.init();
        for (int i = 0; i < 1024; ++i)
            table.values[i] = static_cast<float>(i);
        table.values[1024] = -1.0f;

        table.fill(kind, 1.0f, 2.0f);

        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(table.values[i], static_cast<float>(i)) << kind;
        EXPECT_EQ(table.values[1024], 1023.0f) << kind;
        EXPECT_EQ(table.value.load(), 0.0f) << kind;
    }
}

TEST(CurveTable, RefillKeepsFirstPointForKindsThatSkipIt)
{
    FilledTable t(CurveKind::QuarterCosine, 0.0f, 0.0f);
    ASSERT_EQ(t.table.values[0], 1.0f);

    // DecibelToGain does not write point 0, so QuarterCosine's 1 stays there and value follows it.
    // LogTaper does write point 0, setting it back to 0.
    t.table.fill(static_cast<int>(CurveKind::DecibelToGain), -60.0f, 0.0f);
    EXPECT_EQ(t.table.values[0], 1.0f);
    EXPECT_EQ(t.table.value.load(), 1.0f);

    t.table.fill(static_cast<int>(CurveKind::LogTaper), 0.0f, 1.0f);
    EXPECT_EQ(t.table.values[0], 0.0f);
}

//==============================================================================
TEST(CurveTable, LookupInterpolatesBetweenNeighbouringPoints)
{
    CurveTable table;
    table.init();
    for (int i = 0; i < 1024; ++i)
        table.values[i] = static_cast<float>(i) * 2.0f;
    table.values[1024] = table.values[1023];

    EXPECT_EQ(table.lookup(0.0f), 0.0f);
    EXPECT_EQ(table.lookup(1.0f), 2046.0f);
    // After these lookups, value holds 2046, the last result.
    EXPECT_EQ(table.value.load(), 2046.0f);

    // 0.5 sits at 511.5: half way between 1022 and 1024.
    EXPECT_EQ(table.lookup(0.5f), 1023.0f);

    for (int i = 0; i < 1023; ++i)
    {
        const float position = static_cast<float>(i) / 1023.0f;
        const float pos = 1023.0f * position;
        const int index = static_cast<int>(pos);
        const float frac = pos - static_cast<float>(index);
        // Exact equality needs the expected value rounded in the same mix of steps: the first
        // product in double, the second in float.
        const float expected = static_cast<float>((1.0 - frac) * table.values[index]
                                                  + static_cast<double>(frac * table.values[index + 1]));
        ASSERT_EQ(table.lookup(position), expected) << i;
    }
}

TEST(CurveTable, LookupOutsideUnitRangeReadsEndPoints)
{
    FilledTable t(CurveKind::LogFrequency, 20.0f, 20000.0f);
    const float first = t.table.values[0];
    const float last = t.table.values[1023];

    // Positions below 0, even -infinity, read point 0, and those above 1 read point 1023. NaN is
    // not clamped and comes out as NaN.
    for (float position : { -0.5f, -1.0e30f, -INFINITY })
        EXPECT_EQ(t.table.lookup(position), first) << position;

    for (float position : { 1.0000001f, 2.0f, 1.0e30f, INFINITY })
        EXPECT_EQ(t.table.lookup(position), last) << position;

    EXPECT_TRUE(std::isnan(t.table.lookup(NAN)));
}

//==============================================================================
struct NormaliseCase
{
    float value, min, max;
    int curve;
    float expected;
    float tolerance;
};

class NormaliseOnCurve : public ::testing::TestWithParam<NormaliseCase>
{
};

TEST_P(NormaliseOnCurve, InvertsTheCurve)
{
    const auto& c = GetParam();
    const float result = normaliseOnCurve(c.value, c.min, c.max, c.curve);

    if (c.tolerance == 0.0f)
        EXPECT_EQ(result, c.expected);
    else
        EXPECT_NEAR(result, c.expected, c.tolerance);
}

// Curve 0 is logarithmic: 632.4555 in 20..20000 gives log(31.62)/log(1000) = 0.5, and 2 gives
// log(0.1)/log(1000) = -1/3. Curve 10 with value 1 in 0..2 gives (10^-0.5 − 0.1)/0.9, which is the
// LogTaper formula above with b = 2 solved for x. Curves 5 and 1 here give the -999.9 marker.
INSTANTIATE_TEST_SUITE_P(
    Curves, NormaliseOnCurve,
    ::testing::Values(NormaliseCase { 20.0f, 20.0f, 20000.0f, 0, 0.0f, 0.0f },
                      NormaliseCase { 20000.0f, 20.0f, 20000.0f, 0, 1.0f, 0.0f },
                      NormaliseCase { 632.4555f, 20.0f, 20000.0f, 0, 0.5f, 1.0e-6f },
                      NormaliseCase { 2.0f, 20.0f, 20000.0f, 0, -0.33333334f, 1.0e-6f }, // not limited to 0..1
                      NormaliseCase { 0.0f, 0.0f, 1.0f, 10, 0.0f, 1.0e-7f },
                      NormaliseCase { 1.0f, 0.0f, 1.0f, 10, 1.0f, 1.0e-6f },
                      NormaliseCase { 1.0f, 0.0f, 2.0f, 10, (std::pow(10.0f, -0.5f) - 0.1f) / 0.9f, 0.0f },
                      NormaliseCase { 1.0f, 1.0f, 2.0f, 5, -999.9f, 0.0f },
                      NormaliseCase { 1.0f, 1.0f, 2.0f, 1, -999.9f, 0.0f }),
    [](const ::testing::TestParamInfo<NormaliseCase>& info)
    {
        return "Curve" + numberName(info.param.curve) + "Value" + numberName(info.param.value) + "In"
               + numberName(info.param.min) + "To" + numberName(info.param.max);
    });

TEST(NormaliseOnCurve, LogarithmicReadsBackLogFrequencyPoints)
{
    FilledTable t(CurveKind::LogFrequency, 20.0f, 20000.0f);

    for (int i = 0; i < 1024; i += 31)
        ASSERT_NEAR(normaliseOnCurve(t.table.values[i], 20.0f, 20000.0f, 0), positionOf(i), 2.0e-6f) << i;
}

TEST(NormaliseOnCurve, UnknownCurveGivesExactMarker)
{
    const float marker = normaliseOnCurve(5.0f, 1.0f, 10.0f, 5);
    // The float nearest -999.9 widens to exactly -999.9000244140625, so comparing as double checks
    // the marker's exact bits.
    EXPECT_EQ(static_cast<double>(marker), -999.9000244140625);
}
