// Each XML entrance at its size limit: the slowest shapes known for JUCE's
// parser (bench/XmlShapes.h) are applied when they take exactly the limit, and
// refused by the entrance's own failure rule one byte over it. How long they
// take is the benchmark's business (bench/StateReadingBench.cpp).

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2InputLimits.h"
#include "ParameterValues.h"
#include "TemporaryFolder.h"
#include "XmlShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
using stonemarch::xmlshapes::Encoding;
using stonemarch::xmlshapes::Entrance;
using stonemarch::xmlshapes::Shape;

using stonemarch::xmlshapes::limitOf;
using LimitCase = stonemarch::xmlshapes::Case;

// Lets gtest name a failing case by its shape and entrance instead of printing the struct's bytes.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.shapeName << " in " << c.entranceName;
}

// Six distinct values, a name and the flag cleared.
void prepare(Stonemarch2AudioProcessor& p)
{
    // Values 0.1 to 0.6, all distinct, so that any overwrite shows in allValues.
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, 0.1f * static_cast<float>(i + 1));
    p.presetName = "Kept";
    // Cleared so that a raised flag afterwards shows that the input was applied.
    p.parametersChanged = false;
}

class XmlEntranceAtItsLimit : public ::testing::TestWithParam<LimitCase>
{
protected:
    // Builds input of exactly size bytes in this case's shape, for its entrance and encoding.
    stonemarch::xmlshapes::Input input(std::size_t size) const
    {
        return stonemarch::xmlshapes::makeInput(GetParam().shape, GetParam().entrance, GetParam().encoding, size);
    }

    // Feeds the bytes through the case's entrance. A failed ASSERT in the preset-file branch
    // returns only from this helper, not from the test.
    void read(Stonemarch2AudioProcessor& p, const std::string& bytes) const
    {
        switch (GetParam().entrance)
        {
            case Entrance::stateBlock:
                p.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
                break;
            case Entrance::presetFile:
            {
                // The preset file entrance reads from disk, so the bytes are written to a file in
                // the fixture's folder first.
                const auto file = folder.getChildFile("shape.vmpreset");
                ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
                p.loadPresetFile(file);
                break;
            }
            case Entrance::presetText:
            default:
                // Pasted text arrives as a juce::String decoded from UTF-8.
                p.loadPresetFromText(juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())));
                break;
        }
    }

    // Declared before folder, which is initialised from it; reordering the two members would read
    // an unbuilt object.
    stonemarchtest::TemporaryFolder temporary { "input-limits" };
    const juce::File folder { temporary.path() };
};
} // namespace

TEST_P(XmlEntranceAtItsLimit, IsAppliedAtTheLimit)
{
    const auto shape = input(limitOf(GetParam().entrance));
    ASSERT_EQ(shape.bytes.size(), limitOf(GetParam().entrance));

    Stonemarch2AudioProcessor p;
    prepare(p);
    read(p, shape.bytes);

    EXPECT_TRUE(p.parametersChanged.load());
    // At the limit, a state block sets parameter 3 to 0.75 and keeps the preset name, while both
    // preset entrances set all six values to 0.25 and take the name carried in the shape.
    if (GetParam().entrance == Entrance::stateBlock)
    {
        EXPECT_EQ(p.getParameter(3), 0.75f);
        EXPECT_EQ(p.presetName, "Kept");
    }
    else
    {
        EXPECT_EQ(allValues(p), std::vector<float>(6, 0.25f));
        EXPECT_EQ(p.presetName,
                  juce::String::fromUTF8(shape.presetName.data(), static_cast<int>(shape.presetName.size())));
    }
}

TEST_P(XmlEntranceAtItsLimit, IsRefusedOneByteOver)
{
    const auto shape = input(limitOf(GetParam().entrance) + 1);
    ASSERT_EQ(shape.bytes.size(), limitOf(GetParam().entrance) + 1);

    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);
    read(p, shape.bytes);

    // One byte over, nothing is applied and the flag stays down; only the preset file entrance
    // reports by setting its error name.
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());
    EXPECT_EQ(p.presetName, GetParam().entrance == Entrance::presetFile ? "Error Loading Preset" : "Kept");
}

INSTANTIATE_TEST_SUITE_P(Shapes, XmlEntranceAtItsLimit, ::testing::ValuesIn(stonemarch::xmlshapes::allCases()),
                         [](const ::testing::TestParamInfo<LimitCase>& info)
                         { return std::string(info.param.shapeName) + "In" + info.param.entranceName; });

//==============================================================================
// Pasted text is measured by its UTF-8: the same number of characters is
// refused when they take more bytes.
TEST(PresetTextLimit, CountsTheBytesOfUtf8NotTheCharacters)
{
    const std::string head = "<SM2PresetFile presetName=\"";
    const std::string tail = "\" 0=\"0.5\"/>";
    // The bytes left for the name, so that the text of room ASCII characters is exactly
    // maxPresetTextBytes long.
    const auto room = stonemarch::limits::maxPresetTextBytes - head.size() - tail.size();

    std::string ascii = head + std::string(room, 'x') + tail;
    std::string euros = head;
    // Each character appended here is three bytes of UTF-8: the same character count as the ASCII
    // name, but about three times the bytes.
    for (std::size_t i = 0; i < room; ++i)
        euros += "\xe2\x82\xac";
    euros += tail;

    Stonemarch2AudioProcessor p;
    p.loadPresetFromText(juce::String::fromUTF8(ascii.data(), static_cast<int>(ascii.size())));
    // The ASCII text is accepted, and its name comes back maxPresetNameLength characters long.
    EXPECT_EQ(p.presetName.length(), stonemarch::limits::maxPresetNameLength);

    p.presetName = "Kept";
    p.loadPresetFromText(juce::String::fromUTF8(euros.data(), static_cast<int>(euros.size())));
    // The multi-byte text goes over the byte limit, so it is refused and the name stays as it was.
    EXPECT_EQ(p.presetName, "Kept");
}
