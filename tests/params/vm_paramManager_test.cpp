/*
 * Unit tests for vm_paramManager, a table of parameters keyed by int id. They pin down how each
 * integer type code maps values between the normalised, plain and scaled forms. They also check
 * how the setters keep the stored normalised and plain values in step, and how tempo sync,
 * stepping, randomising and memento snapshots behave. Most suites are value-parameterised: a case
 * struct gives a type code, range and input, define registers one parameter under the fixed id,
 * and a single TEST_P body compares one mapping call with the expected float. The plain TESTs
 * follow state across calls: redefining an id, reading unknown ids, overriding the virtual
 * mappings in a subclass, copying a manager and sharing one between two threads.
 */
#include "vm_paramManager.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
// Shared by define and every parameterised body, so each case's fresh manager holds exactly one
// parameter, at this id.
constexpr int id = 7;

// Turns a ParamType enumerator into the int code that addParameter and the case tables take, for
// tests that name the type rather than write its number.
int code(ParamType type)
{
    return static_cast<int>(type);
}

// Registers the parameter with min as both minimum and default, so the plain value starts at min.
// Tempo sync is switched on only after addParameter, because sync types start unsynced when added.
void define(vm_paramManager& manager, int type, float min, float max, bool synced = false)
{
    // Arguments run id, long name, short name, unit, minimum, maximum, default, type code, as
    // ParameterTable.AddParameterStoresEverythingAndSetsTheDefault checks field by field.
    manager.addParameter(id, "Parameter", "Param", "u", min, max, min, type);
    if (synced)
        manager.setTempoSync(id, true);
}

// The same float, NaNs included.
::testing::AssertionResult sameFloat(float actual, float expected)
{
    // NaN never compares equal to itself, so plain == would fail every NaN case; treating two NaNs
    // as a match lets cases assert that NaN passes through a mapping.
    if ((std::isnan(actual) && std::isnan(expected)) || actual == expected)
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult instead of a bool puts both values into the failure message.
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// One row of a mapping suite: type code, range, whether tempo sync is on, and the input and
// expected output of whichever mapping the suite calls.
struct MappingCase
{
    // Streamed by operator<< so that gtest's printout of a failing parameter shows this name.
    const char* label;
    int type;
    float min, max;
    bool synced;
    float input, expected;
};

// gtest prints a parameter value with a matching operator<<; only the label is written, keeping
// the case name readable.
std::ostream& operator<<(std::ostream& out, const MappingCase& c)
{
    return out << c.label;
}

// Used both as an input and as an expected result; sameFloat is what lets the expected NaN match.
const float notANumber = std::nanf("");
} // namespace

//==============================================================================
class NormalisedToPlain : public ::testing::TestWithParam<MappingCase>
{
};

// Each case builds its own manager, so no value or tempo-sync state carries over between rows.
TEST_P(NormalisedToPlain, MapsByType)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max, c.synced);
    EXPECT_TRUE(sameFloat(manager.normalisedToPlain(id, c.input), c.expected));
}

// Worked rows: linear falling 0..-60 at 0.33333334 gives -20, and linear does not limit (1.5 gives
// 150). On/off stays 0 at exactly 0.5 and turns 1 only above it. Logarithmic is limited (3.0 still
// gives 20000). Integer rounds to nearest: 0.25 gives 2.5 and so 3, while 0.24 gives 2. Sync rate
// synced runs backwards, 0 to 15 and 1 to 0. Codes 10 and 11 return the normalised input
// unchanged. Codes 13 and -1 fall back to the linear mapping.
INSTANTIATE_TEST_SUITE_P(
    Types, NormalisedToPlain,
    ::testing::Values(MappingCase { "linear", 0, 0.0f, 100.0f, false, 0.25f, 25.0f },
                      MappingCase { "linear falling", 0, 0.0f, -60.0f, false, 0.33333334f, -20.0f },
                      MappingCase { "linear falling end", 0, 0.0f, -60.0f, false, 1.0f, -60.0f },
                      MappingCase { "linear not clamped", 0, 0.0f, 100.0f, false, 1.5f, 150.0f },
                      MappingCase { "linear NaN", 0, 0.0f, 100.0f, false, notANumber, notANumber },
                      MappingCase { "on/off at half", 1, 0.0f, 1.0f, false, 0.5f, 0.0f },
                      MappingCase { "on/off above half", 1, 0.0f, 1.0f, false, 0.50000006f, 1.0f },
                      MappingCase { "percent", 2, 0.0f, 100.0f, false, 0.5f, 50.0f },
                      MappingCase { "auto precision", 3, 1.0f, 3.0f, false, 0.5f, 2.0f },
                      MappingCase { "logarithmic start", 4, 20.0f, 20000.0f, false, 0.0f, 20.0f },
                      MappingCase { "logarithmic end", 4, 20.0f, 20000.0f, false, 1.0f, 20000.0f },
                      MappingCase { "logarithmic beyond end", 4, 20.0f, 20000.0f, false, 3.0f, 20000.0f },
                      MappingCase { "decibel gain is linear", 5, -60.0f, 0.0f, false, 0.5f, -30.0f },
                      MappingCase { "integer rounds up", 6, 0.0f, 10.0f, false, 0.25f, 3.0f },
                      MappingCase { "integer rounds down", 6, 0.0f, 10.0f, false, 0.24f, 2.0f },
                      MappingCase { "note division start", 7, 0.0f, 14.0f, false, 0.0f, 0.0f },
                      MappingCase { "note division middle", 7, 0.0f, 14.0f, false, 0.5f, 7.0f },
                      MappingCase { "note division end is 14", 7, 0.0f, 14.0f, false, 1.0f, 14.0f },
                      MappingCase { "sync time synced middle", 8, 10.0f, 1000.0f, true, 0.5f, 7.0f },
                      MappingCase { "sync time synced end", 8, 10.0f, 1000.0f, true, 1.0f, 15.0f },
                      MappingCase { "sync time free", 8, 10.0f, 1000.0f, false, 0.5f, 505.0f },
                      MappingCase { "sync rate synced start", 9, 0.1f, 10.0f, true, 0.0f, 15.0f },
                      MappingCase { "sync rate synced end", 9, 0.1f, 10.0f, true, 1.0f, 0.0f },
                      MappingCase { "sync rate free start", 9, 0.1f, 10.0f, false, 0.0f, 0.1f },
                      MappingCase { "sync rate free end", 9, 0.1f, 10.0f, false, 1.0f, 10.0f },
                      MappingCase { "sync time normalised", 10, 10.0f, 1000.0f, true, 0.3f, 0.3f },
                      MappingCase { "sync rate normalised", 11, 0.1f, 10.0f, false, 0.3f, 0.3f },
                      MappingCase { "midi note", 12, 0.0f, 127.0f, false, 0.5f, 64.0f },
                      MappingCase { "unknown type is linear", 13, 0.0f, 100.0f, false, 0.25f, 25.0f },
                      MappingCase { "negative type is linear", -1, 0.0f, 100.0f, false, 0.25f, 25.0f }),
    LabelParamName());

