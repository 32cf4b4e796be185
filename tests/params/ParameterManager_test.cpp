/*
 * Tests the six-parameter processor manager: each parameter's names, units, range, type and
 * default, the logarithmic Ratio curve and its inverse, the texts given to a host, the scaled
 * value against the vm_paramManager base, and that value and text paths make no heap allocation.
 * Global operator new and delete are replaced so the allocation tests can count allocations made
 * on their own thread between switching countingAllocations on and off. Each test builds its own
 * ParameterManager, so the two thread-local counters are the only state shared between tests.
 */
#include "ParameterManager.h"

#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

//==============================================================================
// Counts heap allocations made by this thread while counting is on, to check that the
// processor's value paths never allocate.
namespace
{
// Thread-local so allocations made by other threads never enter the count. A test clears
// allocationCount before setting this, and clears this again before any EXPECT whose failure
// message might allocate.
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;
} // namespace

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    // A zero-byte request is raised to one byte because operator new must return a distinct
    // non-null pointer even for size zero.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;

    // Throwing instead of returning null keeps the contract of the throwing operator new.
    throw std::bad_alloc();
}

// Both the unsized and the sized delete free, because every block handed out above came from
// malloc.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
// Fills the buffer with 'X' first, so the returned string shows exactly what getValueText wrote.
// Building the std::string relies on a terminator landing before byte 64, so length must stay
// below 64.
std::string valueText(ParameterManager& manager, int id, int length = 12)
{
    char buffer[64];
    std::memset(buffer, 'X', sizeof(buffer));
    manager.getValueText(id, buffer, length);
    return buffer;
}
} // namespace

//==============================================================================
struct ParameterRow
{
    int id;
    const char* name;
    const char* shortName;
    const char* units;
    // min may be greater than max: Sensitivity falls from 0 to -60.
    float min, max, plainDefault;
    int type;
    // Expected normalised form of the default. For example, Sensitivity's default -20 on its 0 to
    // -60 range gives (-20 - 0) / (-60 - 0) = 0.33333334.
    float normalisedDefault;
};

// Lets gtest print a failing row by its parameter name.
std::ostream& operator<<(std::ostream& out, const ParameterRow& r)
{
    return out << r.name;
}

class SixParameters : public ::testing::TestWithParam<ParameterRow>
{
};

