// Each XML entrance at its size limit: the slowest shapes known for JUCE's
// parser (bench/XmlShapes.h) are applied when they take exactly the limit, and
// refused by the entrance's own failure rule one byte over it; a shape that is
// not well-formed XML is refused at any size. How long they take is the
// benchmark's business (bench/StateReadingBench.cpp). And what one input costs
// does not depend on earlier ones: the names an input brought into JUCE's
// string pool leave it again (bench/RepeatedReadingBench.cpp times inputs of
// ever new names).

#include "EntranceReading.h"
#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2InputLimits.h"
#include "ParameterValues.h"
#include "TemporaryFolder.h"
#include "XmlShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// The case's names in test listings, not its bytes; beside the case's type,
// where GoogleTest looks for it.
namespace stonemarch::xmlshapes
{
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.shapeName << " in " << c.entranceName;
}
} // namespace stonemarch::xmlshapes

namespace
{
using stonemarch::xmlshapes::Encoding;
using stonemarch::xmlshapes::Entrance;
using stonemarch::xmlshapes::Shape;

using stonemarch::xmlshapes::limitOf;
using LimitCase = stonemarch::xmlshapes::Case;

// Six distinct values, a name and the flag cleared.
void prepare(Stonemarch2AudioProcessor& p)
{
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, 0.1f * static_cast<float>(i + 1));
    p.presetName = "Kept";
    p.parametersChanged = false;
}

// Hands the bytes to an entrance: as a host state block, as the content of a
// preset file in folder, or as pasted text.
void readAt(Stonemarch2AudioProcessor& p, Entrance entrance, const std::string& bytes, const juce::File& folder)
{
    const auto file = folder.getChildFile("input.vmpreset");
    if (entrance == Entrance::presetFile)
    {
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    }
    stonemarch::xmlshapes::readAtEntrance(p, entrance, bytes, file,
                                          juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())));
}

std::vector<LimitCase> casesThatAre(bool wellFormed)
{
    const auto all = stonemarch::xmlshapes::allCases();
    std::vector<LimitCase> cases;
    std::copy_if(all.begin(), all.end(), std::back_inserter(cases),
                 [&](const LimitCase& c) { return stonemarch::xmlshapes::isWellFormed(c.shape) == wellFormed; });
    return cases;
}

std::string limitCaseName(const ::testing::TestParamInfo<LimitCase>& info)
{
    return std::string(info.param.shapeName) + "In" + info.param.entranceName;
}

class XmlEntranceAtItsLimit : public ::testing::TestWithParam<LimitCase>
{
protected:
    stonemarch::xmlshapes::Input input(std::size_t size) const
    {
        return stonemarch::xmlshapes::makeInput(GetParam().shape, GetParam().entrance, GetParam().encoding, size);
    }

    void read(Stonemarch2AudioProcessor& p, const std::string& bytes) const
    {
        readAt(p, GetParam().entrance, bytes, folder);
    }

    // Refused by the entrance's failure rule: nothing changes but a preset
    // file's name.
    void expectRefused(std::size_t size) const
    {
        const auto shape = input(size);
        ASSERT_EQ(shape.bytes.size(), size);

        Stonemarch2AudioProcessor p;
        prepare(p);
        const auto before = allValues(p);
        read(p, shape.bytes);

        EXPECT_EQ(allValues(p), before);
        EXPECT_FALSE(p.parametersChanged.load());
        EXPECT_EQ(p.presetName, GetParam().entrance == Entrance::presetFile ? "Error Loading Preset" : "Kept");
    }

