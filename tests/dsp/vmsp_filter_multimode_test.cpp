/*
 * Tests the multimode filter's output selection. selectedOutput points into the filter's own
 * outputs array; setOutputType moves it for types 0 to 2 and leaves it in place for any other
 * value. Reset and copying must keep the pointer aimed at the right element of the right object,
 * so tests compare its address with &outputs[i] of that same instance.
 */
#include "vmsp_filter_multimode.h"
#include "TestNames.h"

#include <gtest/gtest.h>

TEST(Multimode, StartsWithTheFirstOutputSelectedAndEverythingZero)
{
    vmsp_filter_multimode filter;
    EXPECT_EQ(filter.selectedOutput, &filter.outputs[0]);
    for (float value : filter.outputs)
        EXPECT_EQ(value, 0.0f);
    for (float value : filter.state)
        EXPECT_EQ(value, 0.0f);
}

// previous is applied first, so an ignored type can be seen to keep the earlier choice. For
// example, in {1, 3, 1}, type 3 leaves index 1 selected.
struct OutputTypeRow
{
    int previous;
    int type;
    int expectedIndex;
};

class MultimodeOutputType : public ::testing::TestWithParam<OutputTypeRow>
{
};

TEST_P(MultimodeOutputType, SelectsOneOfThreeOutputsAndIgnoresOtherTypes)
{
    const OutputTypeRow& row = GetParam();
    vmsp_filter_multimode filter;
    filter.setOutputType(row.previous);
    filter.setOutputType(row.type);
    EXPECT_EQ(filter.selectedOutput, &filter.outputs[row.expectedIndex]);
}

INSTANTIATE_TEST_SUITE_P(Types, MultimodeOutputType,
                         ::testing::Values(OutputTypeRow { 2, 0, 0 }, OutputTypeRow { 0, 1, 1 },
                                           OutputTypeRow { 0, 2, 2 }, OutputTypeRow { 1, 3, 1 },
                                           OutputTypeRow { 2, -1, 2 }, OutputTypeRow { 1, 1000, 1 }),
                         [](const ::testing::TestParamInfo<OutputTypeRow>& info) {
                             return "Type" + numberName(info.param.type) + "AfterType"
                                    + numberName(info.param.previous);
                         });

// Every slot (three outputs and five state values) is set to 1 first, so a reset that cleared only
// some of them would fail.
TEST(Multimode, ResetClearsOutputsAndStateButKeepsTheSelection)
{
    vmsp_filter_multimode filter;
    filter.setOutputType(2);
    for (int i = 0; i < 3; ++i)
        filter.outputs[i] = 1.0f;
    for (int i = 0; i < 5; ++i)
        filter.state[i] = 1.0f;
    filter.reset();
    for (float value : filter.outputs)
        EXPECT_EQ(value, 0.0f);
    for (float value : filter.state)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(filter.selectedOutput, &filter.outputs[2]);
}

// A copy that kept the source's pointer would point into original. Comparing against the copy's
// own array catches that. The inner block then shows the assigned pointer stays valid after its
// source is destroyed.
TEST(Multimode, CopySelectsItsOwnOutput)
{
    vmsp_filter_multimode original;
    original.setOutputType(1);
    original.outputs[1] = 0.5f;

    vmsp_filter_multimode copied(original);
    EXPECT_EQ(copied.selectedOutput, &copied.outputs[1]);
    // Reading 0.5 through the pointer shows the output values are copied along with the selection.
    EXPECT_EQ(*copied.selectedOutput, 0.5f);

    vmsp_filter_multimode assigned;
    assigned = original;
    EXPECT_EQ(assigned.selectedOutput, &assigned.outputs[1]);

    // Still valid once the original is gone.
    {
        vmsp_filter_multimode temporary;
        temporary.setOutputType(2);
        assigned = temporary;
    }
    EXPECT_EQ(assigned.selectedOutput, &assigned.outputs[2]);
}
