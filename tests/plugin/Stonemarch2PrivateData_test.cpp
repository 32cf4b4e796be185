// The decoder of JUCE's private data in a VST3 state: the bypass it reads from
// well-formed trees, each of which JUCE's own reader is run on too and must
// agree with (the test runs in the C locale, where JUCE's white space and case
// folding are ASCII as the decoder's are), and the blocks it must take for
// malformed: every count and size that does not fit, every var whose size is
// not its content, strings that are not strict UTF-8 (among them the cut
// sequences that make JUCE's String::trim read past the end), and whatever
// JUCE's writer never writes.

#include "Stonemarch2InputLimits.h"
#include "Stonemarch2PrivateData.h"
#include "TestNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using stonemarch::readPrivateBypass;
using stonemarch::limits::maxPrivateDataBytes;
using stonemarch::privatedata::maxArrayDepth;

using Bytes = std::vector<std::uint8_t>;

// A block built piece by piece, in the form JUCE's writers use.
struct Writer
{
    Bytes bytes;

    // A zero-terminated string (a tree's type or a property's name).
    Writer& name(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }

    // As OutputStream::writeCompressedInt, for any magnitude up to 2^32 - 1:
    // the size byte (with the sign in its top bit), then the magnitude's
    // significant bytes, little-endian.
    Writer& compressed(std::uint32_t magnitude, bool negative = false)
    {
        Bytes value;
        for (; magnitude > 0; magnitude >>= 8)
            value.push_back(static_cast<std::uint8_t>(magnitude));
        bytes.push_back(static_cast<std::uint8_t>(value.size() | (negative ? 0x80u : 0u)));
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }

    Writer& byte(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }

    Writer& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    Writer& zeros(std::size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
};

// -2^31 as a compressed integer: the sign bit, four bytes, 0x80000000.
const Bytes minusTwoTo31 { 0x84, 0x00, 0x00, 0x00, 0x80 };

constexpr std::uint8_t markerInt = 1;
constexpr std::uint8_t markerBoolTrue = 2;
constexpr std::uint8_t markerDouble = 4;
constexpr std::uint8_t markerString = 5;
constexpr std::uint8_t markerArray = 7;
constexpr std::uint8_t markerUndefined = 9;

Bytes writtenByJuce(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    const auto* data = static_cast<const std::uint8_t*>(out.getData());
    return Bytes(data, data + out.getDataSize());
}

// The tree that JUCE's VST3 wrapper writes.
Bytes wrapperTree(bool bypass)
{
    juce::ValueTree tree("JUCEPrivateData");
    tree.setProperty("Bypass", bypass, nullptr);
    return writtenByJuce(tree);
}

// A wrapper's tree whose "Bypass" holds the value JUCE writes for it.
Bytes bypassOf(const juce::var& value)
{
    juce::ValueTree tree("JUCEPrivateData");
    tree.setProperty("Bypass", value, nullptr);
    return writtenByJuce(tree);
}

// A tree "T" with one property "Bypass" whose value is the given bytes, and no children.
Bytes bypassValue(const Bytes& value)
{
    return Writer().name("T").compressed(1).name("Bypass").raw(value).compressed(0).bytes;
}

// A string value of the given bytes, written as JUCE writes one: its zero byte
// added, the size counting the marker and that byte.
Bytes stringValue(const std::string& text)
{
    return Writer()
        .compressed(static_cast<std::uint32_t>(text.size() + 2))
        .byte(markerString)
        .raw(Bytes(text.begin(), text.end()))
        .zeros(1)
        .bytes;
}

Bytes doubleValue(double number)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof(bits));
    Writer w;
    w.compressed(9).byte(markerDouble);
    for (int i = 0; i < 8; ++i)
        w.byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    return w.bytes;
}

Bytes boolValue(bool value)
{
    return Writer().compressed(1).byte(value ? markerBoolTrue : 3).bytes;
}

Bytes intValue(std::uint8_t value)
{
    return Writer().compressed(5).byte(markerInt).raw({ value, 0, 0, 0 }).bytes;
}

// A tree "T" whose property "Bypass" comes twice, with the given values, and no children.
Bytes bypassTwice(const Bytes& first, const Bytes& second)
{
    return Writer().name("T").compressed(2).name("Bypass").raw(first).name("Bypass").raw(second).compressed(0).bytes;
}