//==============================================================================
class PlainToNormalised : public ::testing::TestWithParam<MappingCase>
{
};

// Unlike the reverse mapping, results here are kept within 0..1, with NaN input passing through.
TEST_P(PlainToNormalised, MapsByTypeAndLimitsToUnitRange)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max, c.synced);
    EXPECT_TRUE(sameFloat(manager.plainToNormalised(id, c.input), c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Types, PlainToNormalised,
    ::testing::Values(MappingCase { "linear", 0, 0.0f, 100.0f, false, 25.0f, 0.25f },
                      MappingCase { "linear falling", 0, 0.0f, -60.0f, false, -20.0f, 0.33333334f },
                      MappingCase { "linear above range", 0, 0.0f, 100.0f, false, 150.0f, 1.0f },
                      MappingCase { "linear below range", 0, 0.0f, 100.0f, false, -5.0f, 0.0f },
                      MappingCase { "falling beyond its end", 0, 0.0f, -60.0f, false, -70.0f, 1.0f },
                      MappingCase { "falling above its start", 0, 0.0f, -60.0f, false, 10.0f, 0.0f },
                      MappingCase { "linear NaN passes", 0, 0.0f, 100.0f, false, notANumber, notANumber },
                      MappingCase { "empty range at minimum", 0, 5.0f, 5.0f, false, 5.0f, notANumber },
                      MappingCase { "empty range above", 0, 5.0f, 5.0f, false, 6.0f, 1.0f },
                      MappingCase { "empty range below", 0, 5.0f, 5.0f, false, 4.0f, 0.0f },
                      MappingCase { "on/off one", 1, 0.0f, 1.0f, false, 1.0f, 1.0f },
                      MappingCase { "on/off keeps fraction", 1, 0.0f, 1.0f, false, 0.3f, 0.3f },
                      MappingCase { "on/off limited", 1, 0.0f, 1.0f, false, 2.0f, 1.0f },
                      MappingCase { "logarithmic start", 4, 20.0f, 20000.0f, false, 20.0f, 0.0f },
                      MappingCase { "logarithmic end", 4, 20.0f, 20000.0f, false, 20000.0f, 1.0f },
                      MappingCase { "logarithmic limited", 4, 20.0f, 20000.0f, false, 2.0f, 0.0f },
                      MappingCase { "integer", 6, 0.0f, 10.0f, false, 3.0f, 0.3f },
                      MappingCase { "sync time synced", 8, 10.0f, 1000.0f, true, 7.5f, 0.5f },
                      MappingCase { "sync time free", 8, 10.0f, 1000.0f, false, 505.0f, 0.5f },
                      MappingCase { "sync rate synced slowest", 9, 0.1f, 10.0f, true, 15.0f, 0.0f },
                      MappingCase { "sync rate synced fastest", 9, 0.1f, 10.0f, true, 0.0f, 1.0f },
                      MappingCase { "sync rate free start", 9, 0.1f, 10.0f, false, 0.1f, 0.0f },
                      MappingCase { "sync time normalised", 10, 10.0f, 1000.0f, false, 0.3f, 0.3f },
                      MappingCase { "sync rate normalised", 11, 0.1f, 10.0f, true, 1.7f, 1.0f },
                      MappingCase { "midi note", 12, 0.0f, 100.0f, false, 60.0f, 0.6f }),
    LabelParamName());

// For 20..20000 the ratio max/min is 1000, so the logarithmic inverse is log(p/20)/log(1000). For
// example, 2000 gives log 100 / log 1000 = 2/3, and 632.4555 ≈ 20·√1000 gives 0.5; both types must
// agree.
TEST(PlainToNormalised, LogarithmicTypesUseTheLogarithmicInverse)
{
    for (int type : { code(ParamType::Logarithmic), code(ParamType::SyncRate) })
    {
        vm_paramManager manager;
        define(manager, type, 20.0f, 20000.0f);
        // A tolerance is used because float logarithms rarely land exactly on 2/3.
        EXPECT_NEAR(manager.plainToNormalised(id, 2000.0f), 2.0f / 3.0f, 1.0e-7f) << type;
        EXPECT_NEAR(manager.plainToNormalised(id, 632.4555f), 0.5f, 1.0e-6f) << type;
    }
}

// Each note-division index must survive plain to normalised to plain unchanged.
TEST(PlainToNormalised, NoteDivisionIndexReadsBackThroughBothMappings)
{
    vm_paramManager manager;
    define(manager, code(ParamType::NoteDivision), 0.0f, 14.0f);

    // The fifteen indices 0..14 are all tried, including both ends.
    for (int k = 0; k <= 14; ++k)
    {
        const float n = manager.plainToNormalised(id, static_cast<float>(k));
        EXPECT_EQ(manager.normalisedToPlain(id, n), static_cast<float>(k)) << k;
        // Truncating n·15 must give back k, so each index's normalised position lies inside its
        // own fifteenth of 0..1.
        EXPECT_EQ(static_cast<int>(n * 15.0f), k) << k;
    }

    // Beyond the divisions the ends are kept.
    EXPECT_EQ(manager.plainToNormalised(id, 20.0f), manager.plainToNormalised(id, 14.0f));
    // Indices below 0 or above 14 are limited to the first or last division.
    EXPECT_EQ(manager.plainToNormalised(id, -3.0f), manager.plainToNormalised(id, 0.0f));
}

//==============================================================================
class PlainToScaled : public ::testing::TestWithParam<MappingCase>
{
};

// Scaled values are what the parameter finally yields, such as a gain factor or a note length.
TEST_P(PlainToScaled, MapsByType)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max, c.synced);
    EXPECT_TRUE(sameFloat(manager.plainToScaled(id, c.input), c.expected));
}

