// The safety scan in front of JUCE's XML parser: texts it refuses, and texts
// it lets through, which JUCE's parser then reads to the element expected.

#include "Stonemarch2XmlPreScan.h"
#include "RepeatedText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
bool scanAccepts(const std::string& text)
{
    return stonemarch::isParsableXmlText(text.data(), static_cast<int>(text.size()));
}

struct TextCase
{
    const char* name;
    std::string text;
};

// the case's name in test listings, not its bytes
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string caseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}
} // namespace

//==============================================================================
class RefusedXmlText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RefusedXmlText, IsNotHandedToTheParser)
{
    EXPECT_FALSE(scanAccepts(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedXmlText,
    ::testing::Values(
        // JUCE's parser recurses once per level and overflows the stack.
        TextCase { "NestedFortyThousandDeep", "<Root><0>" + nested(40000, "0.5") + "</0></Root>" },
        TextCase { "NestedFortyThousandDeepUnclosed", "<Root><0>" + repeated("<a>", 40000) },
        TextCase { "NestedOneLevelTooDeep", "<Root>" + nested(stonemarch::maxXmlElementDepth, "0.5") + "</Root>" },
        // An empty element is a level of its own in the parsed tree.
        TextCase { "EmptyElementOneLevelTooDeep",
                   "<Root>" + nested(stonemarch::maxXmlElementDepth - 1, "<e/>") + "</Root>" },
        // References cut short: the parser steps past the end of the text.
        TextCase { "HexReferenceCutShortAtTheEnd", "<1>&#x" },
        TextCase { "HexReferenceBeforeAZeroByte", std::string("<Root><0>&#X03\0</0></Root>", 26) },
        TextCase { "HexReferenceWithoutSemicolon", "<Root><0>&#x30 </0></Root>" },
        TextCase { "DecimalReferenceWithoutSemicolon", "<Root><0>&#48</0></Root>" },
        TextCase { "EmptyHexReference", "<Root><0>&#x;</0></Root>" },
        TextCase { "ReferenceToZero", "<Root><0>&#0;</0></Root>" },
        TextCase { "ReferenceBeyondUnicode", "<Root><0>&#x110000;</0></Root>" },
        TextCase { "DecimalReferenceBeyondUnicode", "<Root a=\"&#1114112;\"/>" },
        TextCase { "ReferenceTooLong", "<Root><0>&#0000000000048;</0></Root>" },
        TextCase { "ReferenceInAnAttributeCutShort", "<Root a=\"&#x\"><0>0.5</0></Root>" },
        // A named reference that holds markup is parsed again as elements.
        TextCase { "NamedReferenceHoldingMarkup", "<Root><0>&<a>&#x;</0></Root>" },
        TextCase { "BareAmpersand", "<Root><0>AT&T</0></Root>" },
        // Without a DTD only the five predefined entities exist, named exactly
        // so; the parser keeps any other reference as text, copying the whole
        // value once per reference.
        TextCase { "UndefinedEntityInText", "<Root><0>&a;0.5</0></Root>" },
        TextCase { "UndefinedEntityInAnAttribute", "<Root a=\"&nbsp;\"><0>0.5</0></Root>" },
        TextCase { "UndefinedEntitiesRepeated", "<P n=\"" + repeated("&a;x", 100) + "\"/>" },
        TextCase { "PredefinedEntityInCapitals", "<P n=\"&AMP;\"/>" },
        TextCase { "PredefinedEntityInMixedCase", "<P n=\"&Lt;\"/>" },
        TextCase { "PredefinedEntityWithMore", "<P n=\"&amps;\"/>" },
        TextCase { "PredefinedEntityWithoutSemicolon", "<P n=\"&quot\"/>" },
        TextCase { "PredefinedEntityCutShortAtTheEnd", "<P n=\"&apo" }, TextCase { "EmptyEntityName", "<P n=\"&;\"/>" },
        // An overlong '<' is read by the parser as '<' itself.
        TextCase { "OverlongLessThan", "<Root><0>\xc0\xbc"
                                       "a>0.5</0></Root>" },
        TextCase { "OverlongZeroByte", "<Root><0>&#x30\xc0\x80</0></Root>" },
        TextCase { "BrokenUtf8", "<Root><0>0.9\xff\xff</0></Root>" },
        TextCase { "Utf8CutShortAfterTheRoot", "<Root><0>0.9</0></Root>\xf0" },
        TextCase { "Utf8BeyondUnicode", "<Root a=\"\xf4\x90\x80\x80\"/>" },
        // The parser loops forever on a processing instruction followed by
        // text inside an element, and expands declared entities.
        TextCase { "ProcessingInstructionInsideTheRoot", "<Root><0>b<?xml version=\"1.0\"?>ot</0></Root>" },
        TextCase { "Doctype", "<!DOCTYPE Root [<!ENTITY a \"0.9\">]><Root><0>&a;</0></Root>" },
        TextCase { "Cdata", "<Root><0><![CDATA[0.5]]></0></Root>" },
        TextCase { "BlanksAfterTheOpeningBracket", "<Root>< 0>0.5</0></Root>" },
        TextCase { "AttributeWithoutQuotes", "<Root a=1><0>0.5</0></Root>" },
        TextCase { "CommentInsideATag", "<Root <!-- x -->><0>0.5</0></Root>" },
        TextCase { "UnclosedComment", "<Root><!-- <0>0.5</0></Root>" },
        TextCase { "TextBeforeTheRoot", "x<Root><0>0.5</0></Root>" },
        TextCase { "RootNeverClosed", "<Root><0>0.5</0>" }),
    caseName);

//==============================================================================
struct AcceptedCase
{
    const char* name;
    std::string text;
    // What JUCE's parser reads: the root's tag and its first attribute's
    // value or, without attributes, its whole text content, in UTF-8.
    const char* tag;
    std::string content;
};

void PrintTo(const AcceptedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceptedXmlText : public ::testing::TestWithParam<AcceptedCase>
{
};

TEST_P(AcceptedXmlText, IsReadByTheParserAsExpected)
{
    const auto& c = GetParam();
    ASSERT_TRUE(scanAccepts(c.text));

    juce::XmlDocument document(juce::String::fromUTF8(c.text.data(), static_cast<int>(c.text.size())));
    const std::unique_ptr<juce::XmlElement> root = document.getDocumentElement();
    ASSERT_NE(root, nullptr) << document.getLastParseError();
    EXPECT_EQ(root->getTagName(), c.tag);

    const juce::String content = root->getNumAttributes() > 0 ? root->getAttributeValue(0) : root->getAllSubText();
    EXPECT_EQ(content.toStdString(), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedXmlText,
    ::testing::Values(
        AcceptedCase { "HostState", "<Root><0>0.5</0><1>1e-05</1></Root>", "Root", "0.51e-05" },
        AcceptedCase { "PresetFile",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SM2PresetFile pluginVersion=\"2.0.1\" "
                       "presetName=\"A\"\r\n              0=\"0.5\"/>\r\n",
                       "SM2PresetFile", "2.0.1" },
        AcceptedCase { "NestedToTheLimit", "<Root>" + nested(stonemarch::maxXmlElementDepth - 1, "0.5") + "</Root>",
                       "Root", "0.5" },
        AcceptedCase { "EmptyElementAtTheLimit",
                       "<Root>" + nested(stonemarch::maxXmlElementDepth - 2, "<e/>0.5") + "</Root>", "Root", "0.5" },
        // JUCE's writer escapes each surrogate of a name read from a UTF-16
        // file on its own; its reader turns them back into the same
        // characters, which are then written as the same references again.
        AcceptedCase { "ReferencesToASurrogatePair", "<P n=\"&#55357;&#56832;\"/>", "P", "\xed\xa0\xbd\xed\xb8\x80" },
        AcceptedCase { "HexReferenceToALoneSurrogate", "<P n=\"&#xDC00;\"/>", "P", "\xed\xb0\x80" },
        AcceptedCase { "EncodedSurrogateInTheText", "<P n=\"\xed\xa0\xbd\"/>", "P", "\xed\xa0\xbd" },
        AcceptedCase { "ReferenceOutsideTheBmp", "<P n=\"&#128512;&#x10FFFF;\"/>", "P",
                       "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf" },
        AcceptedCase { "ReferencesToControlCharacters", "<P n=\"&#1;&#9;&#10;&#13;\"/>", "P", "\x01\t\n\r" },
        AcceptedCase { "NamedReferences", "<P n=\"&amp;&lt;&gt;&quot;&apos;\"/>", "P", "&<>\"'" },
        AcceptedCase { "AttributesWithoutBlanksBetween", "<P a=\"1\"b='2'/>", "P", "1" },
        AcceptedCase { "CommentsInsideTheRoot", "<!-- a --><Root><!-- b -->0.5<!-- c --></Root>", "Root", "0.5" },
        AcceptedCase { "AnythingAfterTheRoot", "<Root>0.5</Root><<<&#x<?", "Root", "0.5" }),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });
