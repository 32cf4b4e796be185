// Each XML entrance at its size limit: the slowest shapes known for JUCE's
// parser (bench/XmlShapes.h) are applied when they take exactly the limit, and
// refused by the entrance's own failure rule one byte over it. How long they
// take is the benchmark's business (bench/StateReadingBench.cpp).

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2InputLimits.h"
#include "Stonemarch2XmlPreScan.h"
#include "ParameterValues.h"
#include "TestNames.h"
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

struct LimitCase
{
    std::string label;
    Entrance entrance;
    Encoding encoding;
    Shape shape;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.label;
}

std::size_t limitOf(Entrance entrance)
{
    switch (entrance)
    {
        case Entrance::stateBlock:
            return stonemarch::limits::maxStateBlockBytes;
        case Entrance::presetFile:
            return stonemarch::limits::maxPresetFileBytes;
        case Entrance::presetText:
        default:
            return stonemarch::limits::maxPresetTextBytes;
    }
}

std::vector<LimitCase> limitCases()
{
    struct EntranceName
    {
        const char* name;
        Entrance entrance;
        Encoding encoding;
    };
    const EntranceName entrances[] = {
        { "state block", Entrance::stateBlock, Encoding::utf8 },
        { "preset file", Entrance::presetFile, Encoding::utf8 },
        { "UTF-16 preset file", Entrance::presetFile, Encoding::utf16 },
        { "Windows-1252 preset file", Entrance::presetFile, Encoding::windows1252 },
        { "preset text", Entrance::presetText, Encoding::utf8 },
    };
    struct ShapeName
    {
        const char* name;
        Shape shape;
    };
    const ShapeName shapes[] = {
        { "references", Shape::references },
        { "references between characters", Shape::referencesBetweenCharacters },
        { "references in text", Shape::referencesInText },
        { "attribute names", Shape::attributeNames },
        { "tag names", Shape::tagNames },
        { "deep nesting", Shape::deepNesting },
        { "wide with text", Shape::wideWithText },
        { "wide empty", Shape::wideEmpty },
        { "non-ASCII text", Shape::nonAsciiText },
    };

    std::vector<LimitCase> cases;
    for (const auto& e : entrances)
        for (const auto& s : shapes)
        {
            // Windows-1252 differs from UTF-8 only in characters outside ASCII.
            if (e.encoding == Encoding::windows1252 && s.shape != Shape::nonAsciiText
                && s.shape != Shape::referencesBetweenCharacters)
                continue;
            cases.push_back({ std::string(s.name) + " in " + e.name, e.entrance, e.encoding, s.shape });
        }
    return cases;
}

// Six distinct values, a name and the flag cleared.
void prepare(Stonemarch2AudioProcessor& p)
{
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, 0.1f * static_cast<float>(i + 1));
    p.presetName = "Kept";
    p.parametersChanged = false;
}

class XmlEntranceAtItsLimit : public ::testing::TestWithParam<LimitCase>
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("sm2-input-limits", "", false);
        ASSERT_TRUE(folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    stonemarch::xmlshapes::Input input(std::size_t size) const
    {
        const stonemarch::xmlshapes::Limits limits { stonemarch::maxXmlElementDepth,
                                                     stonemarch::limits::maxPresetNameLength };
        return stonemarch::xmlshapes::makeInput(GetParam().shape, GetParam().entrance, GetParam().encoding, size,
                                                limits);
    }

    void read(Stonemarch2AudioProcessor& p, const std::string& bytes) const
    {
        switch (GetParam().entrance)
        {
            case Entrance::stateBlock:
                p.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
                break;
            case Entrance::presetFile:
            {
                const auto file = folder.getChildFile("shape.vmpreset");
                ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
                p.loadPresetFile(file);
                break;
            }
            case Entrance::presetText:
            default:
                p.loadPresetFromText(juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())));
                break;
        }
    }

    juce::File folder;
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

    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());
    EXPECT_EQ(p.presetName, GetParam().entrance == Entrance::presetFile ? "Error Loading Preset" : "Kept");
}

INSTANTIATE_TEST_SUITE_P(Shapes, XmlEntranceAtItsLimit, ::testing::ValuesIn(limitCases()),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return labelName(info.param.label); });

//==============================================================================
// Pasted text is measured by its UTF-8: the same number of characters is
// refused when they take more bytes.
TEST(PresetTextLimit, CountsTheBytesOfUtf8NotTheCharacters)
{
    const std::string head = "<SM2PresetFile presetName=\"";
    const std::string tail = "\" 0=\"0.5\"/>";
    const auto room = stonemarch::limits::maxPresetTextBytes - head.size() - tail.size();

    std::string ascii = head + std::string(room, 'x') + tail;
    std::string euros = head;
    for (std::size_t i = 0; i < room; ++i)
        euros += "\xe2\x82\xac";
    euros += tail;

    Stonemarch2AudioProcessor p;
    p.loadPresetFromText(juce::String::fromUTF8(ascii.data(), static_cast<int>(ascii.size())));
    EXPECT_EQ(p.presetName.length(), stonemarch::limits::maxPresetNameLength);

    p.presetName = "Kept";
    p.loadPresetFromText(juce::String::fromUTF8(euros.data(), static_cast<int>(euros.size())));
    EXPECT_EQ(p.presetName, "Kept");
}
