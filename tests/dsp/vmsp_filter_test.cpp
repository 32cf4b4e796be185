/*
 * Tests the filter base class through CountingFilter, whose updateCoefficients only counts calls.
 * Each setter can then be checked both for the value it stores and for whether it triggered a
 * recompute. One table of rows (equal, different, signed-zero and NaN values) is run against
 * setFrequency, setQ and setResonance. checkSetter zeroes the count after the first call, so only
 * the call under test is counted.
 */
#include "vmsp_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// The smallest concrete filter: counts its coefficient updates.
class CountingFilter : public vmsp_filter
{
public:
    CountingFilter() = default;
    explicit CountingFilter(float hz)
        : vmsp_filter(hz)
    {
    }
    // updates counts every recompute request; tests zero it after setup when they care only about
    // later calls.
    void updateCoefficients() override { ++updates; }
    int updates = 0;
};

// Overrides setQ, to show that setResonance still stores into q itself.
class OwnQFilter : public CountingFilter
{
public:
    // This override neither stores nor recomputes. So a changed getQ and an update count of 1
    // after setResonance must come from setResonance itself, with ownSetQCalls staying 0.
    void setQ(float) override { ++ownSetQCalls; }
    int ownSetQCalls = 0;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(Filter, StartsAtItsCutoffWithButterworthQ)
{
    CountingFilter defaulted;
    EXPECT_EQ(defaulted.getFrequency(), 1000.0f);
    // 0.70710677f is the float nearest 1/sqrt(2).
    EXPECT_EQ(defaulted.getQ(), 0.70710677f);
    CountingFilter given(9200.0f);
    EXPECT_EQ(given.getFrequency(), 9200.0f);
    EXPECT_EQ(given.sampleRate, 44100.0f);
    // Constructing with a cutoff stores it without calling updateCoefficients.
    EXPECT_EQ(given.updates, 0);
}

struct ChangeRow
{
    std::string name;
    float stored;
    float incoming;
    bool changes;
};

class FilterCompareAndUpdate : public ::testing::TestWithParam<ChangeRow>
{
};

using Setter = std::function<void(vmsp_filter&, float)>;
using Getter = std::function<float(vmsp_filter&)>;

namespace
{
// Rows expect a change exactly when the two values compare unequal. So -0 after 0 is no change,
// while any NaN, even after NaN, counts as a change and is stored.
void checkSetter(const ChangeRow& row, const Setter& set, const Getter& get)
{
    CountingFilter filter;
    set(filter, row.stored);
    filter.updates = 0;

    set(filter, row.incoming);

    EXPECT_EQ(filter.updates, row.changes ? 1 : 0);
    const float expected = row.changes ? row.incoming : row.stored;
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(get(filter)));
    else
        EXPECT_EQ(get(filter), expected);
}
} // namespace

TEST_P(FilterCompareAndUpdate, SetFrequency)
{
    checkSetter(
        GetParam(), [](vmsp_filter& f, float v) { f.setFrequency(v); },
        [](vmsp_filter& f) { return f.getFrequency(); });
}

TEST_P(FilterCompareAndUpdate, SetQ)
{
    checkSetter(
        GetParam(), [](vmsp_filter& f, float v) { f.setQ(v); }, [](vmsp_filter& f) { return f.getQ(); });
}

TEST_P(FilterCompareAndUpdate, SetResonance)
{
    checkSetter(
        GetParam(), [](vmsp_filter& f, float v) { f.setResonance(v); }, [](vmsp_filter& f) { return f.getQ(); });
}

INSTANTIATE_TEST_SUITE_P(Values, FilterCompareAndUpdate,
                         ::testing::Values(ChangeRow { "Same", 440.0f, 440.0f, false },
                                           ChangeRow { "Different", 440.0f, 441.0f, true },
                                           ChangeRow { "NegativeZeroEqualsZero", 0.0f, -0.0f, false },
                                           ChangeRow { "NaNIncoming", 440.0f, kNaN, true },
                                           ChangeRow { "NaNStoredAndIncoming", kNaN, kNaN, true },
                                           ChangeRow { "NumberAfterNaN", kNaN, 440.0f, true }),
                         [](const ::testing::TestParamInfo<ChangeRow>& info) { return info.param.name; });

// The starting Q compares equal, so the first setQ with it counts no update.
TEST(Filter, FirstSetQWithTheStartingQIsNoChange)
{
    CountingFilter filter;
    filter.setQ(0.70710677f);
    EXPECT_EQ(filter.updates, 0);
    filter.setQ(0.5f);
    EXPECT_EQ(filter.updates, 1);
}

TEST(Filter, SetResonanceStoresQEvenWhenSetQIsOverridden)
{
    OwnQFilter filter;
    filter.setResonance(3.0f);
    EXPECT_EQ(filter.getQ(), 3.0f);
    EXPECT_EQ(filter.updates, 1);
    EXPECT_EQ(filter.ownSetQCalls, 0);
}

// Repeating the same rate still counts, giving 3 updates for 3 calls. 48.000004 rather than 48
// reflects float rounding in samplesPerMillisecond.
TEST(Filter, SetSampleRateAlwaysUpdates)
{
    CountingFilter filter;
    filter.setSampleRate(44100.0f);
    filter.setSampleRate(44100.0f);
    filter.setSampleRate(48000.0f);
    EXPECT_EQ(filter.updates, 3);
    EXPECT_EQ(filter.sampleRate, 48000.0f);
    EXPECT_EQ(filter.inverseSampleRate, 2.0833333e-5f);
    EXPECT_EQ(filter.samplesPerMillisecond, 48.000004f);
}