// A value of arrays nested depth deep (1: an array of one void), innermost a void.
Bytes nestedArrays(int depth)
{
    Bytes value { 0 };
    for (int level = 0; level < depth; ++level)
        value = Writer()
                    .compressed(static_cast<std::uint32_t>(value.size() + 3))
                    .byte(markerArray)
                    .compressed(1)
                    .raw(value)
                    .bytes;
    return value;
}

// A wrapper's tree with the bypass on, then properties without a value
// ("a0", "a1", ...) and one binary property that fill it to numBytes.
Bytes treeOfSize(std::size_t numBytes)
{
    constexpr std::uint32_t numVoidProperties = 300;
    Writer w;
    w.name("JUCEPrivateData").compressed(numVoidProperties + 2).name("Bypass").compressed(1).byte(markerBoolTrue);
    for (std::uint32_t i = 0; i < numVoidProperties; ++i)
        w.name("a" + std::to_string(i)).compressed(0);
    w.name("z");
    // The binary's size takes three bytes at these sizes, its marker one, the
    // child count after it one.
    const auto payload = numBytes - w.bytes.size() - 3 - 1 - 1;
    return w.compressed(static_cast<std::uint32_t>(payload + 1)).byte(8).zeros(payload).compressed(0).bytes;
}

// What JUCE's wrapper makes of the block with its own reader.
bool juceReading(const Bytes& block)
{
    const auto tree = juce::ValueTree::readFromData(block.data(), block.size());
    return static_cast<bool>(tree.getProperty("Bypass", juce::var(false)));
}

//==============================================================================
struct ReadCase
{
    std::string label;
    std::function<Bytes()> block;
    bool bypass;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.label;
}

class PrivateDataRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(PrivateDataRead, ReadsTheBypassAsJucesReaderDoes)
{
    const auto& c = GetParam();
    const auto block = c.block();

    EXPECT_EQ(readPrivateBypass(block.data(), block.size()), std::optional<bool>(c.bypass));
    EXPECT_EQ(juceReading(block), c.bypass) << "the table is not what JUCE's reader reads";
}

INSTANTIATE_TEST_SUITE_P(
    TheWrappersTree, PrivateDataRead,
    ::testing::Values(
        ReadCase { "bypass on", [] { return wrapperTree(true); }, true },
        ReadCase { "bypass off", [] { return wrapperTree(false); }, false },
        ReadCase { "no bypass", [] { return writtenByJuce(juce::ValueTree("JUCEPrivateData")); }, false },
        ReadCase { "bypass among other values and children",
                   []
                   {
                       juce::ValueTree tree("JUCEPrivateData");
                       tree.setProperty("int", 7, nullptr);
                       tree.setProperty("int64", juce::int64 { 1 } << 40, nullptr);
                       tree.setProperty("double", 0.25, nullptr);
                       tree.setProperty("string", "text", nullptr);
                       tree.setProperty("Bypass", true, nullptr);
                       tree.setProperty("binary", juce::var(juce::MemoryBlock(40, true)), nullptr);
                       tree.setProperty(
                           "array",
                           juce::var(juce::Array<juce::var> { 1, "two", juce::var(juce::Array<juce::var> { 3.0 }) }),
                           nullptr);
                       tree.setProperty("void", juce::var(), nullptr);
                       tree.setProperty("undefined", juce::var::undefined(), nullptr);
                       juce::ValueTree child("Child");
                       child.setProperty("Bypass", false, nullptr);
                       child.appendChild(juce::ValueTree("Grandchild").setProperty("n", 7, nullptr), nullptr);
                       tree.appendChild(child, nullptr);
                       tree.appendChild(juce::ValueTree("Sibling"), nullptr);
                       return writtenByJuce(tree);
                   },
                   true },
        ReadCase { "bypass only in a child",
                   []
                   {
                       juce::ValueTree tree("JUCEPrivateData");
                       tree.appendChild(juce::ValueTree("Child").setProperty("Bypass", true, nullptr), nullptr);
                       return writtenByJuce(tree);
                   },
                   false },
        ReadCase { "another type",
                   [] { return writtenByJuce(juce::ValueTree("Other").setProperty("Bypass", true, nullptr)); }, true },
        ReadCase { "name in another case",
                   []
                   { return writtenByJuce(juce::ValueTree("JUCEPrivateData").setProperty("bypass", true, nullptr)); },
                   false },
        ReadCase { "name with more after it",
                   []
                   { return writtenByJuce(juce::ValueTree("JUCEPrivateData").setProperty("Bypass2", true, nullptr)); },
                   false },
        ReadCase { "children nested deeper than any array may be",
                   []
                   {
                       juce::ValueTree tree("JUCEPrivateData");
                       tree.setProperty("Bypass", true, nullptr);
                       auto level = tree;
                       for (int i = 0; i < 4 * maxArrayDepth; ++i)
                       {
                           juce::ValueTree child("c");
                           level.appendChild(child, nullptr);
                           level = child;
                       }
                       return writtenByJuce(tree);
                   },
                   true },
        ReadCase { "arrays nested to the limit", [] { return bypassValue(nestedArrays(maxArrayDepth)); }, true },
        ReadCase { "at the size limit", [] { return treeOfSize(maxPrivateDataBytes); }, true }),
    LabelParamName());

// Each type of value as var's conversion to bool reads it.
INSTANTIATE_TEST_SUITE_P(
    ValueTypes, PrivateDataRead,
    ::testing::Values(
        ReadCase { "int 0", [] { return bypassOf(0); }, false }, ReadCase { "int 1", [] { return bypassOf(1); }, true },
        ReadCase { "int minus 1", [] { return bypassOf(-1); }, true },
        ReadCase { "int 256", [] { return bypassOf(256); }, true },
        ReadCase { "int64 0", [] { return bypassOf(juce::int64 { 0 }); }, false },
        ReadCase { "int64 2 to the 40", [] { return bypassOf(juce::int64 { 1 } << 40); }, true },
        ReadCase { "double 0", [] { return bypassOf(0.0); }, false },
        ReadCase { "double minus 0", [] { return bypassOf(-0.0); }, false },
        ReadCase { "double smallest subnormal", [] { return bypassOf(4.9406564584124654e-324); }, true },
        ReadCase { "double 0.5", [] { return bypassOf(0.5); }, true },
        ReadCase { "double NaN", [] { return bypassOf(std::numeric_limits<double>::quiet_NaN()); }, true },
        ReadCase { "double minus infinity", [] { return bypassOf(-std::numeric_limits<double>::infinity()); }, true },
        ReadCase { "array empty", [] { return bypassOf(juce::Array<juce::var> {}); }, true },
        ReadCase { "array of false", [] { return bypassOf(juce::Array<juce::var> { false }); }, true },
        ReadCase { "binary", [] { return bypassOf(juce::MemoryBlock(3, true)); }, false },
        ReadCase { "binary empty", [] { return bypassOf(juce::MemoryBlock()); }, false },
        ReadCase { "undefined", [] { return bypassOf(juce::var::undefined()); }, false },
        ReadCase { "void", [] { return bypassOf(juce::var()); }, false }),
    LabelParamName());