// Plain values are first limited to the range: in 0..-60, 10 gives 0 and -70 gives -60, while NaN
// passes. Percent then multiplies by 0.01, so 150 becomes 100 and then 1. Note division reads a
// table: index 5 gives 0.5 and 14 gives 4. Indices past the end give 4, while negative or NaN
// indices give the first entry, 0.125. Unsynced sync types are not limited (5000 stays 5000).
// Synced sync rate gives 8 at index 0 and 0.25 at index 15. Code 10 when free denormalises 0.5 to
// 505.
INSTANTIATE_TEST_SUITE_P(
    Types, PlainToScaled,
    ::testing::Values(MappingCase { "falling inside", 0, 0.0f, -60.0f, false, -20.0f, -20.0f },
                      MappingCase { "falling above", 0, 0.0f, -60.0f, false, 10.0f, 0.0f },
                      MappingCase { "falling below", 0, 0.0f, -60.0f, false, -70.0f, -60.0f },
                      MappingCase { "clamp passes NaN", 0, 0.0f, 100.0f, false, notANumber, notANumber },
                      MappingCase { "on/off clamped", 1, 0.0f, 1.0f, false, 3.0f, 1.0f },
                      MappingCase { "percent clamped", 2, 0.0f, 100.0f, false, 150.0f, 1.0f },
                      MappingCase { "percent", 2, 0.0f, 100.0f, false, 50.0f, 50.0f * 0.01f },
                      MappingCase { "logarithmic clamped", 4, 20.0f, 20000.0f, false, 30000.0f, 20000.0f },
                      MappingCase { "decibel gain silent start", 5, -60.0f, 0.0f, false, -60.0f, 0.0f },
                      MappingCase { "integer clamped", 6, 0.0f, 10.0f, false, -1.0f, 0.0f },
                      MappingCase { "note division eighth", 7, 0.0f, 14.0f, false, 5.0f, 0.5f },
                      MappingCase { "note division whole", 7, 0.0f, 14.0f, false, 14.0f, 4.0f },
                      MappingCase { "note division index 15", 7, 0.0f, 14.0f, false, 15.0f, 4.0f },
                      MappingCase { "note division past table", 7, 0.0f, 14.0f, false, 1000.0f, 4.0f },
                      MappingCase { "note division below table", 7, 0.0f, 14.0f, false, -3.0f, 0.125f },
                      MappingCase { "note division NaN", 7, 0.0f, 14.0f, false, notANumber, 0.125f },
                      MappingCase { "sync time synced last", 8, 10.0f, 1000.0f, true, 15.0f, 4.0f },
                      MappingCase { "sync time free unclamped", 8, 10.0f, 1000.0f, false, 5000.0f, 5000.0f },
                      MappingCase { "sync rate synced slowest", 9, 0.1f, 10.0f, true, 15.0f, 0.25f },
                      MappingCase { "sync rate synced fastest", 9, 0.1f, 10.0f, true, 0.0f, 8.0f },
                      MappingCase { "sync rate synced past table", 9, 0.1f, 10.0f, true, 40.0f, 0.25f },
                      MappingCase { "sync rate free unclamped", 9, 0.1f, 10.0f, false, 50.0f, 50.0f },
                      MappingCase { "sync time norm synced", 10, 10.0f, 1000.0f, true, 0.5f, 0.75f },
                      MappingCase { "sync time norm past table", 10, 10.0f, 1000.0f, true, 9.0f, 4.0f },
                      MappingCase { "sync time norm free", 10, 10.0f, 1000.0f, false, 0.5f, 505.0f },
                      MappingCase { "sync rate norm synced 1", 11, 0.1f, 10.0f, true, 1.0f, 8.0f },
                      MappingCase { "sync rate norm synced 0", 11, 0.1f, 10.0f, true, 0.0f, 0.25f },
                      MappingCase { "sync rate norm below table", 11, 0.1f, 10.0f, true, 5.0f, 8.0f },
                      MappingCase { "sync rate norm free end", 11, 0.1f, 10.0f, false, 1.0f, 10.0f },
                      MappingCase { "midi note clamped", 12, 0.0f, 127.0f, false, 200.0f, 127.0f }),
    LabelParamName());