TEST_P(SixParameters, AreDefinedWithTheirRangesAndDefaults)
{
    const auto& r = GetParam();
    ParameterManager manager;

    EXPECT_EQ(manager.getName(r.id), r.name);
    EXPECT_EQ(manager.shortNames[r.id], r.shortName);
    EXPECT_EQ(manager.units[r.id], r.units);
    EXPECT_EQ(manager.getMinValue(r.id), r.min);
    EXPECT_EQ(manager.getMaxValue(r.id), r.max);
    EXPECT_EQ(manager.getDefaultValue(r.id), r.plainDefault);
    EXPECT_EQ(manager.getType(r.id), r.type);
    EXPECT_EQ(manager.getPlainValue(r.id), r.plainDefault);
    // Compared through bitsOf, so the float must match bit for bit, not merely compare equal.
    EXPECT_EQ(bitsOf(manager.getNormalisedValue(r.id)), bitsOf(r.normalisedDefault));
    EXPECT_EQ(bitsOf(manager.plainToNormalised(r.id, r.plainDefault)), bitsOf(r.normalisedDefault));
    // All six rows must be randomisable and free-running, with no tempo-sync or curve-table entry.
    EXPECT_TRUE(manager.isRandomisable(r.id));
    EXPECT_FALSE(manager.isTempoSynced(r.id));
    EXPECT_EQ(manager.tempoSync.count(r.id), 0u);
    EXPECT_EQ(manager.curveTables.count(r.id), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SixParameters,
    ::testing::Values(ParameterRow { 0, "Ratio", "Ratio", "", 1.0f, 1000.0f, 2.0f, 0, 0.27374437f },
                      ParameterRow { 1, "Attack", "Attack", "", 0.01f, 100.0f, 0.01f, 0, 0.0f },
                      ParameterRow { 2, "Release", "Release", "", 10.0f, 300.0f, 10.0f, 0, 0.0f },
                      ParameterRow { 3, "Sensitivity", "Sense", "dB", 0.0f, -60.0f, -20.0f, 0, 0.33333334f },
                      ParameterRow { 4, "Make-Up Gain", "Makeup", "dB", 0.0f, 30.0f, 5.0f, 0, 0.16666667f },
                      ParameterRow { 5, "Mix", "Mix", "", 0.0f, 100.0f, 100.0f, 2, 1.0f }),
    [](const ::testing::TestParamInfo<ParameterRow>& info) { return labelName(info.param.name); });

TEST(SixParameters, AreTheOnlyParameters)
{
    ParameterManager manager;
    EXPECT_EQ(manager.getNumParameters(), 6);
    EXPECT_TRUE(manager.mementos.empty());
}

//==============================================================================
TEST(RatioCurve, LogScaleIsOneOverLnOf12100InSinglePrecision)
{
    volatile float base = 12100.0f; // the C library's logf at run time, not a folded constant
    // Exact equality: the constant must equal the float reciprocal of the float logf result, not a
    // value rounded from a double computation.
    EXPECT_EQ(ratioCurveLogScale, 1.0f / std::log(static_cast<float>(base)));
    EXPECT_NEAR(ratioCurveLogScale, 0.1063721f, 1.0e-7f);
}

struct RatioCase
{
    float normalised;
    float plain;
    float tolerance;
};

class RatioCurve : public ::testing::TestWithParam<RatioCase>
{
};

TEST_P(RatioCurve, MapsNormalisedToRatio)
{
    ParameterManager manager;
    const auto& c = GetParam();
    const float plain = manager.normalisedToPlain(0, c.normalised);

    // A zero tolerance demands an exact result, which the rows require at 0, 0.5 and 1, giving 1,
    // 10 and 1000.
    if (c.tolerance == 0.0f)
        EXPECT_EQ(plain, c.plain);
    else
        EXPECT_NEAR(plain, c.plain, c.tolerance);
}

// The row at 1.1 expects 2558.796, above the 1000 maximum, because input past the unit range is
// passed through the curve unchanged.
INSTANTIATE_TEST_SUITE_P(Points, RatioCurve,
                         ::testing::Values(RatioCase { 0.0f, 1.0f, 0.0f }, RatioCase { 0.5f, 10.0f, 0.0f },
                                           RatioCase { 1.0f, 1000.0f, 0.0f }, RatioCase { 0.75f, 96.18f, 0.01f },
                                           RatioCase { 1.1f, 2558.796f, 0.01f }),
                         [](const ::testing::TestParamInfo<RatioCase>& info)
                         { return "At" + numberName(info.param.normalised); }); // not clamped

TEST(RatioCurve, PowerIsSinglePrecisionAndTheRestDouble)
{
    ParameterManager manager;

    // Steps of 0.0137 sample the curve from 0 to just under 1.
    for (float n = 0.0f; n <= 1.0f; n += 0.0137f)
    {
        // pow of two floats picks the float overload, so only the power is single precision. The
        // scale and offset are applied in double, and the sum is rounded to float once. At n = 0.5
        // this gives 110 * 0.0825688 + 0.9174312 = 10.
        const float expected =
            static_cast<float>(static_cast<double>(std::pow(12100.0f, n)) * 0.0825688073394494 + 0.9174311926605536);
        ASSERT_EQ(manager.normalisedToPlain(0, n), expected) << n;
    }
}

TEST(RatioCurve, InverseIsNotLimitedToUnitRange)
{
    ParameterManager manager;
    // Inverse of plain 2: (2 - 0.9174312) / 0.0825688 = 13.111, and ln(13.111) * 0.1063721 =
    // 0.27374, which is the stored Ratio default.
    EXPECT_EQ(bitsOf(manager.plainToNormalised(0, 2.0f)), bitsOf(0.27374437f));
    // 2000 lies above the 1000 maximum, so the inverse yields a value above 1 instead of clamping.
    EXPECT_GT(manager.plainToNormalised(0, 2000.0f), 1.0f);
    EXPECT_NEAR(manager.plainToNormalised(0, 10.0f), 0.5f, 1.0e-6f);

    // Storing a ratio above 1000 keeps a normalised value above 1.
    manager.setPlainValue(0, 2000.0f);
    EXPECT_GT(manager.getNormalisedValue(0), 1.0f);
}

TEST(RatioCurve, OtherParametersKeepTheLinearMapping)
{
    ParameterManager manager;
    // Sensitivity falls from 0 to -60, so 0.5 maps to -30. Make-Up Gain at 60, twice its maximum,
    // maps to 1, and Mix at -10 maps to 0. These linear inverses are clamped, unlike Ratio's.
    EXPECT_EQ(manager.normalisedToPlain(3, 0.5f), -30.0f);
    EXPECT_EQ(manager.normalisedToPlain(1, 1.0f), 100.0f);
    EXPECT_EQ(manager.plainToNormalised(4, 60.0f), 1.0f);
    EXPECT_EQ(manager.plainToNormalised(5, -10.0f), 0.0f);
}

TEST(RatioCurve, AppliesWhenTheHostSetsNormalisedValues)
{
    ParameterManager manager;
    manager.setNormalisedValue(0, 0.5f);
    EXPECT_EQ(manager.getPlainValue(0), 10.0f);

    char buffer[16];
    // formatNormalisedValue gives the bare number, "1000", without the ":1" that getValueText
    // appends.
    manager.formatNormalisedValue(0, buffer, 1.0f, 12);
    EXPECT_STREQ(buffer, "1000");
}

//==============================================================================
struct TextCase
{
    int id;
    float normalised;
    int length;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << "id " << c.id << " at " << c.normalised << " length " << c.length;
}

class HostTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(HostTexts, ShowTheParametersValue)
{
    const auto& c = GetParam();
    ParameterManager manager;
    manager.setNormalisedValue(c.id, c.normalised);
    EXPECT_EQ(valueText(manager, c.id, c.length), c.expected);
}

// Ratio texts are the number right-aligned to four characters plus ":1". With length 7 all six
// characters and the terminator fit. With length 6 the suffix is left off and "  10" remains. With
// length 3 the number itself is cut to two characters. Attack and Release show 1.0 to 10.0 across
// the normalised range. Mix truncates, so 0.999 shows 99%, and 1e30 saturates at 2147483647.
INSTANTIATE_TEST_SUITE_P(Texts, HostTexts,
                         ::testing::Values(TextCase { 0, 0.0f, 12, "   1:1" }, TextCase { 0, 0.5f, 12, "  10:1" },
                                           TextCase { 0, 1.0f, 12, "1000:1" },
                                           TextCase { 0, 0.27374437f, 12, "   2:1" }, TextCase { 0, 0.5f, 7, "  10:1" },
                                           TextCase { 0, 0.5f, 6, "  10" }, TextCase { 0, 0.5f, 3, "  " },
                                           TextCase { 1, 0.0f, 12, "1.0" }, TextCase { 1, 0.5f, 12, "5.5" },
                                           TextCase { 1, 1.0f, 12, "10.0" }, TextCase { 2, 0.0f, 12, "1.0" },
                                           TextCase { 2, 0.5f, 12, "5.5" }, TextCase { 2, 1.0f, 12, "10.0" },
                                           TextCase { 2, 1.0f, 3, "10" }, // cut to the room given
                                           TextCase { 5, 0.0f, 12, "0%" }, TextCase { 5, 0.999f, 12, "99%" },
                                           TextCase { 5, 0.333f, 12, "33%" }, TextCase { 5, 1.0f, 12, "100%" },
                                           TextCase { 5, 1.0f, 4, "100" }, TextCase { 5, 1.0e30f, 12, "2147483647%" },
                                           TextCase { 3, 0.33333334f, 12, " -20" }, TextCase { 3, 0.0f, 12, "   0" },
                                           TextCase { 4, 0.16666667f, 12, "   5" }, TextCase { 4, 1.0f, 12, "  30" },
                                           TextCase { 6, 0.5f, 12, "   0" }),
                         [](const ::testing::TestParamInfo<TextCase>& info)
                         {
                             return "Id" + numberName(info.param.id) + "At" + numberName(info.param.normalised) + "In"
                                    + numberName(info.param.length);
                         }); // no such parameter: a zero linear one

TEST(HostTexts, ValueAndUnitsAtTheDefaults)
{
    ParameterManager manager;
    // Value and units texts joined. Only Sensitivity and Make-Up Gain carry units, and Mix's
    // percent sign is part of its value text.
    const char* expected[] = { "   2:1", "1.0", "1.0", " -20dB", "   5dB", "100%" };

    for (int id = 0; id < 6; ++id)
    {
        char value[16];
        char unitsText[16];
        manager.getValueText(id, value, 12);
        manager.getUnitsText(id, unitsText, 12);
        EXPECT_EQ(std::string(value) + unitsText, expected[id]) << id;
    }
}

TEST(HostTexts, CompactRatioTextDropsItsBlanks)
{
    ParameterManager manager;
    char buffer[16];
    // The default ratio text "   2:1" loses its leading blanks.
    manager.getValueTextCompact(0, buffer, 12);
    EXPECT_STREQ(buffer, "2:1");
}

TEST(HostTexts, StayWithinTheGivenLength)
{
    ParameterManager manager;
    // Infinities and NaN must still yield text inside the given length.
    const float values[] = { 0.0f, 0.5f, 1.0f, -1.0f, 1.0e30f, -1.0e30f, INFINITY, -INFINITY, std::nanf("") };

    // Id 6 is not a defined parameter, so the fallback path is covered too.
    for (int id = 0; id < 7; ++id)
    {
        for (float n : values)
        {
            manager.setNormalisedValue(id, n);

            for (int length = 0; length <= 20; ++length)
            {
                char buffer[32];
                std::memset(buffer, 'X', sizeof(buffer));
                manager.getValueText(id, buffer, length);

                // No byte at or after length may change. When there is any room, a terminator must
                // lie within it.
                for (int i = length; i < 32; ++i)
                    ASSERT_EQ(buffer[i], 'X') << id << " " << n << " " << length;
                if (length > 0)
                {
                    ASSERT_NE(std::memchr(buffer, 0, static_cast<size_t>(length)), nullptr);
                }
            }
        }
    }
}

//==============================================================================
TEST(ScaledValue, IsTheBasesForEveryParameter)
{
    ParameterManager manager;

    for (float n : { 0.0f, 0.3f, 1.0f, 1.5f })
    {
        for (int id = 0; id < 6; ++id)
        {
            manager.setNormalisedValue(id, n);
            // The processor's getScaledValue must agree with the base class version for every id,
            // including at 1.5, outside the unit range.
            EXPECT_EQ(manager.getScaledValue(id), manager.vm_paramManager::getScaledValue(id)) << id;
        }
    }

    manager.setNormalisedValue(5, 0.5f);
    // For Mix the scaled value is the normalised 0.5, not the plain 50.
    EXPECT_EQ(manager.getScaledValue(5), 0.5f);
}

//==============================================================================
TEST(ValuePaths, SettingAndReadingExistingParametersNeverAllocates)
{
    ParameterManager manager;
    float sink = 0.0f;

    allocationCount = 0;
    // Counting starts only after the manager is constructed, so its setup allocations are not
    // counted.
    countingAllocations = true;

    for (int id = 0; id < 6; ++id)
    {
        manager.setNormalisedValue(id, 0.42f);
        sink += manager.getPlainValue(id);
        sink += manager.getNormalisedValue(id);
        sink += manager.plainToNormalised(id, manager.getDefaultValue(id));
        sink += manager.normalisedToPlain(id, 0.7f);
        sink += manager.getScaledValue(id);
    }

    // Switched off before the EXPECTs, whose messages may allocate.
    countingAllocations = false;

    EXPECT_EQ(allocationCount, 0);
    // Adding every result into sink keeps each call's result in use.
    EXPECT_TRUE(std::isfinite(sink));
}

TEST(ValuePaths, HostTextsNeverAllocate)
{
    ParameterManager manager;
    char value[16];
    char unitsText[16];

    allocationCount = 0;
    countingAllocations = true;

    for (int id = 0; id < 6; ++id)
    {
        manager.getValueText(id, value, 12);
        manager.getUnitsText(id, unitsText, 12);
    }

    countingAllocations = false;
    EXPECT_EQ(allocationCount, 0);
}
