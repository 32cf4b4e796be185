/*
 * Tests the second-order section by writing its five public coefficients and comparing each
 * impulse response with hand-traced values. A default-constructed section outputs zero, and reset
 * clears its two state values.
 */
#include "vmsp_filter_second_order_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SecondOrderSection, IsSilentUntilItsCoefficientsAreWritten)
{
    vmsp_filter_second_order_section section;
    for (float x : { 1.0f, -0.5f, 0.25f, 0.0f })
        EXPECT_EQ(section.processSample(x), 0.0f);
}

// Five coefficients and the exact outputs expected for a unit impulse at sample 0.
struct SectionRow
{
    std::string name;
    float feedback1, feedback2, outCoeff0, outCoeff1, inputCoeff;
    std::vector<float> impulseResponse;
};

class SecondOrderSectionImpulse : public ::testing::TestWithParam<SectionRow>
{
};

TEST_P(SecondOrderSectionImpulse, FollowsTheSectionEquations)
{
    // w = feedback1 s1 + inputCoeff x + feedback2 s2; y = outCoeff1 s1 + outCoeff0 w + s2.
    const SectionRow& row = GetParam();
    vmsp_filter_second_order_section section;
    section.feedback1 = row.feedback1;
    section.feedback2 = row.feedback2;
    section.outCoeff0 = row.outCoeff0;
    section.outCoeff1 = row.outCoeff1;
    section.inputCoeff = row.inputCoeff;

    // Traced for FirstFeedbackAdded: w is 1, 0.5, 0.25, 0.125, 0.0625. s2 is w from two samples
    // back, so y2 = 0.25 + 1 = 1.25, y3 = 0.125 + 0.5 = 0.625, and y4 = 0.0625 + 0.25 = 0.3125.
    for (size_t n = 0; n < row.impulseResponse.size(); ++n)
        EXPECT_EQ(section.processSample(n == 0 ? 1.0f : 0.0f), row.impulseResponse[n]) << "sample " << n;
}

// Binary fractions throughout, so every value is exact.
INSTANTIATE_TEST_SUITE_P(
    Coefficients, SecondOrderSectionImpulse,
    ::testing::Values(
        // s2 always reaches the output with weight 1: a two-sample delay.
        SectionRow { "SecondStateAtUnitWeight", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f } },
        SectionRow { "InputAndDirectOutput", 0.0f, 0.0f, 0.5f, 0.0f, 2.0f, { 1.0f, 0.0f, 2.0f, 0.0f, 0.0f } },
        SectionRow { "FirstStateToOutput", 0.0f, 0.0f, 0.0f, 0.25f, 1.0f, { 0.0f, 0.25f, 1.0f, 0.0f, 0.0f } },
        // Feedback is added: w = 1, 0.5, 0.25, ...
        SectionRow { "FirstFeedbackAdded", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, { 1.0f, 0.5f, 1.25f, 0.625f, 0.3125f } },
        // w = 1, 0, 0.5, 0, 0.25
        SectionRow { "SecondFeedbackAdded", 0.0f, 0.5f, 1.0f, 0.0f, 1.0f, { 1.0f, 0.0f, 1.5f, 0.0f, 0.75f } }),
    [](const ::testing::TestParamInfo<SectionRow>& info) { return info.param.name; });

// Two unit inputs leave both s1 and s2 at 1. After reset a zero input must give 0, since s2 would
// otherwise reach the output at weight 1.
TEST(SecondOrderSection, ResetClearsBothStates)
{
    vmsp_filter_second_order_section section;
    section.inputCoeff = 1.0f;
    section.processSample(1.0f);
    section.processSample(1.0f);
    section.reset();
    EXPECT_EQ(section.s1, 0.0f);
    EXPECT_EQ(section.s2, 0.0f);
    EXPECT_EQ(section.processSample(0.0f), 0.0f);
}