// Gain factors follow 10^(dB/20): 0 dB gives 1, and -30 dB gives about 0.0316228.
TEST(PlainToScaled, DecibelGainLooksUpGainFactors)
{
    vm_paramManager manager;
    define(manager, code(ParamType::DecibelGain), -60.0f, 0.0f);
    EXPECT_NEAR(manager.plainToScaled(id, 0.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR(manager.plainToScaled(id, -30.0f), 0.0316228f, 1.0e-5f);
    // Far outside the range the table's ends are read, never past them.
    EXPECT_NEAR(manager.plainToScaled(id, 600.0f), 1.0f, 1.0e-6f);
    // Exactly 0 because the decibel table's first entry is 0, as the curve-table test checks.
    EXPECT_EQ(manager.plainToScaled(id, -600.0f), 0.0f);
}

//==============================================================================
TEST(ParameterTable, AddParameterStoresEverythingAndSetsTheDefault)
{
    vm_paramManager manager;
    // A maximum below the minimum is allowed; the default -20 then sits a third of the way, at
    // normalised 0.33333334.
    manager.addParameter(3, "Long Name", "Short", "dB", 0.0f, -60.0f, -20.0f, code(ParamType::Linear));

    EXPECT_EQ(manager.getName(3), "Long Name");
    // Short names and units are read straight from public maps, which have no getters here.
    EXPECT_EQ(manager.shortNames[3], "Short");
    EXPECT_EQ(manager.units[3], "dB");
    EXPECT_EQ(manager.getMinValue(3), 0.0f);
    EXPECT_EQ(manager.getMaxValue(3), -60.0f);
    EXPECT_EQ(manager.getDefaultValue(3), -20.0f);
    EXPECT_EQ(manager.getType(3), 0);
    EXPECT_TRUE(manager.isRandomisable(3));
    EXPECT_EQ(manager.getPlainValue(3), -20.0f);
    EXPECT_EQ(manager.getNormalisedValue(3), 0.33333334f);
    // Right after adding, getNormalisedValue and readNormalisedValue return the same stored value.
    EXPECT_EQ(manager.readNormalisedValue(3), 0.33333334f);
    EXPECT_FALSE(manager.queryParameterFlag(3));
    // A linear parameter gets neither a curve table nor a tempo-sync entry; only curve and sync
    // types do.
    EXPECT_EQ(manager.curveTables.count(3), 0u);
    EXPECT_EQ(manager.tempoSync.count(3), 0u);
}

TEST(ParameterTable, NullTextsAreStoredEmpty)
{
    vm_paramManager manager;
    // Null text pointers are accepted and stored as empty strings.
    manager.addParameter(0, nullptr, nullptr, nullptr, 0.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(manager.getName(0), "");
    EXPECT_EQ(manager.shortNames[0], "");
    EXPECT_EQ(manager.units[0], "");
}

TEST(ParameterTable, CurveTypesGetFilledTablesAndSyncTypesStartUnsynced)
{
    vm_paramManager manager;
    manager.addParameter(0, "a", "a", "", 20.0f, 20000.0f, 1000.0f, code(ParamType::Logarithmic));
    manager.addParameter(1, "b", "b", "", -60.0f, 0.0f, -6.0f, code(ParamType::DecibelGain));
    manager.addParameter(2, "c", "c", "", 0.1f, 10.0f, 1.0f, code(ParamType::SyncRate));
    manager.addParameter(3, "d", "d", "", 0.1f, 10.0f, 1.0f, code(ParamType::SyncRateNormalised));
    manager.addParameter(4, "e", "e", "", 10.0f, 1000.0f, 100.0f, code(ParamType::SyncTime));
    manager.addParameter(5, "f", "f", "", 10.0f, 1000.0f, 100.0f, code(ParamType::SyncTimeNormalised));

    for (int i : { 0, 2, 3 })
    {
        // values holds one more entry than size reports: 1025 against 1024.
        ASSERT_EQ(manager.curveTables[i].values.size(), 1025u) << i;
        EXPECT_EQ(manager.curveTables[i].size, 1024) << i;
        // Sync rate types get the same kind of table as logarithmic, starting at the range minimum
        // (0.1 instead of 20); the inverse test above relies on this.
        EXPECT_EQ(manager.curveTables[i].values[0], i == 0 ? 20.0f : 0.1f) << i;
    }

    // The decibel table starts at exactly 0 (silence), and entry 1023, the last inside size, is
    // about 1 (0 dB).
    EXPECT_EQ(manager.curveTables[1].values[0], 0.0f);
    EXPECT_NEAR(manager.curveTables[1].values[1023], 1.0f, 1.0e-6f);

    // All four sync type codes get a tempo-sync entry, starting at flag 0.
    for (int i = 2; i <= 5; ++i)
    {
        EXPECT_EQ(manager.tempoSync.count(i), 1u) << i;
        EXPECT_EQ(manager.getTempoSyncFlag(i), 0) << i;
        EXPECT_FALSE(manager.isTempoSynced(i)) << i;
    }

    EXPECT_EQ(manager.getPlainValue(0), 1000.0f);
    // The default is stored as a plain value and the normalised value is derived from it: 1000 in
    // 20..20000 gives log 50 / log 1000 ≈ 0.5663233.
    EXPECT_NEAR(manager.getNormalisedValue(0), 0.5663233f, 1.0e-6f);
}

TEST(ParameterTable, AddingAgainRedefinesAndMakesAFreshCurve)
{
    vm_paramManager manager;
    manager.addParameter(0, "a", "a", "", 20.0f, 20000.0f, 20.0f, code(ParamType::Logarithmic));
    manager.setRandomisable(0, false);
    manager.setTempoSyncFlag(0, 3);

    // Re-adding an id overwrites name, range and curve and resets randomisable to true, but leaves
    // the tempo-sync flag and the parameter count as they were.
    manager.addParameter(0, "b", "bb", "Hz", 100.0f, 1000.0f, 100.0f, code(ParamType::Logarithmic));

    EXPECT_EQ(manager.getName(0), "b");
    EXPECT_TRUE(manager.isRandomisable(0));
    EXPECT_EQ(manager.getTempoSyncFlag(0), 3); // other maps keep their entries
    EXPECT_EQ(manager.curveTables[0].values[0], 100.0f);
    EXPECT_EQ(manager.normalisedToPlain(0, 1.0f), 1000.0f);
    EXPECT_EQ(manager.getNumParameters(), 1);
}

TEST(ParameterTable, UnknownIdsReadAsZeroEntries)
{
    vm_paramManager manager;
    for (int i = 0; i < 6; ++i)
        manager.addParameter(i, "p", "p", "", 0.0f, 1.0f, 0.5f, 0);
    ASSERT_EQ(manager.getNumParameters(), 6);

    // Reading an unknown id inserts a zero entry into the normalised map, so the count goes from 6
    // to 7.
    EXPECT_EQ(manager.getNormalisedValue(42), 0.0f);
    EXPECT_EQ(manager.getNumParameters(), 7);

    EXPECT_EQ(manager.getPlainValue(43), 0.0f);
    // getPlainValue on a new id inserts only into the plain map, which the count does not read.
    EXPECT_EQ(manager.getNumParameters(), 7); // only the normalised map is counted

    EXPECT_EQ(manager.getType(43), 0);
    EXPECT_EQ(manager.getName(43), "");
    EXPECT_FALSE(manager.isRandomisable(43));
    EXPECT_FALSE(manager.isTempoSynced(43));
    EXPECT_EQ(manager.getMinValue(43), 0.0f);
    EXPECT_EQ(manager.getScaledValue(44), 0.0f);
    // An unknown id has min = max = 0, the zero-width case, so plain 0 maps to NaN.
    EXPECT_TRUE(std::isnan(manager.plainToNormalised(45, 0.0f)));
}

TEST(ParameterTable, SettersStoreTheirValueUnchangedAndDeriveTheOther)
{
    vm_paramManager manager;
    define(manager, code(ParamType::Linear), 0.0f, 100.0f);

    // setNormalisedValue stores 1.5 unchanged, and the derived plain value 150 is not limited
    // either.
    manager.setNormalisedValue(id, 1.5f);
    EXPECT_EQ(manager.getNormalisedValue(id), 1.5f);
    EXPECT_EQ(manager.getPlainValue(id), 150.0f);

    // setPlainValue stores 150 as given, but the derived normalised value is limited to 1.
    manager.setPlainValue(id, 150.0f);
    EXPECT_EQ(manager.getPlainValue(id), 150.0f);
    EXPECT_EQ(manager.getNormalisedValue(id), 1.0f);

    manager.setPlainValue(id, -10.0f);
    EXPECT_EQ(manager.getNormalisedValue(id), 0.0f);
}

TEST(ParameterTable, SwitchingTempoSyncKeepsTheNormalisedValue)
{
    vm_paramManager manager;
    define(manager, code(ParamType::SyncTime), 10.0f, 1000.0f);
    manager.setNormalisedValue(id, 0.5f);
    // Unsynced, 0.5 over 10..1000 gives 10 + 0.5·990 = 505.
    ASSERT_EQ(manager.getPlainValue(id), 505.0f);

    // Switching sync recomputes plain from the kept normalised value, so 0.5 now gives step 7, the
    // same as the "sync time synced middle" row.
    manager.setTempoSync(id, true);
    EXPECT_TRUE(manager.isTempoSynced(id));
    EXPECT_EQ(manager.getTempoSyncFlag(id), 1);
    EXPECT_EQ(manager.getPlainValue(id), 7.0f);
    EXPECT_EQ(manager.getNormalisedValue(id), 0.5f);

    manager.setTempoSync(id, false);
    EXPECT_EQ(manager.getPlainValue(id), 505.0f);
    EXPECT_EQ(manager.getNormalisedValue(id), 0.5f);
}

TEST(ParameterTable, TempoSyncOnlyCountsForSyncTypes)
{
    vm_paramManager manager;
    define(manager, code(ParamType::Linear), 0.0f, 100.0f);
    manager.setNormalisedValue(id, 0.5f);

    // For a non-sync type setTempoSync creates no entry and changes nothing.
    manager.setTempoSync(id, true);
    EXPECT_EQ(manager.tempoSync.count(id), 0u);
    EXPECT_EQ(manager.getPlainValue(id), 50.0f);

    // setTempoSyncFlag does store a raw flag (5) for any type, but isTempoSynced still reports
    // false for this linear type.
    manager.setTempoSyncFlag(id, 5);
    EXPECT_EQ(manager.getTempoSyncFlag(id), 5);
    EXPECT_FALSE(manager.isTempoSynced(id));
}

TEST(ParameterTable, ScaledValueAtOffsetLimitsThePositionAndStoresNothing)
{
    vm_paramManager manager;
    define(manager, code(ParamType::Linear), 0.0f, 100.0f);
    manager.setNormalisedValue(id, 0.8f);

    // The offset is added to the stored normalised value, and the sum is limited to 0..1: 0.8 +
    // 0.5 gives 1, so 100; 0.8 - 2 gives 0.
    EXPECT_EQ(manager.getScaledValueAtOffset(id, 0.5f), 100.0f);
    EXPECT_EQ(manager.getScaledValueAtOffset(id, -2.0f), 0.0f);
    // Inside the range the result goes through normalisedToPlain and then plainToScaled.
    EXPECT_EQ(manager.getScaledValueAtOffset(id, 0.1f),
              manager.plainToScaled(id, manager.normalisedToPlain(id, 0.8f + 0.1f)));
    // A NaN offset is not limited away, so NaN comes out.
    EXPECT_TRUE(std::isnan(manager.getScaledValueAtOffset(id, std::nanf(""))));
    // Reading at an offset leaves both stored values untouched.
    EXPECT_EQ(manager.getNormalisedValue(id), 0.8f);
    EXPECT_EQ(manager.getPlainValue(id), 80.0f);
}

TEST(ParameterTable, ScaledValueOfDecibelGainReadsTheTableAtTheNormalisedValue)
{
    vm_paramManager manager;
    define(manager, code(ParamType::DecibelGain), -60.0f, 0.0f);

    manager.setNormalisedValue(id, 0.0f);
    EXPECT_EQ(manager.getScaledValue(id), 0.0f);

    manager.setNormalisedValue(id, 0.5f);
    // For decibel gain the scaled value is looked up in the table at the stored normalised value,
    // not derived from the plain value.
    EXPECT_EQ(manager.getScaledValue(id), manager.curveTables[id].lookup(0.5f));

    // A stored value outside 0..1 reads the table's end, not past it.
    manager.setNormalisedValue(id, 7.0f);
    // A stored normalised value of 7 reads entry 1023, the last one inside size.
    EXPECT_EQ(manager.getScaledValue(id), manager.curveTables[id].values[1023]);
}

TEST(ParameterTable, ScaledValueOfOtherTypesComesFromThePlainValue)
{
    vm_paramManager manager;
    define(manager, code(ParamType::Percent), 0.0f, 100.0f);
    manager.setPlainValue(id, 150.0f);
    // The plain value 150 is limited to 100 and then scaled by 0.01, giving 1.
    EXPECT_EQ(manager.getScaledValue(id), 1.0f);
}

//==============================================================================
namespace
{
// A manager whose mapping doubles plain values and halves them back, to see where the
// virtual mapping is used.
struct DoublingManager : vm_paramManager
{
    // Overriding both mappings shows which other methods go through the virtual calls, since every
    // derived value becomes a simple doubling or halving.
    float normalisedToPlain(int, float n) override { return n * 2.0f; }
    float plainToNormalised(int, float p) override { return p * 0.5f; }
};
} // namespace

TEST(ParameterTable, DerivedMappingAppliesWhereverAValueIsDerived)
{
    DoublingManager manager;
    manager.addParameter(0, "t", "t", "", 10.0f, 1000.0f, 3.0f, code(ParamType::SyncTime));
    // The default 3 is set as a plain value, so the normalised value is 3·0.5 = 1.5. It is not
    // limited, because limiting lives in the base mapping.
    EXPECT_EQ(manager.getNormalisedValue(0), 1.5f); // addParameter through setPlainValue

    manager.setNormalisedValue(0, 0.25f);
    EXPECT_EQ(manager.getPlainValue(0), 0.5f);

    manager.setPlainValue(0, 4.0f);
    EXPECT_EQ(manager.getNormalisedValue(0), 2.0f);

    manager.setNormalisedValue(0, 0.125f);
    // Writing the plain map directly to 99 checks that setTempoSync recomputes plain from
    // normalised: 0.125·2 = 0.25.
    manager.plainValues[0] = 99.0f;
    manager.setTempoSync(0, true);
    EXPECT_EQ(manager.getPlainValue(0), 0.25f);

    manager.setTempoSync(0, false);
    // (0.125 + 0.25)·2 = 0.75, and unsynced sync time passes plain values unchanged into the
    // scaled form.
    EXPECT_EQ(manager.getScaledValueAtOffset(0, 0.25f), 0.75f);

    const int snapshot = manager.createMemento(manager.normalisedValues);
    manager.setNormalisedValue(0, 0.4f);
    manager.recallMemento(snapshot);
    // Recall restores normalised 0.125 and recomputes plain through the override.
    EXPECT_EQ(manager.getPlainValue(0), 0.25f);
}

//==============================================================================
TEST(ParameterTable, CopiesOwnTheirCurveArrays)
{
    auto original = std::make_unique<vm_paramManager>();
    original->addParameter(0, "f", "f", "Hz", 20.0f, 20000.0f, 20.0f, code(ParamType::Logarithmic));

    // Both the copy constructor and copy assignment must give each manager its own curve storage.
    vm_paramManager copy(*original);
    vm_paramManager assigned;
    assigned.addParameter(0, "g", "g", "", -60.0f, 0.0f, 0.0f, code(ParamType::DecibelGain));
    // Assignment replaces a decibel table that already exists with the original's logarithmic one.
    assigned = *original;

    EXPECT_NE(copy.curveTables[0].values.data(), original->curveTables[0].values.data());
    EXPECT_NE(assigned.curveTables[0].values.data(), original->curveTables[0].values.data());

    // Changing, then destroying the original leaves both copies intact.
    original->curveTables[0].fill(static_cast<int>(CurveKind::QuarterSine), 0.0f, 0.0f);
    original.reset();

    for (vm_paramManager* manager : { &copy, &assigned })
    {
        EXPECT_EQ(manager->normalisedToPlain(0, 0.0f), 20.0f);
        EXPECT_EQ(manager->normalisedToPlain(0, 1.0f), 20000.0f);
        EXPECT_EQ(manager->getName(0), "f");
    }

    const vm_paramManager& same = assigned;
    // Assigning a manager to itself must keep its curve values readable.
    assigned = same; // self-assignment keeps the arrays
    EXPECT_EQ(assigned.normalisedToPlain(0, 1.0f), 20000.0f);
}

//==============================================================================
struct StepCase
{
    const char* label;
    int type;
    // start is the plain value set first; afterIncrement and afterDecrement are the expected plain
    // values after one step each way.
    float min, max, start, afterIncrement, afterDecrement;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.label;
}

class Stepping : public ::testing::TestWithParam<StepCase>
{
};

// Separate managers let both steps start from the same value.
TEST_P(Stepping, StepsByOneWithTheTypesWrapOrLimit)
{
    const auto& c = GetParam();

    vm_paramManager up;
    define(up, c.type, c.min, c.max);
    up.setPlainValue(id, c.start);
    up.incrementValue(id);
    EXPECT_EQ(up.getPlainValue(id), c.afterIncrement);
    // After a step, the stored normalised value must match the one derived from the new plain
    // value.
    EXPECT_EQ(up.getNormalisedValue(id), up.plainToNormalised(id, c.afterIncrement));

    vm_paramManager down;
    define(down, c.type, c.min, c.max);
    down.setPlainValue(id, c.start);
    down.decrementValue(id);
    EXPECT_EQ(down.getPlainValue(id), c.afterDecrement);
    EXPECT_EQ(down.getNormalisedValue(id), down.plainToNormalised(id, c.afterDecrement));
}

INSTANTIATE_TEST_SUITE_P(Types, Stepping,
                         ::testing::Values(StepCase { "linear inside", 0, 0.0f, 10.0f, 9.5f, 10.0f, 8.5f },
                                           StepCase { "linear at top", 0, 0.0f, 10.0f, 10.0f, 10.0f, 9.0f },
                                           StepCase { "linear near bottom", 0, 0.0f, 10.0f, 0.4f, 1.4f, 0.0f },
                                           StepCase { "attack steps in ms", 0, 0.01f, 100.0f, 0.01f, 1.01f, 0.01f },
                                           StepCase { "falling inside", 0, 0.0f, -60.0f, -20.0f, -19.0f, -21.0f },
                                           StepCase { "falling at its start", 0, 0.0f, -60.0f, 0.0f, 0.0f, -1.0f },
                                           StepCase { "falling at its end", 0, 0.0f, -60.0f, -60.0f, -59.0f, -60.0f },
                                           StepCase { "on/off from 0", 1, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
                                           StepCase { "on/off from 1", 1, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
                                           StepCase { "on/off from fraction", 1, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f },
                                           StepCase { "percent limited", 2, 0.0f, 100.0f, 99.5f, 100.0f, 98.5f },
                                           StepCase { "integer wraps up", 6, 0.0f, 3.0f, 3.0f, 0.0f, 2.0f },
                                           StepCase { "integer wraps down", 6, 0.0f, 3.0f, 0.0f, 1.0f, 3.0f },
                                           StepCase { "note division wraps up", 7, 0.0f, 14.0f, 14.0f, 0.0f, 13.0f },
                                           StepCase { "note division wraps down", 7, 0.0f, 14.0f, 0.0f, 1.0f, 14.0f },
                                           StepCase { "midi note wraps up", 12, 0.0f, 127.0f, 127.0f, 0.0f, 126.0f },
                                           StepCase { "midi note stops at 0", 12, 0.0f, 127.0f, 0.0f, 1.0f, 0.0f },
                                           StepCase { "unknown type limited", 20, 0.0f, 10.0f, 10.0f, 10.0f, 9.0f }),
                         LabelParamName());

//==============================================================================
TEST(Randomise, LeavesParametersThatAreNotRandomisable)
{
    vm_paramManager manager;
    define(manager, code(ParamType::Linear), 0.0f, 100.0f);
    manager.setNormalisedValue(id, 0.25f);
    manager.setRandomisable(id, false);
    EXPECT_FALSE(manager.isRandomisable(id));

    // Seeding std::rand makes the 50 calls repeatable, although none should change anything here.
    std::srand(1);
    for (int i = 0; i < 50; ++i)
        manager.randomise(id);

    EXPECT_EQ(manager.getNormalisedValue(id), 0.25f);
    EXPECT_EQ(manager.getPlainValue(id), 25.0f);
}

struct RandomCase
{
    const char* label;
    int type;
    float min, max;
    // When true, every drawn normalised value must be exactly 0 or 1.
    bool twoState;
};

std::ostream& operator<<(std::ostream& out, const RandomCase& c)
{
    return out << c.label;
}

class Randomising : public ::testing::TestWithParam<RandomCase>
{
};

TEST_P(Randomising, DrawsFromRandInTheTypesSteps)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max);
    // A fixed seed makes the 400 draws the same on every run.
    std::srand(12345);

    bool sawLow = false, sawHigh = false;

    for (int i = 0; i < 400; ++i)
    {
        manager.randomise(id);
        const float n = manager.getNormalisedValue(id);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        // Each draw sets the normalised value, and plain is derived from it.
        EXPECT_EQ(manager.getPlainValue(id), manager.normalisedToPlain(id, n));

        if (c.twoState)
        {
            ASSERT_TRUE(n == 0.0f || n == 1.0f) << n;
        }
        else
        {
            // 32768 levels: n * 32767 is a whole number.
            const float level = n * 32767.0f;
            ASSERT_EQ(level, std::floor(level)) << n;
        }

        // Over 400 draws, both halves of 0..1 must appear at least once.
        sawLow = sawLow || n < 0.5f;
        sawHigh = sawHigh || n >= 0.5f;
    }

    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

// Integer and MIDI-note types over 0..1 must land only on 0 or 1, like on/off. Wider ranges and
// linear types, rising or falling, are checked only against the grid and for coverage of both
// halves.
INSTANTIATE_TEST_SUITE_P(Types, Randomising,
                         ::testing::Values(RandomCase { "on/off", 1, 0.0f, 1.0f, true },
                                           RandomCase { "integer 0..1", 6, 0.0f, 1.0f, true },
                                           RandomCase { "midi note 0..1", 12, 0.0f, 1.0f, true },
                                           RandomCase { "integer 0..2", 6, 0.0f, 2.0f, false },
                                           RandomCase { "midi note 0..127", 12, 0.0f, 127.0f, false },
                                           RandomCase { "linear", 0, 0.0f, 100.0f, false },
                                           RandomCase { "falling linear", 0, 0.0f, -60.0f, false }),
                         LabelParamName());

//==============================================================================
TEST(Snapshots, RecallRestoresNormalisedValuesAndRecomputesPlainValues)
{
    vm_paramManager manager;
    for (int i = 0; i < 3; ++i)
        manager.addParameter(i, "p", "p", "", 0.0f, 10.0f, 0.0f, code(ParamType::Linear));

    manager.setNormalisedValue(0, 0.1f);
    manager.setNormalisedValue(1, 0.2f);
    manager.setNormalisedValue(2, 0.3f);

    // createMemento returns consecutive indices, starting at 0.
    EXPECT_EQ(manager.createMemento(manager.normalisedValues), 0);
    EXPECT_EQ(manager.createMemento(manager.normalisedValues), 1);

    manager.setNormalisedValue(0, 0.9f);
    manager.setPlainValue(2, 1.0f);
    // Writing the plain map directly checks that recall recomputes plain values instead of keeping
    // stale ones.
    manager.plainValues[1] = 123.0f;
    manager.recallMemento(0);

    EXPECT_EQ(manager.getNormalisedValue(0), 0.1f);
    EXPECT_EQ(manager.getNormalisedValue(1), 0.2f);
    EXPECT_EQ(manager.getNormalisedValue(2), 0.3f);
    EXPECT_EQ(manager.getPlainValue(0), manager.normalisedToPlain(0, 0.1f));
    EXPECT_EQ(manager.getPlainValue(1), manager.normalisedToPlain(1, 0.2f));
    EXPECT_EQ(manager.getPlainValue(2), manager.normalisedToPlain(2, 0.3f));
}

TEST(Snapshots, UpdateRefreshesOneSnapshotOnly)
{
    vm_paramManager manager;
    manager.addParameter(0, "p", "p", "", 0.0f, 10.0f, 0.0f, code(ParamType::Linear));
    manager.setNormalisedValue(0, 0.1f);
    const int first = manager.createMemento(manager.normalisedValues);
    const int second = manager.createMemento(manager.normalisedValues);

    manager.setNormalisedValue(0, 0.7f);
    // Only the given snapshot takes the current values; the second keeps 0.1.
    manager.updateMemento(first);
    manager.recallMemento(first);
    EXPECT_EQ(manager.getNormalisedValue(0), 0.7f);

    manager.recallMemento(second);
    EXPECT_EQ(manager.getNormalisedValue(0), 0.1f);
}

TEST(Snapshots, TakesTheKeysOfTheGivenMapInAscendingOrder)
{
    vm_paramManager manager;
    manager.addParameter(1, "p", "p", "", 0.0f, 10.0f, 5.0f, 0);

    vm_paramManager::ValueMap keys;
    keys[9];
    // Only the keys are read; each entry pairs an id with that parameter's current normalised
    // value.
    keys[1] = 123.0f; // the map's values are not read
    const int index = manager.createMemento(keys);

    ASSERT_EQ(manager.mementos[static_cast<size_t>(index)].size(), 2u);
    // Id 1 has default 5 in 0..10, giving 0.5; unknown id 9 reads 0.
    EXPECT_EQ(manager.mementos[0][0], std::make_pair(1, 0.5f));
    EXPECT_EQ(manager.mementos[0][1], std::make_pair(9, 0.0f));
    // Reading id 9 for the snapshot inserted it, so the count grows to 2.
    EXPECT_EQ(manager.getNumParameters(), 2); // the unknown id gained an entry
}

TEST(Snapshots, EmptySnapshotAndUnknownIndicesChangeNothing)
{
    vm_paramManager manager;
    manager.addParameter(0, "p", "p", "", 0.0f, 10.0f, 5.0f, 0);

    // Even an empty snapshot takes an index.
    const int empty = manager.createMemento(vm_paramManager::ValueMap {});
    EXPECT_EQ(empty, 0);
    manager.setNormalisedValue(0, 0.9f);
    manager.recallMemento(empty);
    manager.updateMemento(empty);

    // Indices that are negative or past the end are ignored by update and recall alike.
    for (int index : { -1, 1, 1000 })
    {
        manager.updateMemento(index);
        manager.recallMemento(index);
    }

    EXPECT_EQ(manager.getNormalisedValue(0), 0.9f);
    // None of these calls added a snapshot.
    EXPECT_EQ(manager.mementos.size(), 1u);
}

TEST(Snapshots, NestedMementoHoldsListsOfPairs)
{
    vm_paramManager::paramMemento memento;
    // Each snapshot is a list of (id, value) pairs.
    memento.snapshots.push_back({ { 0, 0.5f }, { 1, 0.25f } });
    EXPECT_EQ(memento.snapshots[0][1].second, 0.25f);
}

//==============================================================================
// Values of existing ids are written on one thread while another reads them; a
// ThreadSanitizer build reports any race here.
TEST(ParameterTable, ValuesOfExistingIdsCanBeSharedBetweenThreads)
{
    vm_paramManager manager;
    for (int i = 0; i < 3; ++i)
        manager.addParameter(i, "p", "p", "", 0.0f, 100.0f, 0.0f, code(ParamType::Linear));
    // A logarithmic parameter puts a curve-table type among the reads of scaled value and value
    // text.
    manager.addParameter(3, "f", "f", "Hz", 20.0f, 20000.0f, 20.0f, code(ParamType::Logarithmic));

    // Non-sync types get no tempo-sync entry from addParameter: make them before sharing.
    for (int i = 0; i < 4; ++i)
        manager.setTempoSyncFlag(i, 0);

    // Atomic, so the reader sees the writer's last store without a data race on the flag itself.
    std::atomic<bool> stop { false };
    std::thread writer(
        [&]
        {
            for (int k = 0; k < 20000; ++k)
            {
                // Writes cycle over ids 0..3 with values 0..1 in steps of 0.01; every write goes
                // to an existing id.
                manager.setNormalisedValue(k % 4, static_cast<float>(k % 101) * 0.01f);
                manager.setTempoSyncFlag(k % 4, k & 1);
                manager.setRandomisable(k % 4, (k & 2) != 0);
            }
            stop = true;
        });

    float sum = 0.0f;
    // The reader passes 12 as the size, which fits within the 16-byte buffer.
    char text[16];

    while (!stop)
    {
        for (int i = 0; i < 4; ++i)
        {
            sum += manager.getNormalisedValue(i) + manager.getPlainValue(i) + manager.getScaledValue(i);
            sum += static_cast<float>(manager.getTempoSyncFlag(i) + (manager.isRandomisable(i) ? 1 : 0));
            manager.getValueText(i, text, 12);
        }
    }

    writer.join();
    // Every value read is non-negative, so this checks mainly that the reads completed.
    EXPECT_GE(sum, 0.0f);
    // The concurrent reads and writes added no entries.
    EXPECT_EQ(manager.getNumParameters(), 4);
}
