// The host state: the block written, the blocks read, and the blocks refused.

#include "Stonemarch2AudioProcessor.h"
#include "CommaLocaleGuard.h"
#include "FloatBits.h"
#include "ParameterValues.h"
#include "TestNames.h"
#include "Stonemarch2InputLimits.h"
#include "Stonemarch2StateText.h"
#include "Stonemarch2XmlPreScan.h"
#include "RepeatedText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Appends v lowest byte first: 0x12345678 becomes 78 56 34 12.
void putLittleEndian(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A block in JUCE's XML state form with the given length field and text.
Bytes block(const std::string& xml, std::uint32_t lengthField, bool withZero = true)
{
    // Four magic bytes, the length field, the text and, unless withZero is false, a terminating
    // zero byte. The refused cases vary each of these parts in turn.
    Bytes b { 0x56, 0x43, 0x32, 0x21 };
    putLittleEndian(b, lengthField);
    b.insert(b.end(), xml.begin(), xml.end());
    if (withZero)
        b.push_back(0);
    return b;
}

Bytes block(const std::string& xml)
{
    // The length field counts the text only, not the terminating zero.
    return block(xml, static_cast<std::uint32_t>(xml.size()));
}

std::string textOf(const juce::MemoryBlock& mb)
{
    // Skips the 8-byte header and drops the final zero byte, so the block must hold at least 9
    // bytes.
    return std::string(static_cast<const char*>(mb.getData()) + 8, mb.getSize() - 9);
}

// A processor with six distinct values and the flag cleared.
void prepare(Stonemarch2AudioProcessor& p)
{
    // Gives 0.1 to 0.6, so each parameter differs from the others and from its default, and a
    // change to any one shows in allValues.
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, 0.1f * static_cast<float>(i + 1));
    // Cleared so that a test can see whether setStateInformation sets it again.
    p.parametersChanged = false;
}

void applyState(Stonemarch2AudioProcessor& p, const Bytes& b)
{
    p.setStateInformation(b.data(), static_cast<int>(b.size()));
}
} // namespace

TEST(HostStateWriting, ANewInstanceWritesRootWithSixChildrenInJucesBlock)
{
    Stonemarch2AudioProcessor p;
    juce::MemoryBlock mb;
    // The block already holds "old". The magic bytes checked at the start prove
    // getStateInformation replaced the contents rather than appending to them.
    mb.append("old", 3);
    p.getStateInformation(mb);

    ASSERT_GT(mb.getSize(), 9u);
    const auto* bytes = static_cast<const std::uint8_t*>(mb.getData());
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    std::uint32_t n = 0;
    // Reads the length field little-endian, from byte 7 down to byte 4.
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | bytes[4 + i];
    // Header of 8 bytes, n bytes of text, and the terminating zero.
    EXPECT_EQ(mb.getSize(), 8u + n + 1u);
    EXPECT_EQ(bytes[mb.getSize() - 1], 0);

    // Parameter 0's default text is taken from the processor itself; the other five are the
    // normalised defaults as six-digit texts.
    const std::string expected = "<Root><0>" + juce::String(static_cast<double>(p.getParameter(0))).toStdString()
                                 + "</0><1>0</1><2>0</2><3>0.333333</3><4>0.166667</4><5>1</5></Root>";
    EXPECT_EQ(textOf(mb), expected);
    EXPECT_EQ(textOf(mb).substr(0, 9), "<Root><0>");
}

struct ValueTextCase
{
    float value;
    const char* text;
};

class HostStateValueText : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P(HostStateValueText, KeepsSixSignificantDigits)
{
    // Stored in the parameter model itself, which holds any float (values
    // outside 0..1 never pass setParameter).
    Stonemarch2AudioProcessor p;
    // Goes past setParameter, so values outside 0..1 such as -2.5 can be written too.
    p.paramManager->setNormalisedValue(5, GetParam().value);
    juce::MemoryBlock mb;
    p.getStateInformation(mb);
    const std::string text = textOf(mb);
    const std::string child = "<5>" + std::string(GetParam().text) + "</5>";
    EXPECT_NE(text.find(child), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Values, HostStateValueText,
                         ::testing::Values(ValueTextCase { 0.5f, "0.5" }, ValueTextCase { 1.0f / 3.0f, "0.333333" },
                                           ValueTextCase { 1.0f, "1" }, ValueTextCase { 0.0f, "0" },
                                           ValueTextCase { 0.00001f, "1e-05" },
                                           ValueTextCase { 0.1234567f, "0.123457" }, ValueTextCase { -2.5f, "-2.5" }),
                         [](const ::testing::TestParamInfo<ValueTextCase>& info)
                         { return "Value" + numberName(info.param.value); });

TEST(HostStateValueTextLocale, KeepsItsDecimalPointUnderAGlobalLocaleWithADecimalComma)
{
    // A host may install a C++ global locale; the state written under it must
    // still read back, in this process and in the next.
    juce::MemoryBlock mb;
    {
        // Switches the C++ global locale for this scope only. The state is read back after the
        // guard has put the previous locale back, as another process would read it.
        const CommaLocaleGuard commaLocale(CommaLocaleGuard::Switch::globalLocale);
        if (!commaLocale.isActive())
            GTEST_SKIP() << "no locale with a decimal comma installed";

        Stonemarch2AudioProcessor a;
        a.setParameter(3, 0.5f);
        a.setParameter(5, 0.1234567f);
        a.getStateInformation(mb);
    }

    const std::string text = textOf(mb);
    EXPECT_NE(text.find("<3>0.5</3>"), std::string::npos) << text;
    EXPECT_NE(text.find("<5>0.123457</5>"), std::string::npos) << text;

    Stonemarch2AudioProcessor b;
    b.setStateInformation(mb.getData(), static_cast<int>(mb.getSize()));
    EXPECT_EQ(b.getParameter(3), 0.5f);
    // 0.1234567 comes back as its six-digit text 0.123457.
    EXPECT_EQ(b.getParameter(5), 0.123457f);
}

TEST(HostStateRoundTrip, AnotherInstanceGetsTheSameValuesToSixDigitsAndNothingElse)
{
    Stonemarch2AudioProcessor a;
    const float values[] = { 0.1234567f, 0.5f, 0.75f, 1.0f / 3.0f, 0.0f, 0.25f };
    for (int i = 0; i < 6; ++i)
        a.setParameter(i, values[i]);
    // The preset name, preset index and editor size are not part of the state: b must keep its
    // own.
    a.presetName = "Mine";
    juce::MemoryBlock mb;
    a.getStateInformation(mb);

    Stonemarch2AudioProcessor b;
    b.presetName = "Theirs";
    b.currentPresetIndex = 4;
    b.editorWidth = 900;
    b.editorHeight = 300;
    b.parametersChanged = false;
    b.setStateInformation(mb.getData(), static_cast<int>(mb.getSize()));

    // 0.1234567 and 1/3 come back rounded to six significant digits; the others are exact.
    const float expected[] = { 0.123457f, 0.5f, 0.75f, 0.333333f, 0.0f, 0.25f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.getParameter(i), expected[i]) << i;
    // Applying a state sets parametersChanged even on an instance where it was cleared.
    EXPECT_TRUE(b.parametersChanged.load());
    EXPECT_EQ(b.presetName, "Theirs");
    EXPECT_EQ(b.currentPresetIndex, 4);
    EXPECT_EQ(b.editorWidth, 900);
    EXPECT_EQ(b.editorHeight, 300);
}

//==============================================================================
struct RefusedCase
{
    const char* name;
    Bytes bytes;
};

class RefusedHostState : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedHostState, ChangesNothingAndAGoodStateAppliesAfterwards)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);
    // Every refused block must leave both the values and the flag as they were.
    applyState(p, GetParam().bytes);
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());

    // A good block applied afterwards must still take effect, so a refused block leaves nothing
    // behind that blocks the next one.
    applyState(p, block("<Root><0>0.5</0><5>0.75</5></Root>"));
    EXPECT_EQ(p.getParameter(0), 0.5f);
    EXPECT_EQ(p.getParameter(5), 0.75f);
    EXPECT_TRUE(p.parametersChanged.load());
}