    const stonemarchtest::TemporaryFolder scratch { "input-limits" };
    const juce::File folder { scratch.path() };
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
    expectRefused(limitOf(GetParam().entrance) + 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, XmlEntranceAtItsLimit, ::testing::ValuesIn(casesThatAre(true)), limitCaseName);

// XML that is not well-formed, refused before JUCE's parser (which would
// take its time over it) sees it.
class NotWellFormedXmlAtItsLimit : public XmlEntranceAtItsLimit
{
};

TEST_P(NotWellFormedXmlAtItsLimit, IsRefusedAtTheLimitAndBelow)
{
    expectRefused(limitOf(GetParam().entrance));
    expectRefused(1024);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NotWellFormedXmlAtItsLimit, ::testing::ValuesIn(casesThatAre(false)), limitCaseName);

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

//==============================================================================
// JUCE keeps every tag and attribute name it parses in one process-wide pool,
// a sorted array that nothing in a hosted plug-in ever empties: each new name
// is inserted among all those before it, and an input of new names costs
// more the more names earlier inputs left. The names an input brings leave
// the pool once the entrance has read it, whether it applied the input or not.
namespace
{
// Whether JUCE's string pool holds a copy of name: asked for it, the pool
// hands back that copy rather than the asker's own text. Asking puts the name
// in the pool, so each name is asked for once.
bool poolHolds(const juce::String& name)
{
    const juce::String probe(name.toRawUTF8());
    const juce::String pooled = juce::StringPool::getGlobalPool().getPooledString(probe);
    return pooled.getCharPointer().getAddress() != probe.getCharPointer().getAddress();
}

// A host state block holding the text.
std::string stateBlock(const std::string& text)
{
    std::string bytes = "VC2!";
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((text.size() >> (8 * i)) & 0xff);
    return bytes + text + '\0';
}

struct NameCase
{
    // The case, and the name never seen before that its input holds.
    const char* name;
    Entrance entrance;
    Encoding encoding;
    // The XML in UTF-8, "NAME" standing for the name.
    std::string text;
    // Whether the entrance applies the input.
    bool applied;

