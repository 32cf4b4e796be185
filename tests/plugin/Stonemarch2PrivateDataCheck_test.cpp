// The check of JUCE's private data in a VST3 state: crafted blocks that it must
// pass to juce::ValueTree::readFromData, and blocks whose counts, lengths,
// nesting or size it must keep from that reader. For every block it passes, the
// reader itself is run and must agree with the check on the tree's validity and
// on the bytes it reads.

#include "Stonemarch2PrivateDataCheck.h"
#include "TestNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using stonemarch::limits::maxPrivateDataBytes;
using stonemarch::privatedata::maxDepth;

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

constexpr std::uint8_t varMarkerInt = 1;
constexpr std::uint8_t varMarkerDouble = 4;
constexpr std::uint8_t varMarkerString = 5;
constexpr std::uint8_t varMarkerArray = 7;
constexpr std::uint8_t varMarkerBinary = 8;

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

// A tree "T" with one property "p" whose value starts with the given bytes and
// ends the block there, so that everything after the value is missing.
Bytes propertyValue(const Bytes& value)
{
    return Writer().name("T").compressed(1).name("p").raw(value).bytes;
}

// A tree "T" with one property "p" holding a string of the given bytes (its
// zero byte added), and no children.
Bytes stringProperty(const Bytes& text)
{
    return propertyValue(Writer()
                             .compressed(static_cast<std::uint32_t>(text.size() + 2))
                             .byte(varMarkerString)
                             .raw(text)
                             .zeros(1)
                             .compressed(0)
                             .bytes);
}

// A tree "T" with one property "p" holding a double of the given bits, and no children.
Bytes doubleProperty(std::uint64_t bits)
{
    Writer w;
    w.compressed(9).byte(varMarkerDouble);
    for (int i = 0; i < 8; ++i)
        w.byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    return propertyValue(w.compressed(0).bytes);
}

// A chain of trees, each the only child of the one before; the deepest is at
// level depth (the outermost at level 0).
Bytes nestedChildren(int depth)
{
    Writer w;
    for (int level = 0; level < depth; ++level)
        w.name("a").compressed(0).compressed(1);
    return w.name("a").compressed(0).compressed(0).bytes;
}

// A tree whose one property is an array holding an array and so on: the
// innermost value (a void) is depth levels below the tree.
Bytes nestedArrays(int depth)
{
    Writer w;
    w.name("T").compressed(1).name("p");
    for (int level = 0; level < depth; ++level)
        w.compressed(3).byte(varMarkerArray).compressed(1);
    return w.compressed(0).compressed(0).bytes;
}

// A tree of exactly numBytes bytes: two-letter properties without a value for
// most of it, then one binary property that fills the rest.
Bytes treeOfSize(std::size_t numBytes)
{
    constexpr std::size_t numVoidProperties = 400; // 4 bytes each
    Writer properties;
    for (std::size_t i = 0; i < numVoidProperties; ++i)
        properties.name({ static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26) }).compressed(0);

    Writer w;
    w.name("T").compressed(numVoidProperties + 1).raw(properties.bytes).name("z");
    // The binary's size field takes three bytes at these sizes, its marker one,
    // the child count after it one.
    const auto payload = numBytes - w.bytes.size() - 3 - 1 - 1;
    w.compressed(static_cast<std::uint32_t>(payload + 1)).byte(varMarkerBinary).zeros(payload);
    return w.compressed(0).bytes;
}

struct CheckCase
{
    std::string label;
    std::function<Bytes()> block;
    bool safe;
    bool validTree;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c)
{
    return out << c.label;
}

class PrivateDataCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(PrivateDataCheck, PassesToTheReaderOnlyWhatItReadsSafely)
{
    const auto& c = GetParam();
    const auto block = c.block();
    const auto reading = stonemarch::checkPrivateData(block.data(), block.size());

    EXPECT_EQ(reading.safe, c.safe);
    EXPECT_EQ(stonemarch::isSafeToReadAsValueTree(block.data(), block.size()), c.safe);

    if (!reading.safe || !c.safe)
        return;

    EXPECT_EQ(reading.validTree, c.validTree);

    juce::MemoryInputStream in(block.data(), block.size(), false);
    const auto tree = juce::ValueTree::readFromStream(in);
    EXPECT_EQ(tree.isValid(), reading.validTree) << "the check and the reader disagree on the tree";
    EXPECT_EQ(static_cast<std::size_t>(in.getPosition()), reading.bytesRead)
        << "the check and the reader read different lengths";
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, PrivateDataCheck,
    ::testing::Values(
        CheckCase { "wrapper with bypass on", [] { return wrapperTree(true); }, true, true },
        CheckCase { "wrapper with bypass off", [] { return wrapperTree(false); }, true, true },
        CheckCase { "every kind of value and a child",
                    []
                    {
                        juce::ValueTree tree("JUCEPrivateData");
                        tree.setProperty("Bypass", true, nullptr);
                        tree.setProperty("int", 7, nullptr);
                        tree.setProperty("int64", juce::int64 { 1 } << 40, nullptr);
                        tree.setProperty("double", 0.25, nullptr);
                        tree.setProperty("string", "text", nullptr);
                        tree.setProperty("binary", juce::var(juce::MemoryBlock(40, true)), nullptr);
                        tree.setProperty(
                            "array",
                            juce::var(juce::Array<juce::var> { 1, "two", juce::var(juce::Array<juce::var> { 3.0 }) }),
                            nullptr);
                        tree.setProperty("void", juce::var(), nullptr);
                        tree.setProperty("undefined", juce::var::undefined(), nullptr);
                        tree.appendChild(juce::ValueTree("Child").setProperty("n", 7, nullptr), nullptr);
                        return writtenByJuce(tree);
                    },
                    true, true },
        CheckCase { "nothing but an empty type", [] { return Bytes { 0 }; }, true, false },
        CheckCase { "more bytes after the tree", [] { return Writer().raw(wrapperTree(true)).zeros(9).bytes; }, true,
                    true },
        CheckCase { "reading stops at an empty child",
                    [] { return Writer().name("T").compressed(0).compressed(3).zeros(1).raw(minusTwoTo31).bytes; },
                    true, true },
        CheckCase { "a negative zero as a count",
                    [] { return Writer().name("T").compressed(0, true).compressed(0, true).bytes; }, true, true },
        CheckCase {
            "binary value filling the rest",
            [] { return propertyValue(Writer().compressed(6).byte(varMarkerBinary).zeros(5).compressed(0).bytes); },
            true, true },
        CheckCase { "exponent of nine digits",
                    [] {
                        return stringProperty({ '1', 'e', '9', '9', '9', '9', '9', '9', '9', '9', '9' });
                    },
                    true, true },
        CheckCase { "infinite double", [] { return doubleProperty(0x7ff0000000000000u); }, true, true },
        CheckCase { "children nested to the limit", [] { return nestedChildren(maxDepth); }, true, true },
        CheckCase { "arrays nested to the limit", [] { return nestedArrays(maxDepth); }, true, true },
        CheckCase { "many properties at the size limit", [] { return treeOfSize(maxPrivateDataBytes); }, true, true }),
    LabelParamName());

INSTANTIATE_TEST_SUITE_P(
    Refused, PrivateDataCheck,
    ::testing::Values(
        CheckCase { "minus 2 to the 31 as property count",
                    [] { return Writer().name("T").raw(minusTwoTo31).compressed(0).bytes; }, false, false },
        CheckCase { "minus 2 to the 31 as child count",
                    [] { return Writer().name("T").compressed(0).raw(minusTwoTo31).bytes; }, false, false },
        CheckCase { "minus 2 to the 31 as array count",
                    [] {
                        return propertyValue(
                            Writer().compressed(6).byte(varMarkerArray).raw(minusTwoTo31).compressed(0).bytes);
                    },
                    false, false },
        CheckCase { "minus 2 to the 31 as value size",
                    [] { return propertyValue(Writer().raw(minusTwoTo31).compressed(0).bytes); }, false, false },
        CheckCase { "minus 1 as property count",
                    [] { return Writer().name("T").compressed(1, true).compressed(0).bytes; }, false, false },
        CheckCase { "minus 1 as child count", [] { return Writer().name("T").compressed(0).compressed(1, true).bytes; },
                    false, false },
        CheckCase { "minus 1 as array count",
                    [] {
                        return propertyValue(
                            Writer().compressed(3).byte(varMarkerArray).compressed(1, true).compressed(0).bytes);
                    },
                    false, false },
        CheckCase { "minus 1 as value size",
                    [] { return propertyValue(Writer().compressed(1, true).compressed(0).bytes); }, false, false },
        CheckCase { "2 to the 31 without sign as property count",
                    [] { return Writer().name("T").compressed(0x80000000u).compressed(0).bytes; }, false, false },
        CheckCase { "count of five bytes",
                    [] {
                        return Writer().name("T").raw({ 0x05, 1, 0, 0, 0, 0 }).compressed(0).bytes;
                    },
                    false, false },
        CheckCase { "count cut short by the end",
                    [] {
                        return Writer().name("T").raw({ 0x02, 1 }).bytes;
                    },
                    false, false },
        CheckCase { "property count just above what remains",
                    // two properties of three bytes and the child count leave 7 bytes: room for two
                    [] { return Writer().name("T").compressed(3).name("a").zeros(1).name("b").zeros(2).bytes; }, false,
                    false },
        CheckCase { "child count just above what remains",
                    [] { return Writer().name("T").compressed(0).compressed(4).zeros(3).bytes; }, false, false },
        CheckCase { "array count just above what remains",
                    []
                    { return propertyValue(Writer().compressed(3).byte(varMarkerArray).compressed(3).zeros(2).bytes); },
                    false, false },
        CheckCase { "string longer than what remains",
                    [] { return propertyValue(Writer().compressed(7).byte(varMarkerString).zeros(5).bytes); }, false,
                    false },
        CheckCase { "binary value one byte beyond the end",
                    [] { return propertyValue(Writer().compressed(7).byte(varMarkerBinary).zeros(5).bytes); }, false,
                    false },
        CheckCase { "empty binary value repeated",
                    []
                    {
                        return Writer()
                            .name("T")
                            .compressed(2)
                            .name("b")
                            .compressed(1)
                            .byte(varMarkerBinary)
                            .name("b")
                            .compressed(1)
                            .byte(varMarkerBinary)
                            .compressed(0)
                            .bytes;
                    },
                    false, false },
        CheckCase { "exponent of ten digits",
                    [] {
                        return stringProperty({ '1', 'e', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9' });
                    },
                    false, false },
        CheckCase { "exponent of ten digits one of them overlong",
                    [] {
                        return stringProperty({ '1', 'e', '9', '9', '9', '9', '9', '9', '9', '9', 0xc0, 0xb9, '9' });
                    },
                    false, false },
        CheckCase { "NaN double", [] { return doubleProperty(0x7ff8000000000000u); }, false, false },
        CheckCase { "huge binary value",
                    [] { return propertyValue(Writer().compressed(0x7fffffff).byte(varMarkerBinary).bytes); }, false,
                    false },
        CheckCase { "int cut short",
                    [] {
                        return propertyValue(Writer().compressed(5).raw({ varMarkerInt, 1, 2 }).bytes);
                    },
                    false, false },
        CheckCase { "value missing", [] { return propertyValue({}); }, false, false },
        CheckCase { "type without its zero byte",
                    [] {
                        return Bytes { 'T', 'y', 'p', 'e' };
                    },
                    false, false },
        CheckCase { "type that decodes as empty",
                    [] { return Writer().name("\x80").compressed(0).compressed(0).bytes; }, false, false },
        CheckCase { "empty property name",
                    [] { return Writer().name("T").compressed(1).name("").compressed(0).compressed(0).bytes; }, false,
                    false },
        CheckCase { "children nested above the limit", [] { return nestedChildren(maxDepth + 1); }, false, false },
        CheckCase { "arrays nested above the limit", [] { return nestedArrays(maxDepth + 1); }, false, false },
        CheckCase { "many properties above the size limit", [] { return treeOfSize(maxPrivateDataBytes + 1); }, false,
                    false },
        CheckCase { "wrapper tree with a byte above the size limit",
                    [] { return Writer().raw(wrapperTree(true)).zeros(maxPrivateDataBytes).bytes; }, false, false },
        CheckCase { "no bytes", [] { return Bytes {}; }, false, false }),
    LabelParamName());
} // namespace