namespace
{
const std::string goodXml = "<Root><0>0.9</0></Root>";

// Changes only the first magic byte of an otherwise good block.
Bytes withMagic(std::uint8_t first)
{
    auto b = block(goodXml);
    b[0] = first;
    return b;
}

std::vector<RefusedCase> refusedCases()
{
    // LengthCutsTheXml keeps only the first 10 bytes, "<Root><0>0", which is not complete XML.
    // CutUtf8SequenceAtTheEnd has a length of 24: the 23 bytes of goodXml plus the lone 0xf0, with
    // no zero after it.
    return {
        { "Empty", {} },
        { "MagicOnly", { 0x56, 0x43, 0x32, 0x21 } },
        { "HeaderOnly", block("", 0, false) },
        { "EightBytesWithLength", block("", 5, false) },
        { "WrongMagic", withMagic(0x57) },
        { "LengthZero", block(goodXml, 0) },
        { "LengthNegative", block(goodXml, 0xFFFFFFFFu) },
        { "LengthMostNegative", block(goodXml, 0x80000000u) },
        { "TruncatedXml", block("<Root><0>0.9</0>") },
        { "LengthCutsTheXml", block(goodXml, 10) },
        { "NotXml", block("hello there") },
        { "OnlyADeclaration", block("<?xml version=\"1.0\"?>") },
        { "Binary", block(std::string("\x01\x02\xff\xfe<", 5)) },
        { "BrokenUtf8InAValue", block("<Root><0>0.9\xff\xff</0></Root>") },
        { "CutUtf8SequenceAtTheEnd", block("<Root><0>0.9</0></Root>\xf0", 24, false) },
        // JUCE's parser loops forever on a processing instruction followed by
        // text inside an element, and expands declared entities.
        { "ProcessingInstructionInsideTheRoot", block("<Root><0>b<?xml version=\"1.0\"?>ot</0></Root>") },
        { "Doctype", block("<!DOCTYPE Root [<!ENTITY a \"0.9\">]><Root><0>&a;</0></Root>") },
        // Without a DTD no entity but the five predefined ones exists.
        { "UndefinedEntity", block("<Root><0>&nbsp;0.9</0></Root>") },
        { "PredefinedEntityInCapitals", block("<Root><0>0.9</0><1>&AMP;</1></Root>") },
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Blocks, RefusedHostState, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedHostStateInput, ANullPointerChangesNothing)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);
    // Null data must be refused before any read, whatever size comes with it, including zero.
    p.setStateInformation(nullptr, 100);
    p.setStateInformation(nullptr, 0);
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());
}

TEST(AcceptedHostState, ALengthFieldBeyondTheBlockReadsWhatIsThere)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    // The length field claims 100000 bytes but the block ends after the text, with no zero byte;
    // the text that is there is read.
    applyState(p, block(goodXml, 100000, false));
    EXPECT_EQ(p.getParameter(0), 0.9f);
    EXPECT_TRUE(p.parametersChanged.load());
}

//==============================================================================
struct ChildCase
{
    const char* name;
    const char* xml;
    std::vector<std::pair<int, float>> changed; // everything else keeps its value
};

class HostStateChildren : public ::testing::TestWithParam<ChildCase>
{
};

TEST_P(HostStateChildren, AreReadByTheirTagAndTextContent)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    auto expected = allValues(p);
    // The expected values start from the prepared ones, and only the listed indices change.
    for (const auto& [index, value] : GetParam().changed)
        expected[static_cast<size_t>(index)] = value;

    applyState(p, block(GetParam().xml));

    EXPECT_EQ(allValues(p), expected);
    EXPECT_TRUE(p.parametersChanged.load());
}