    std::string bytes() const
    {
        const auto at = text.find("NAME");
        const std::string xml = text.substr(0, at) + name + text.substr(at + 4);
        if (entrance == Entrance::stateBlock)
            return stateBlock(xml);
        return stonemarch::xmlshapes::detail::encode(xml, encoding);
    }
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The preset's name holds a euro sign, which a Windows-1252 file needs.
const std::string presetHead = "<SM2PresetFile presetName=\"N\xe2\x82\xac\" 0=\"0.5\"";

std::vector<NameCase> nameCases()
{
    std::vector<NameCase> cases = {
        { "StateChildTag", Entrance::stateBlock, Encoding::utf8, "<Root><NAME>0.5</NAME></Root>", true },
        { "StateGrandchildTag", Entrance::stateBlock, Encoding::utf8, "<Root><3><NAME>0.5</NAME></3></Root>", true },
        { "StateRootTag", Entrance::stateBlock, Encoding::utf8, "<NAME><3>0.5</3></NAME>", true },
        { "StateAttribute", Entrance::stateBlock, Encoding::utf8, "<Root NAME=\"1\"><3>0.5</3></Root>", true },
        { "PresetTextAttribute", Entrance::presetText, Encoding::utf8, presetHead + " NAME=\"1\"/>", true },
        { "PresetTextChildTag", Entrance::presetText, Encoding::utf8, presetHead + "><NAME/></SM2PresetFile>", true },
        { "PresetTextOtherRootTag", Entrance::presetText, Encoding::utf8, "<NAME presetName=\"x\" 0=\"0.5\"/>", false },
    };

    struct FileEncoding
    {
        const char* attribute;
        const char* childTag;
        const char* otherRootTag;
        Encoding encoding;
    };
    const FileEncoding files[] = {
        { "PresetFileAttribute", "PresetFileChildTag", "PresetFileOtherRootTag", Encoding::utf8 },
        { "PresetFileUtf16Attribute", "PresetFileUtf16ChildTag", "PresetFileUtf16OtherRootTag", Encoding::utf16 },
        { "PresetFileWindows1252Attribute", "PresetFileWindows1252ChildTag", "PresetFileWindows1252OtherRootTag",
          Encoding::windows1252 },
    };
    for (const auto& f : files)
    {
        cases.push_back({ f.attribute, Entrance::presetFile, f.encoding, presetHead + " NAME=\"1\"/>", true });
        cases.push_back(
            { f.childTag, Entrance::presetFile, f.encoding, presetHead + "><NAME/></SM2PresetFile>", true });
        cases.push_back({ f.otherRootTag, Entrance::presetFile, f.encoding,
                          "<NAME presetName=\"\xe2\x82\xac\" 0=\"0.5\"/>", false });
    }
    return cases;
}

class NamesOfAnInput : public ::testing::TestWithParam<NameCase>
{
};
} // namespace

TEST_P(NamesOfAnInput, LeaveJucesStringPoolOnceItIsRead)
{
    const auto& c = GetParam();
    const stonemarchtest::TemporaryFolder folder("pooled-names");
    Stonemarch2AudioProcessor p;
    prepare(p);

    readAt(p, c.entrance, c.bytes(), juce::File(folder.path()));

    EXPECT_EQ(p.parametersChanged.load(), c.applied);
    EXPECT_FALSE(poolHolds(c.name));
}

INSTANTIATE_TEST_SUITE_P(Entrances, NamesOfAnInput, ::testing::ValuesIn(nameCases()),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Names that something else still uses (another instance's element, an
// identifier) stay in the pool with their text: JUCE compares identifiers by
// the address of that text.
TEST(PooledNamesInUse, StayWhenAnInputHoldingThemHasBeenRead)
{
    const juce::Identifier held("heldAsIdentifier");
    const juce::XmlElement element("heldAsTag");

    Stonemarch2AudioProcessor p;
    const auto block = stateBlock("<Root heldAsIdentifier=\"1\"><heldAsTag>0.5</heldAsTag></Root>");
    p.setStateInformation(block.data(), static_cast<int>(block.size()));

    EXPECT_EQ(juce::Identifier("heldAsIdentifier"), held);
    EXPECT_EQ(juce::XmlElement("heldAsTag").getTagName().getCharPointer(), element.getTagName().getCharPointer());
    EXPECT_TRUE(poolHolds("heldAsIdentifier"));
}

TEST(PooledNamesInUse, StayWhileAnotherThreadReadsInputsOfNewNames)
{
    // One thread reads host states, each of new names and of the shared ones,
    // while this one makes identifiers of the shared names and compares them
    // with those it holds, and makes elements of names of its own.
    constexpr int numShared = 32;
    constexpr int numStates = 200;
    std::vector<juce::Identifier> held;
    std::string sharedTags;
    for (int k = 0; k < numShared; ++k)
    {
        const juce::String name = "shared" + juce::String(k);
        held.emplace_back(name);
        sharedTags += "<" + name.toStdString() + "/>";
    }

    std::atomic<bool> done { false };
    std::thread reader(
        [&]
        {
            Stonemarch2AudioProcessor p;
            for (int i = 0; i < numStates; ++i)
            {
                std::string text = "<Root>" + sharedTags;
                for (int n = 0; n < 50; ++n)
                    text += "<new" + std::to_string(i) + "x" + std::to_string(n) + "/>";
                const auto block = stateBlock(text + "<3>0.5</3></Root>");
                p.setStateInformation(block.data(), static_cast<int>(block.size()));
            }
            done.store(true);
        });

    int mismatches = 0;
    for (int round = 0; !done.load() || round < numStates; ++round)
    {
        const juce::XmlElement own("own" + juce::String(round));
        for (int k = 0; k < numShared; ++k)
            if (juce::Identifier("shared" + juce::String(k)) != held[static_cast<size_t>(k)])
                ++mismatches;
        if (own.getTagName() != "own" + juce::String(round))
            ++mismatches;
    }
    reader.join();

    EXPECT_EQ(mismatches, 0);
}