// A string is true when String::getIntValue (atoi: strtol's 64-bit value, held
// at its range, then cut to an int) reads it as other than 0, or when it is
// "true" or "yes" in any case, ASCII white space around it ignored.
INSTANTIATE_TEST_SUITE_P(
    Strings, PrivateDataRead,
    ::testing::Values(
        ReadCase { "empty", [] { return bypassValue(stringValue("")); }, false },
        ReadCase { "0", [] { return bypassValue(stringValue("0")); }, false },
        ReadCase { "1", [] { return bypassValue(stringValue("1")); }, true },
        ReadCase { "minus 7", [] { return bypassValue(stringValue("-7")); }, true },
        ReadCase { "plus 7", [] { return bypassValue(stringValue("+7")); }, true },
        ReadCase { "plus minus 7", [] { return bypassValue(stringValue("+-7")); }, false },
        ReadCase { "minus then white space then 7", [] { return bypassValue(stringValue("- 7")); }, false },
        ReadCase { "white space then 12", [] { return bypassValue(stringValue(" \t\n\v\f\r12")); }, true },
        ReadCase { "digits then letters", [] { return bypassValue(stringValue("1abc")); }, true },
        ReadCase { "0x1", [] { return bypassValue(stringValue("0x1")); }, false },
        ReadCase { "2 to the 32 wraps to 0", [] { return bypassValue(stringValue("4294967296")); }, false },
        ReadCase { "2 to the 32 plus 1", [] { return bypassValue(stringValue("4294967297")); }, true },
        ReadCase { "minus 2 to the 32 plus 1", [] { return bypassValue(stringValue("-4294967297")); }, true },
        ReadCase { "minus 2 to the 32", [] { return bypassValue(stringValue("-4294967296")); }, false },
        ReadCase { "2 to the 63 minus 1", [] { return bypassValue(stringValue("9223372036854775807")); }, true },
        ReadCase { "minus 2 to the 63", [] { return bypassValue(stringValue("-9223372036854775808")); }, false },
        ReadCase { "above 2 to the 63 held at its top", [] { return bypassValue(stringValue("99999999999999999999")); },
                   true },
        ReadCase { "below minus 2 to the 63 held at its bottom",
                   [] { return bypassValue(stringValue("-99999999999999999999")); }, false },
        ReadCase { "2 to the 64 plus 1 held at the top",
                   [] { return bypassValue(stringValue("18446744073709551617")); }, true },
        ReadCase { "true", [] { return bypassValue(stringValue("true")); }, true },
        ReadCase { "TrUe with white space", [] { return bypassValue(stringValue("\t TrUe \r\n")); }, true },
        ReadCase { "YES", [] { return bypassValue(stringValue("YES")); }, true },
        ReadCase { "yes and more", [] { return bypassValue(stringValue("yes please")); }, false },
        ReadCase { "false", [] { return bypassValue(stringValue("false")); }, false },
        ReadCase { "on", [] { return bypassValue(stringValue("on")); }, false },
        ReadCase { "em space then true", [] { return bypassValue(stringValue("\u2003true")); }, false },
        ReadCase { "no-break space then 1", [] { return bypassValue(stringValue("\u00a01")); }, false },
        ReadCase { "long s in yes", [] { return bypassValue(stringValue("ye\u017f")); }, false },
        ReadCase { "four-byte character", [] { return bypassValue(stringValue("\U0010ffff")); }, false },
        ReadCase { "written by JUCE", [] { return bypassOf("  Yes "); }, true }),
    LabelParamName());

// A name that comes twice keeps the last value, except where NamedValueSet::set
// keeps the earlier one: two doubles less than the epsilon apart.
INSTANTIATE_TEST_SUITE_P(
    RepeatedBypass, PrivateDataRead,
    ::testing::Values(
        ReadCase { "false then true", [] { return bypassTwice(boolValue(false), boolValue(true)); }, true },
        ReadCase { "true then int 0", [] { return bypassTwice(boolValue(true), intValue(0)); }, false },
        ReadCase { "double 0 then a double within the epsilon",
                   [] { return bypassTwice(doubleValue(0.0), doubleValue(1e-300)); }, false },
        ReadCase { "double 1e-300 then 0", [] { return bypassTwice(doubleValue(1e-300), doubleValue(0.0)); }, true },
        ReadCase { "double 0 then int 1", [] { return bypassTwice(doubleValue(0.0), intValue(1)); }, true }),
    LabelParamName());

//==============================================================================
struct MalformedCase
{
    std::string label;
    std::function<Bytes()> block;
};

std::ostream& operator<<(std::ostream& out, const MalformedCase& c)
{
    return out << c.label;
}

class PrivateDataMalformed : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(PrivateDataMalformed, YieldsNothing)
{
    const auto block = GetParam().block();
    EXPECT_EQ(readPrivateBypass(block.data(), block.size()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    CountsAndSizes, PrivateDataMalformed,
    ::testing::Values(
        MalformedCase { "minus 2 to the 31 as property count",
                        [] { return Writer().name("T").raw(minusTwoTo31).compressed(0).bytes; } },
        MalformedCase { "minus 2 to the 31 as child count",
                        [] { return Writer().name("T").compressed(0).raw(minusTwoTo31).bytes; } },
        MalformedCase { "minus 2 to the 31 as array count",
                        [] { return bypassValue(Writer().compressed(6).byte(markerArray).raw(minusTwoTo31).bytes); } },
        MalformedCase { "minus 2 to the 31 as value size", [] { return bypassValue(minusTwoTo31); } },
        MalformedCase { "minus 1 as property count",
                        [] { return Writer().name("T").compressed(1, true).compressed(0).bytes; } },
        MalformedCase { "minus 1 as value size", [] { return bypassValue(Writer().compressed(1, true).bytes); } },
        MalformedCase { "minus 0 as child count",
                        [] { return Writer().name("T").compressed(0).compressed(0, true).bytes; } },
        MalformedCase { "count not in its shortest form",
                        [] {
                            return Writer().name("T").raw({ 0x01, 0x00 }).compressed(0).bytes;
                        } },
        MalformedCase { "count of five bytes",
                        [] {
                            return Writer().name("T").raw({ 0x05, 1, 0, 0, 0, 0 }).compressed(0).bytes;
                        } },
        MalformedCase { "2 to the 31 as property count",
                        [] { return Writer().name("T").compressed(0x80000000u).compressed(0).bytes; } },
        MalformedCase { "count cut short by the end",
                        [] {
                            return Writer().name("T").raw({ 0x02, 1 }).bytes;
                        } },
        MalformedCase { "property count just above what remains",
                        // two void properties of three bytes and the child count leave 7
                        // bytes: room for two
                        [] { return Writer().name("T").compressed(3).name("a").zeros(1).name("b").zeros(2).bytes; } },
        MalformedCase { "child count just above what remains",
                        // room for one tree of four bytes, with one byte to spare
                        [] { return Writer().name("T").compressed(0).compressed(2).name("c").zeros(3).bytes; } },
        MalformedCase { "child count leaving no room for the children still to come",
                        []
                        {
                            // the first child claims room for two children, which the
                            // second child of the root needs
                            return Writer()
                                .name("T")
                                .compressed(0)
                                .compressed(2)
                                .name("c")
                                .compressed(0)
                                .compressed(2)
                                .name("d")
                                .zeros(2)
                                .name("e")
                                .zeros(2)
                                .bytes;
                        } },
        // As many children as bytes remain, at each of several levels, each list
        // ending in an empty child: JUCE's reader reserves room for every count.
        MalformedCase { "child lists ending in an empty child",
                        []
                        {
                            Writer w;
                            w.name("JUCEPrivateData").compressed(0).compressed(1000);
                            for (int level = 0; level < 30; ++level)
                                w.name("c").compressed(0).compressed(1000);
                            return w.zeros(31).bytes;
                        } },
        MalformedCase {
            "array count just above what its size holds",
            [] { return bypassValue(Writer().compressed(4).byte(markerArray).compressed(2).zeros(1).bytes); } },
        MalformedCase {
            "array shorter than its size",
            [] { return bypassValue(Writer().compressed(5).byte(markerArray).compressed(1).zeros(2).bytes); } },
        MalformedCase { "array longer than its size",
                        []
                        {
                            // its one element, an int, runs on after the array's size
                            return bypassValue(Writer()
                                                   .compressed(5)
                                                   .byte(markerArray)
                                                   .compressed(1)
                                                   .compressed(5)
                                                   .byte(markerInt)
                                                   .zeros(4)
                                                   .bytes);
                        } },
        MalformedCase { "arrays nested above the limit", [] { return bypassValue(nestedArrays(maxArrayDepth + 1)); } },
        MalformedCase {
            "value size beyond the end",
            [] { return Writer().name("T").compressed(1).name("Bypass").compressed(7).byte(8).zeros(4).bytes; } },
        MalformedCase { "huge value size", [] { return bypassValue(Writer().compressed(0x7fffffff).byte(8).bytes); } },
        MalformedCase { "int of three bytes",
                        [] { return bypassValue(Writer().compressed(4).byte(markerInt).zeros(3).bytes); } },
        MalformedCase { "int of five bytes",
                        [] { return bypassValue(Writer().compressed(6).byte(markerInt).zeros(5).bytes); } },
        MalformedCase { "int64 of seven bytes",
                        [] { return bypassValue(Writer().compressed(8).byte(6).zeros(7).bytes); } },
        MalformedCase { "double of nine bytes",
                        [] { return bypassValue(Writer().compressed(10).byte(markerDouble).zeros(9).bytes); } },
        MalformedCase { "bool with a byte of content",
                        [] { return bypassValue(Writer().compressed(2).byte(markerBoolTrue).zeros(1).bytes); } },
        MalformedCase { "undefined with a byte of content",
                        [] { return bypassValue(Writer().compressed(2).byte(markerUndefined).zeros(1).bytes); } },
        MalformedCase { "string without content",
                        [] { return bypassValue(Writer().compressed(1).byte(markerString).bytes); } },
        MalformedCase { "string without its zero byte",
                        [] {
                            return bypassValue(Writer().compressed(3).byte(markerString).raw({ '1', '1' }).bytes);
                        } },
        MalformedCase { "string with a zero byte inside",
                        [] {
                            return bypassValue(Writer().compressed(5).byte(markerString).raw({ '0', 0, '1', 0 }).bytes);
                        } },
        MalformedCase { "marker 0", [] { return bypassValue(Writer().compressed(1).byte(0).bytes); } },
        MalformedCase { "marker 10", [] { return bypassValue(Writer().compressed(1).byte(10).bytes); } },
        MalformedCase { "above the size limit", [] { return treeOfSize(maxPrivateDataBytes + 1); } },
        MalformedCase { "no bytes", [] { return Bytes {}; } }),
    LabelParamName());

INSTANTIATE_TEST_SUITE_P(
    Structure, PrivateDataMalformed,
    ::testing::Values(
        MalformedCase { "a byte after the tree", [] { return Writer().raw(wrapperTree(true)).zeros(1).bytes; } },
        MalformedCase { "empty type",
                        [] {
                            return Bytes { 0, 0, 0 };
                        } },
        MalformedCase { "type without its zero byte",
                        [] {
                            return Bytes { 'T', 'y', 'p', 'e' };
                        } },
        MalformedCase { "empty property name",
                        [] { return Writer().name("T").compressed(1).name("").compressed(0).compressed(0).bytes; } },
        MalformedCase { "empty child",
                        [] { return Writer().name("T").compressed(0).compressed(1).name("").zeros(3).bytes; } },
        MalformedCase { "property value missing",
                        [] { return Writer().name("T").compressed(1).name("Bypass").bytes; } },
        MalformedCase { "child count missing", [] { return Writer().name("T").compressed(0).bytes; } }),
    LabelParamName());

// Strings and names that are not strict UTF-8. The first ones end in a lead
// byte that JUCE's character functions decode, cut, as white space: String::trim
// then steps past the string's zero byte.
INSTANTIATE_TEST_SUITE_P(
    Utf8, PrivateDataMalformed,
    ::testing::Values(
        MalformedCase { "string cut after C9", [] { return bypassValue(stringValue("\xc9")); } },
        MalformedCase { "string cut after CD", [] { return bypassValue(stringValue("yes\xcd")); } },
        MalformedCase { "string cut after E9", [] { return bypassValue(stringValue("\xe9")); } },
        MalformedCase { "string of a space and a cut E9", [] { return bypassValue(stringValue(" \xe9")); } },
        MalformedCase { "string cut after ED 80", [] { return bypassValue(stringValue("1\xed\x80")); } },
        MalformedCase { "string with a lone continuation byte", [] { return bypassValue(stringValue("\x80")); } },
        MalformedCase { "string with an overlong slash", [] { return bypassValue(stringValue("\xc0\xaf")); } },
        MalformedCase { "string with an overlong digit", [] { return bypassValue(stringValue("\xc0\xb1")); } },
        MalformedCase { "string with an overlong three-byte form",
                        [] { return bypassValue(stringValue("\xe0\x80\xb1")); } },
        MalformedCase { "string with an overlong four-byte form",
                        [] { return bypassValue(stringValue("\xf0\x80\x80\xb1")); } },
        MalformedCase { "string with a surrogate", [] { return bypassValue(stringValue("\xed\xa0\x80")); } },
        MalformedCase { "string above U+10FFFF", [] { return bypassValue(stringValue("\xf4\x90\x80\x80")); } },
        MalformedCase { "string with F5", [] { return bypassValue(stringValue("\xf5\x80\x80\x80")); } },
        MalformedCase { "string with FF", [] { return bypassValue(stringValue("\xff")); } },
        MalformedCase { "property name cut after CA", []
                        { return Writer().name("T").compressed(1).name("\xca").compressed(0).compressed(0).bytes; } },
        MalformedCase { "type with a lone continuation byte",
                        [] { return Writer().name("\x80").compressed(0).compressed(0).bytes; } }),
    LabelParamName());

// Cut anywhere, the wrapper's tree is malformed; whole, it is read.
TEST(PrivateDataCut, EveryShorterPrefixOfTheWrappersTreeYieldsNothing)
{
    const auto block = wrapperTree(true);
    ASSERT_EQ(readPrivateBypass(block.data(), block.size()), std::optional<bool>(true));

    for (std::size_t size = 0; size < block.size(); ++size)
    {
        // A copy of its own, so that a read past the prefix is a read past an allocation.
        const Bytes prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(readPrivateBypass(prefix.data(), prefix.size()), std::nullopt) << size << " bytes";
    }

    EXPECT_EQ(readPrivateBypass(nullptr, 10), std::nullopt);
}
} // namespace