namespace
{
std::vector<ChildCase> childCases()
{
    // In these cases an empty or non-numeric text reads as 0. A tag not starting with a digit
    // counts as index 0, and a tag's leading digits give the index. In CharacterReferences, &#48;
    // and &#x37; are '0' and '7', so child 3 reads "0.75"; the texts of children 4 and 5 begin
    // with '&' or '<' and read as 0. ZerosAfterThePointBeforeAnExponent is 5e-21 times 1e20, which
    // is 0.5.
    return {
        { "OneChild", "<Root><3>0.75</3></Root>", { { 3, 0.75f } } },
        { "NoChildren", "<Root/>", {} },
        { "EmptyText", "<Root><3></3></Root>", { { 3, 0.0f } } },
        { "TextNotANumber", "<Root><3>abc</3></Root>", { { 3, 0.0f } } },
        { "NanIsNotANumber", "<Root><3>nan</3></Root>", { { 3, 0.0f } } },
        { "InfIsNotANumber", "<Root><3>-inf</3></Root>", { { 3, 0.0f } } },
        { "LeadingNumberOfText", "<Root><3>  0.25xyz</3></Root>", { { 3, 0.25f } } },
        { "Exponent", "<Root><1>1e-3</1></Root>", { { 1, 0.001f } } },
        { "LongExponentOverflowsToOne", "<Root><3>1e99999999999</3></Root>", { { 3, 1.0f } } },
        { "LongNegativeExponentUnderflows", "<Root><3>-1e-99999999999</3></Root>", { { 3, -0.0f } } },
        { "ZeroWithAHugeExponentIsZero",
          "<Root><3>0e400</3><4>0.000e99999999999</4></Root>",
          { { 3, 0.0f }, { 4, 0.0f } } },
        { "ExponentWithLeadingZeros", "<Root><3>5e-0000000000000000001</3></Root>", { { 3, 0.5f } } },
        { "CharacterReferences",
          "<Root><3>&#48;.&#x37;5</3><4>&amp;0.5</4><5>&lt;&gt;&quot;&apos;0.5</5></Root>",
          { { 3, 0.75f }, { 4, 0.0f }, { 5, 0.0f } } },
        // The zeros between the point and the first significant digit are not
        // among the digits a number is read to.
        { "ZerosAfterThePointBeforeAnExponent", "<Root><3>0.000000000000000000005e20</3></Root>", { { 3, 0.5f } } },
        { "IndentedWithCrLfAndSingleQuotes",
          "<?xml version='1.0' encoding='UTF-8'?>\r\n<Root>\r\n  <3 a='x' >0.75</3 >\r\n</Root>\r\n",
          { { 3, 0.75f } } },
        { "NothingAfterTheRootIsRead", "<Root><3>0.75</3></Root><<<&#x<?", { { 3, 0.75f } } },
        { "TagWithoutNumberIsRatio", "<Root><x>0.9</x></Root>", { { 0, 0.9f } } },
        { "TextDirectlyInRootIsRatio", "<Root>0.8</Root>", { { 0, 0.8f } } },
        { "TagWithTrailingLetters", "<Root><2abc>0.6</2abc></Root>", { { 2, 0.6f } } },
        { "IndexSixOrMoreIgnored", "<Root><6>0.9</6><7>0.9</7></Root>", {} },
        { "HugeIndexIgnored", "<Root><99999999999>0.9</99999999999></Root>", {} },
        { "RepeatedIndexLastWins", "<Root><2>0.1</2><2>0.2</2></Root>", { { 2, 0.2f } } },
        { "AnyRootTag", "<Other><1>0.6</1></Other>", { { 1, 0.6f } } },
        { "NestedTextJoined", "<Root><4><a>0.</a><b>5</b></4></Root>", { { 4, 0.5f } } },
        { "CommentsSkipped",
          "<?xml version=\"1.0\"?><!-- saved --><Root><!-- c --><3>0.75</3></Root>",
          { { 3, 0.75f } } },
        { "AttributesIgnored", "<Root a=\"1\"><5 x=\"0.2\">0.4</5></Root>", { { 5, 0.4f } } },
        { "AllSix",
          "<Root><0>0.5</0><1>0.5</1><2>0.5</2><3>0.5</3><4>0.5</4><5>0.5</5></Root>",
          { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.5f }, { 3, 0.5f }, { 4, 0.5f }, { 5, 0.5f } } },
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Children, HostStateChildren, ::testing::ValuesIn(childCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostStateChildrenIndex, ANegativeTagChangesNoParameter)
{
    // Built as an element, since a tag cannot begin with '-' in written XML.
    juce::XmlElement root("Root");
    // Neither "-1" nor "-2147483649", which lies below the int range, may reach any parameter.
    root.createNewChildElement("-1")->addTextElement("0.9");
    root.createNewChildElement("-2147483649")->addTextElement("0.9");
    juce::MemoryBlock mb;
    juce::AudioProcessor::copyXmlToBinary(root, mb);

    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);
    p.setStateInformation(mb.getData(), static_cast<int>(mb.getSize()));
    EXPECT_EQ(allValues(p), before);
    // No parameter is added by an odd index either.
    EXPECT_EQ(p.paramManager->getNumParameters(), 6);
}

TEST(HostStateChildrenValues, AreAppliedWithoutNotifyingTheHost)
{
    struct Counter : juce::AudioProcessorListener
    {
        int changes = 0;
        // Counts each parameter-change notification the processor sends to its listeners.
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } counter;

    Stonemarch2AudioProcessor p;
    p.addListener(&counter);
    applyState(p, block("<Root><0>0.5</0><1>0.5</1></Root>"));
    p.removeListener(&counter);
    // The restored values are set without notifying listeners, yet the value still changes.
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(p.getParameter(1), 0.5f);
}

//==============================================================================
struct LimitCase
{
    const char* name;
    std::string text;
    float expected;
};

class HostStateValueLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(HostStateValueLimit, KeepsTheValueWithinZeroToOne)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    // Each text is put into child 5, whose value must end up within 0..1.
    applyState(p, block("<Root><5>" + GetParam().text + "</5></Root>"));
    EXPECT_EQ(p.getParameter(5), GetParam().expected);
}

namespace
{
std::vector<LimitCase> limitCases()
{
    // A 10000-digit number and 1e308 both lie beyond the float range and are limited to 1. 1e-45
    // is kept as the smallest float above zero rather than becoming 0.
    return {
        { "AboveOne", "2.5", 1.0f },
        { "BelowZero", "-3", 0.0f },
        { "TenThousandDigits", "9" + std::string(9999, '9'), 1.0f },
        { "BeyondTheFloatRange", "1e308", 1.0f },
        { "BeyondTheFloatRangeNegative", "-1e308", 0.0f },
        { "One", "1", 1.0f },
        { "Zero", "0", 0.0f },
        { "WithinTheRange", "0.123457", 0.123457f },
        { "SmallestAboveZero", "1e-45", 1e-45f },
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Values, HostStateValueLimit, ::testing::ValuesIn(limitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostStateValueLimitNan, LeavesTheParameterAsItWas)
{
    // No text reads as NaN; the limit itself keeps the parameter for one.
    float value = 0.25f;
    // NaN gives false and leaves the value untouched. -0.0 is accepted and stored with its sign,
    // which EXPECT_EQ alone could not tell from +0.0.
    EXPECT_FALSE(stonemarch::limitRestoredValue(std::numeric_limits<double>::quiet_NaN(), value));
    EXPECT_EQ(value, 0.25f);
    ASSERT_TRUE(stonemarch::limitRestoredValue(-0.0, value));
    EXPECT_TRUE(std::signbit(value));
}

//==============================================================================
// The number a hand-edited value begins with. JUCE's reader keeps 18 digits,
// counting the zeros between the point and the first significant digit among
// them; here only significant digits count.
struct LeadingNumberCase
{
    const char* name;
    const char* text;
    double expected;
};

class LeadingNumber : public ::testing::TestWithParam<LeadingNumberCase>
{
};

TEST_P(LeadingNumber, CountsOnlySignificantDigits)
{
    const double number = stonemarch::readLeadingNumber(GetParam().text);
    EXPECT_EQ(number, GetParam().expected);
    // The sign check is needed because EXPECT_EQ counts -0.0 equal to 0.0.
    EXPECT_EQ(std::signbit(number), std::signbit(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumber,
    ::testing::Values(
        LeadingNumberCase { "TwentyZerosAfterThePointThenAnExponent", "0.00000000000000000001e20", 1.0 },
        LeadingNumberCase { "EighteenZerosAfterThePoint", "0.0000000000000000001", 1e-19 },
        LeadingNumberCase { "ZerosBeforeAndAfterThePoint", "0000000000000000000000.0000000000000000000025e21", 2.5 },
        LeadingNumberCase { "NoDigitBeforeThePoint", ".0000000000000000000001e22", 1.0 },
        LeadingNumberCase { "Negative", "-0.000000000000000000000000375e25", -3.75 },
        LeadingNumberCase { "PlusSign", "+0.000000000000000000000000000000000000005e38", 0.5 },
        LeadingNumberCase { "NegativeExponent", "0.0000000000000000000005e-3", 5e-25 },
        LeadingNumberCase { "DownToTheSmallestFloat",
                            "0.0000000000000000000000000000000000000000000014012984643248170709", 0x1p-149 },
        LeadingNumberCase { "ManyTrailingDigits", "0.0000000000000000000001234567890123456789012345e21",
                            0.1234567890123456789012345 },
        // JUCE's reader bounds the exponent as written, not the number's own.
        LeadingNumberCase { "ZerosAgainstAnExponentBeyondTheDoubleRange", "0.0000001e315", 1e308 },
        LeadingNumberCase { "ZerosAgainstASevenDigitExponent", "0.000001e1000000", HUGE_VAL },
        LeadingNumberCase { "SevenDigitNegativeExponent", "0.000001e-1000000", 0.0 },
        // Zeros after a digit other than zero are significant digits.
        LeadingNumberCase { "ZerosAfterADigitBeforeThePoint", "1.00000000000000000001", 1.0 },
        LeadingNumberCase { "ZerosBeforeThePointOnly", "000000000000000000000000000.5", 0.5 },
        LeadingNumberCase { "NegativeZeroWithManyZeros", "-0.00000000000000000000000e5", -0.0 },
        LeadingNumberCase { "TextAfterTheNumber", "  0.000000000000000000000075e23dB", 7.5 }),
    [](const ::testing::TestParamInfo<LeadingNumberCase>& info) { return std::string(info.param.name); });

// Every number text the plug-in writes reads as it did with JUCE's reader
// alone, into the same float: the preset texts with zeros after the point
// (%.20g writes floats from 0.0001 up to 0.1 so) among them, where JUCE's
// reader drops digits that readLeadingNumber keeps.
TEST(LeadingNumberOfWrittenTexts, GivesTheFloatJucesReaderGives)
{
    // Walks the bit patterns from 1e-5 up to 1.0 in steps of 257, so the low mantissa bits vary
    // from one value to the next.
    const std::uint32_t first = bitsOf(1e-5f);
    const std::uint32_t last = bitsOf(1.0f);
    int failures = 0;
    // Stops after ten failures to keep the output short.
    for (std::uint32_t bits = first; bits <= last && failures < 10; bits += 257)
    {
        const float value = fromBits(bits);
        for (const auto& text : { stonemarch::presetValueText(value), stonemarch::stateValueText(value) })
        {
            const float read = static_cast<float>(stonemarch::readLeadingNumber(text));
            // getDoubleValue is JUCE's own reader, the one readLeadingNumber must agree with.
            const float byJuce = static_cast<float>(text.getDoubleValue());
            if (!sameBits(read, byJuce))
            {
                ADD_FAILURE() << text << " reads as " << read << ", JUCE's reader " << byJuce;
                ++failures;
            }
        }
        // The 20-digit preset text must also read back as exactly the float it was written from.
        if (!sameBits(static_cast<float>(stonemarch::readLeadingNumber(stonemarch::presetValueText(value))), value))
        {
            ADD_FAILURE() << stonemarch::presetValueText(value) << " does not read back";
            ++failures;
        }
    }
}

//==============================================================================
namespace
{
// "&#X03" just before a zero byte inside the text, then other bytes up to a
// block of 192 bytes: JUCE's parser steps over the zero and reads on.
Bytes referenceBeforeAZeroByte()
{
    // The zero bytes are appended on their own, since a string literal would end at them.
    std::string text = std::string("<Root><0>&#X03", 14) + '\0' + "\x80\xbf<a b=\"&#X03";
    text += '\0';
    text += "\xc3</0>&<1>0.5</1>\xf0\x90";
    // Padded with "<a>" and then cut, so that header plus text come to exactly 192 bytes.
    while (text.size() < 192 - 8)
        text += "<a>";
    text.resize(192 - 8);
    return block(text, static_cast<std::uint32_t>(text.size()), false);
}

// The text of a block passes the XML pre-scan (whose own tests hold the
// shapes it refuses) as far as the length field and the block reach.
std::vector<RefusedCase> hostileCases()
{
    // The length field claims 0x52 bytes, but the text after the header is only "<1>&#x", which
    // ends inside a hex reference.
    Bytes cutShort { 0x56, 0x43, 0x32, 0x21, 0x52, 0x00, 0x00, 0x00, '<', '1', '>', '&', '#', 'x' };

    return {
        // JUCE's parser recurses once per level and overflows the stack.
        { "NestedFortyThousandDeep", block("<Root><0>" + nested(40000, "0.5") + "</0></Root>") },
        // References cut short by the end of the block, or by a zero byte:
        // the parser steps past the end of the text.
        { "HexReferenceCutShortAtTheEnd", cutShort },
        { "HexReferenceBeforeAZeroByte", referenceBeforeAZeroByte() },
        { "LengthFieldCutsAReference", block("<Root><0>&#x30;</0></Root>", 12) },
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Hostile, RefusedHostState, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostStateNesting, UpToTheLimitIsAppliedWithTheTextJoined)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    // The nesting is made two levels short of maxXmlElementDepth, leaving room for Root and the
    // <4> child.
    applyState(p, block("<Root><4>" + nested(stonemarch::maxXmlElementDepth - 2, "0.25") + "</4></Root>"));
    EXPECT_EQ(p.getParameter(4), 0.25f);
    EXPECT_TRUE(p.parametersChanged.load());
}

TEST(HostStateChildrenMany, AreAllAppliedInOrder)
{
    // As many children as the largest block takes, about 16 000. Each child
    // is looked at once: looked up by position, 120 000 took half a minute.
    const std::string head = "<Root><0>0.5</0>";
    const std::string tail = "<3>0.75</3></Root>";
    // From the largest block size, 9 bytes go to the header and the zero byte, then the head and
    // tail texts; each "<a/>" takes 4 bytes.
    const auto count = (stonemarch::limits::maxStateBlockBytes - 9 - head.size() - tail.size()) / 4;
    const std::string text = head + repeated("<a/>", static_cast<int>(count)) + tail;

    Stonemarch2AudioProcessor p;
    prepare(p);
    applyState(p, block(text));
    // Each "<a/>" has no number in its tag, so it counts as index 0, and its empty text reads as
    // 0. The last of them overrides the head's 0.5, while <3> comes after them all and keeps 0.75.
    EXPECT_EQ(p.getParameter(0), 0.0f);
    EXPECT_EQ(p.getParameter(3), 0.75f);
    EXPECT_TRUE(p.parametersChanged.load());
}
// The number texts of the host state (6 significant digits) and of the preset
// files (20) are written as a classic-locale stream in its default float format
// writes them, byte for byte, for every kind of float.
namespace
{
std::string classicStreamText(float value, int precision)
{
    std::ostringstream stream;
    // The classic locale gives a decimal point whatever the global locale is. The default float
    // format writes at most precision significant digits, in %g style.
    stream.imbue(std::locale::classic());
    stream.precision(precision);
    // Widening a float to double is exact, so the digits are those of the float's own value.
    stream << static_cast<double>(value);
    return stream.str();
}

// count consecutive bit patterns from first on, both signs
std::vector<float> patternRun(std::uint32_t first, std::uint32_t count)
{
    std::vector<float> values;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        values.push_back(fromBits(first + i));
        // Flipping the top bit gives the same pattern with the other sign.
        values.push_back(fromBits((first + i) ^ 0x80000000u));
    }
    return values;
}

std::vector<float> spreadOverAllPatterns()
{
    // An odd step visits every exponent, sign and mantissa region alike.
    std::vector<float> values;
    // 2^17 values. Multiplying by an odd constant modulo 2^32 gives each k its own bit pattern.
    for (std::uint32_t k = 0; k < (1u << 17); ++k)
        values.push_back(fromBits(k * 0x9E3779B1u));
    return values;
}

std::vector<float> specials()
{
    using limits = std::numeric_limits<float>;
    return { 0.0f,
             -0.0f,
             limits::denorm_min(),
             -limits::denorm_min(),
             limits::min(),
             -limits::min(),
             std::nextafter(limits::min(), 0.0f),
             limits::max(),
             -limits::max(),
             limits::infinity(),
             -limits::infinity(),
             limits::quiet_NaN(),
             -limits::quiet_NaN(),
             fromBits(0x7f800001u),
             fromBits(0xff800001u),
             fromBits(0x7fffffffu),
             fromBits(0xffffffffu),
             1.0f,
             0.5f,
             1.0f / 3.0f,
             0.00001f,
             0.1234567f };
}

std::vector<float> aroundPowersOfTen()
{
    // The float nearest each power of ten and its neighbours: where the digits
    // carry into a new place and where %g switches to exponent form (1e-4 and
    // 1e6 at 6 digits).
    std::vector<float> values;
    for (int exponent = -45; exponent <= 38; ++exponent)
    {
        // Computed in long double, then rounded to the nearest float. The exponents run from about
        // the smallest subnormal (1e-45) to near the largest float (1e38).
        const float nearest = static_cast<float>(std::pow(10.0L, exponent));
        const std::uint32_t bits = bitsOf(nearest);
        // Three patterns on each side of the nearest float, each with both signs.
        for (std::uint32_t b = bits - 3; b <= bits + 3; ++b)
        {
            values.push_back(fromBits(b));
            values.push_back(-fromBits(b));
        }
    }
    return values;
}

struct NumberTextSample
{
    const char* name;
    std::vector<float> values;
};

// the sample's name in test listings, not its bytes
void PrintTo(const NumberTextSample& sample, std::ostream* os)
{
    *os << sample.name;
}
} // namespace

class StateNumberTexts : public ::testing::TestWithParam<NumberTextSample>
{
};

TEST_P(StateNumberTexts, AreWhatAClassicLocaleStreamWrites)
{
    int failures = 0;
    for (float value : GetParam().values)
    {
        const std::string hostState = stonemarch::stateValueText(value).toStdString();
        const std::string preset = stonemarch::presetValueText(value).toStdString();
        const std::string expectedHostState = classicStreamText(value, 6);
        const std::string expectedPreset = classicStreamText(value, 20);

        // Both texts are checked for every value, and a single message shows both when either
        // differs.
        if (hostState != expectedHostState || preset != expectedPreset)
        {
            ADD_FAILURE() << "bits 0x" << std::hex << bitsOf(value) << std::dec << ": host state \"" << hostState
                          << "\" (expected \"" << expectedHostState << "\"), preset \"" << preset << "\" (expected \""
                          << expectedPreset << "\")";
            // Stops after ten failures to keep the output short.
            if (++failures == 10)
                return;
        }
    }
}

// Subnormals covers the first 16384 patterns with both signs. SmallestNormals starts 1024 patterns
// below the smallest normal and runs 4096 patterns. Largest ends just below the infinity pattern.
INSTANTIATE_TEST_SUITE_P(
    Floats, StateNumberTexts,
    ::testing::Values(NumberTextSample { "Specials", specials() },
                      NumberTextSample { "AroundPowersOfTen", aroundPowersOfTen() },
                      NumberTextSample { "Subnormals", patternRun(0x00000000u, 1u << 14) },
                      NumberTextSample { "SmallestNormals", patternRun(0x00800000u - (1u << 10), 1u << 12) },
                      // integers and halves above a million: ties at the 7th digit
                      NumberTextSample { "TiesAtTheSeventhDigit", patternRun(bitsOf(1000000.0f), 1u << 14) },
                      NumberTextSample { "JustBelowOne", patternRun(bitsOf(1.0f) - (1u << 13), 1u << 13) },
                      NumberTextSample { "Largest", patternRun(0x7f800000u - (1u << 12), 1u << 12) },
                      NumberTextSample { "SpreadOverAllPatterns", spreadOverAllPatterns() }),
    [](const ::testing::TestParamInfo<NumberTextSample>& info) { return std::string(info.param.name); });

//==============================================================================
// The host state keeps 6 significant digits: written and applied, it gives
// exactly the floats its texts denote, and written again the same bytes.
// (Values outside 0..1 are limited to 0..1 when restored; see
// HostStateValueLimit.)
namespace
{
// Every value of the sample in turn, six at a time.
struct StateRoundTripSample
{
    const char* name;
    std::vector<float> values;
};

void PrintTo(const StateRoundTripSample& sample, std::ostream* os)
{
    *os << sample.name;
}

// Floats in 0..1 spread over every exponent, and the ends of the range.
std::vector<float> zeroToOne()
{
    std::vector<float> values { 0.0f,
                                -0.0f,
                                fromBits(0x00000001u),
                                fromBits(0x007fffffu),
                                fromBits(0x00800000u),
                                std::nextafter(1.0f, 0.0f),
                                1.0f,
                                0.1234567f,
                                1.0f / 3.0f };
    for (std::uint32_t k = 0; k < (1u << 12); ++k)
        values.push_back(fromBits(k * 0x9E3779B1u % (bitsOf(1.0f) + 1u)));
    return values;
}

std::vector<float> subnormals()
{
    std::vector<float> values;
    // Every 997th positive subnormal pattern, from the smallest up.
    for (std::uint32_t bits = 1; bits < 0x00800000u; bits += 997)
        values.push_back(fromBits(bits));
    return values;
}

// The float nearest to each value text of the block.
std::vector<float> denotedValues(const juce::MemoryBlock& block)
{
    std::vector<float> values;
    const std::string text = textOf(block);
    for (int i = 0; i < 6; ++i)
    {
        const std::string open = "<" + std::to_string(i) + ">";
        // Relies on getStateInformation writing all six children, so each opening tag is found.
        const auto start = text.find(open) + open.size();
        const auto end = text.find('<', start);
        // Stays NaN if the text does not parse, which then fails the comparison.
        float value = std::numeric_limits<float>::quiet_NaN();
        // from_chars ignores the locale and gives the float nearest to the text.
        std::from_chars(text.data() + start, text.data() + end, value);
        values.push_back(value);
    }
    return values;
}
} // namespace

class HostStateRoundTripValues : public ::testing::TestWithParam<StateRoundTripSample>
{
};

TEST_P(HostStateRoundTripValues, GiveTheFloatsTheirTextsDenoteAndTheSameBytesAgain)
{
    const auto& values = GetParam().values;
    Stonemarch2AudioProcessor a;
    Stonemarch2AudioProcessor b;
    int failures = 0;
    // Takes six values at a time, wrapping to the start of the sample for the last group.
    for (std::size_t first = 0; first < values.size() && failures < 10; first += 6)
    {
        for (std::size_t i = 0; i < 6; ++i)
            a.setParameter(static_cast<int>(i), values[(first + i) % values.size()]);
        juce::MemoryBlock written;
        a.getStateInformation(written);

        // b is reused, but each written state has all six children, so every parameter of b is
        // overwritten each round.
        b.setStateInformation(written.getData(), static_cast<int>(written.getSize()));
        juce::MemoryBlock again;
        b.getStateInformation(again);

        std::vector<std::uint32_t> expected;
        for (const float v : denotedValues(written))
            expected.push_back(bitsOf(v));
        std::vector<std::uint32_t> restored;
        for (const float v : allValues(b))
            restored.push_back(bitsOf(v));

        // Restored values must be exactly the floats the texts denote, and writing b's state must
        // reproduce the same bytes.
        if (restored != expected || again != written)
        {
            ADD_FAILURE() << "written " << textOf(written) << ", written again " << textOf(again);
            ++failures;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Floats, HostStateRoundTripValues,
                         ::testing::Values(StateRoundTripSample { "ZeroToOne", zeroToOne() },
                                           StateRoundTripSample { "Subnormals", subnormals() }),
                         [](const ::testing::TestParamInfo<StateRoundTripSample>& info)
                         { return std::string(info.param.name); });
