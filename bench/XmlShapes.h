#pragma once

// The slowest shapes of XML text known for JUCE's parser, made to an exact
// size for each of the plug-in's XML entrances: the host state block, a preset
// file (UTF-8, UTF-16 or Windows-1252) and pasted preset text. The benchmark
// times them at each entrance's limit; the tests check that each is applied
// at the limit and refused one byte over it.
//
// Where JUCE's parser spends its time:
// - an attribute value grows by one reallocation and copy per reference and
//   per run of plain characters between references (juce::String grows to the
//   exact size asked for), so a value made of references costs the square of
//   its length;
// - every tag and attribute name goes into JUCE's process-wide string pool, a
//   sorted array: names in descending order are each inserted at its front
//   (each entrance empties the pool of them again once it has read its input,
//   so that inputs of ever new names do not cost ever more; makeNamesInput
//   makes such inputs);
// - a reference to an entity that is not declared is kept as text, the value
//   copied once per reference; such a document is not well-formed, and every
//   entrance refuses it before JUCE's parser sees it;
// - each nesting level is one recursion, and every child of the host state
//   is applied as a parameter change.

#include "Stonemarch2InputLimits.h"
#include "Stonemarch2XmlPreScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stonemarch::xmlshapes
{
enum class Entrance
{
    stateBlock,
    presetFile,
    presetText
};

// How a preset file stores its text. The other entrances are UTF-8.
enum class Encoding
{
    utf8,
    utf16,       // little-endian, with a byte order mark
    windows1252, // what JUCE decodes a file as when it is not UTF-8
};

enum class Shape
{
    references,                  // an attribute value of "&amp;", "&lt;" and "&#65;"
    referencesBetweenCharacters, // an attribute value of "&amp;" and '\u20ac' in turn
    referencesInText,            // element text of character references
    attributeNames,              // one element with distinct attribute names, descending
    tagNames,                    // empty children with distinct tag names, descending
    deepNesting,                 // elements nested to the depth limit, again and again
    wideWithText,                // very many children holding text
    wideEmpty,                   // very many empty children
    nonAsciiText,                // a name (or a value's text) of '\u20ac', three bytes in UTF-8
    undefinedReferences,         // an attribute value of "&a;" and '\u20ac' in turn: not well-formed
};

// Whether the entrances apply a shape (at their limit) or refuse it at any
// size, as XML that is not well-formed.
inline bool isWellFormed(Shape shape)
{
    return shape != Shape::undefinedReferences;
}

// What an entrance is handed, and what it should then hold.
struct Input
{
    // The whole state block, the file's bytes, or the text in UTF-8.
    std::string bytes;
    // Presets: the name in UTF-8 once loaded, already cut to the name limit.
    std::string presetName;
};

// The limit of an entrance, in bytes.
inline std::size_t limitOf(Entrance entrance)
{
    switch (entrance)
    {
        case Entrance::stateBlock:
            return limits::maxStateBlockBytes;
        case Entrance::presetFile:
            return limits::maxPresetFileBytes;
        case Entrance::presetText:
        default:
            return limits::maxPresetTextBytes;
    }
}

// One shape at one entrance, with names for listings: "StateBlock",
// "References".
struct Case
{
    const char* entranceName;
    Entrance entrance;
    Encoding encoding;
    const char* shapeName;
    Shape shape;
};

// An entrance, with a preset file's encoding, and its name for listings:
// "StateBlock", "PresetFileUtf16".
struct EntranceName
{
    const char* name;
    Entrance entrance;
    Encoding encoding;
};

// Every entrance, a preset file in each of its encodings.
inline std::vector<EntranceName> allEntrances()
{
    return {
        { "StateBlock", Entrance::stateBlock, Encoding::utf8 },
        { "PresetFile", Entrance::presetFile, Encoding::utf8 },
        { "PresetFileUtf16", Entrance::presetFile, Encoding::utf16 },
        { "PresetFileWindows1252", Entrance::presetFile, Encoding::windows1252 },
        { "PresetText", Entrance::presetText, Encoding::utf8 },
    };
}

// Every shape at every entrance and every encoding of a preset file; the
// Windows-1252 file only where characters outside ASCII make a difference.
inline std::vector<Case> allCases()
{
    struct ShapeName
    {
        const char* name;
        Shape shape;
    };
    const ShapeName shapes[] = {
        { "References", Shape::references },
        { "ReferencesBetweenCharacters", Shape::referencesBetweenCharacters },
        { "ReferencesInText", Shape::referencesInText },
        { "AttributeNames", Shape::attributeNames },
        { "TagNames", Shape::tagNames },
        { "DeepNesting", Shape::deepNesting },
        { "WideWithText", Shape::wideWithText },
        { "WideEmpty", Shape::wideEmpty },
        { "NonAsciiText", Shape::nonAsciiText },
        { "UndefinedReferences", Shape::undefinedReferences },
    };

    std::vector<Case> cases;
    for (const auto& e : allEntrances())
        for (const auto& s : shapes)
        {
            if (e.encoding == Encoding::windows1252 && s.shape != Shape::nonAsciiText
                && s.shape != Shape::referencesBetweenCharacters && s.shape != Shape::undefinedReferences)
                continue;
            cases.push_back({ e.name, e.entrance, e.encoding, s.name, s.shape });
        }
    return cases;
}

namespace detail
{
inline const std::string euro = "\xe2\x82\xac";

inline std::string repeated(const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// Characters of a UTF-8 text made of ASCII and the euro sign.
inline std::size_t countCharacters(const std::string& utf8)
{
    std::size_t characters = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++characters;
    return characters;
}

// Bytes of such a text once stored.
inline std::size_t storedSize(const std::string& utf8, Encoding encoding)
{
    switch (encoding)
    {
        case Encoding::utf16:
            return 2 * countCharacters(utf8);
        case Encoding::windows1252:
            return countCharacters(utf8);
        case Encoding::utf8:
        default:
            return utf8.size();
    }
}

// Such a text cut to its first count characters.
inline std::string firstCharacters(const std::string& utf8, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xc0) != 0x80 && ++characters > count)
            return utf8.substr(0, i);
    return utf8;
}

// Blanks that take the stored size of a text up to target bytes.
inline void padTo(std::string& text, std::size_t target, Encoding encoding)
{
    const std::size_t size = storedSize(text, encoding);
    const std::size_t perBlank = encoding == Encoding::utf16 ? 2 : 1;
    if (size < target)
        text.append((target - size) / perBlank, ' ');
}

inline std::string encode(const std::string& utf8, Encoding encoding)
{
    if (encoding == Encoding::utf8)
        return utf8;

    std::string out = encoding == Encoding::utf16 ? std::string("\xff\xfe") : std::string();
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const bool isEuro = utf8.compare(i, 3, euro) == 0;
        if (encoding == Encoding::utf16)
        {
            out += isEuro ? '\xac' : utf8[i];
            out += isEuro ? '\x20' : '\0';
        }
        else
            out += isEuro ? '\x80' : utf8[i];
        if (isEuro)
            i += 2;
    }
    return out;
}

// Distinct XML names, shortest first, each beginning with prefix, as many as
// fit in budget bytes when each costs its length plus extra; handed back in
// descending order, so that each goes to the front of JUCE's sorted string
// pool. Names that read as a parameter index or are a preset attribute are
// left out (a prefix must not begin with a digit either).
inline std::vector<std::string> descendingNames(std::size_t budget, std::size_t extra, const std::string& prefix = {})
{
    const std::string alphabet = "-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> names;
    std::vector<std::string> shorter { prefix };
    std::size_t used = 0;

    for (std::size_t length = prefix.size() + 1; used + length + extra <= budget; ++length)
    {
        std::vector<std::string> current;
        for (const auto& start : shorter)
        {
            for (const char c : alphabet)
            {
                const std::string name = start + c;
                if (name[0] >= '0' && name[0] <= '9')
                    continue;
                if (used + length + extra > budget)
                    break;
                used += length + extra;
                names.push_back(name);
                current.push_back(name);
            }
        }
        shorter = std::move(current);
    }

    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a > b; });
    return names;
}

// head + as many units as fit + tail, padded with blanks after the tail to
// exactly target bytes once stored.
inline std::string fill(const std::string& head, const std::string& unit, const std::string& tail, std::size_t target,
                        Encoding encoding)
{
    const std::size_t fixed = storedSize(head + tail, encoding);
    const std::size_t unitSize = storedSize(unit, encoding);
    const std::size_t count = target > fixed ? (target - fixed) / unitSize : 0;
    std::string text = head + repeated(unit, static_cast<int>(count)) + tail;
    padTo(text, target, encoding);
    return text;
}

inline std::string withNames(const std::string& head, const std::string& before, const std::string& after,
                             const std::string& tail, std::size_t target, Encoding encoding,
                             const std::string& prefix = {})
{
    const std::size_t perByte = encoding == Encoding::utf16 ? 2 : 1;
    const std::size_t fixed = storedSize(head + tail, encoding);
    const std::size_t budget = target > fixed ? (target - fixed) / perByte : 0;
    std::string text = head;
    for (const auto& name : descendingNames(budget, before.size() + after.size(), prefix))
        text += before + name + after;
    text += tail;
    padTo(text, target, encoding);
    return text;
}
} // namespace detail

// The XML text of a shape whose stored form takes exactly target bytes.
// Host state: parameter 3 ends at 0.75. Presets: every value is 0.25 and the
// name is presetName.
inline std::string shapeText(Shape shape, bool preset, std::size_t target, Encoding encoding, std::string& presetName)
{
    using namespace detail;
    const std::string values = " 0=\"0.25\" 1=\"0.25\" 2=\"0.25\" 3=\"0.25\" 4=\"0.25\" 5=\"0.25\"";
    const std::string presetHead = "<SM2PresetFile pluginVersion=\"2.0.1\"" + values + " presetName=\"";
    presetName = "Shape";

    // What the shape puts into the name, decoded and cut as the plug-in cuts
    // it (every shape holds more than the name limit).
    auto nameFrom = [&](const std::string& decodedUnit)
    {
        const int count = limits::maxPresetNameLength;
        presetName = firstCharacters(repeated(decodedUnit, count), static_cast<std::size_t>(count));
    };

    switch (shape)
    {
        case Shape::references:
            if (preset)
            {
                nameFrom("&<A");
                return fill(presetHead, "&amp;&lt;&#65;", "\"/>", target, encoding);
            }
            return fill("<Root a=\"", "&amp;&lt;&#65;", "\"><3>0.75</3></Root>", target, encoding);

        case Shape::referencesBetweenCharacters:
            if (preset)
            {
                nameFrom("&" + euro);
                return fill(presetHead, "&amp;" + euro, "\"/>", target, encoding);
            }
            return fill("<Root a=\"", "&amp;" + euro, "\"><3>0.75</3></Root>", target, encoding);

        case Shape::referencesInText:
            if (preset)
                return fill(presetHead + "Shape\">", "&amp;&lt;&#65;", "</SM2PresetFile>", target, encoding);
            return fill("<Root><3>0.75", "&amp;&lt;&#65;", "</3></Root>", target, encoding);

        case Shape::attributeNames:
            if (preset)
                return withNames(presetHead + "Shape\"", "", "=\"\"", "/>", target, encoding);
            return withNames("<Root ", "", "=\"\"", "><3>0.75</3></Root>", target, encoding);

        case Shape::tagNames:
            if (preset)
                return withNames(presetHead + "Shape\">", "<", "/>", "</SM2PresetFile>", target, encoding);
            return withNames("<Root>", "<", "/>", "<3>0.75</3></Root>", target, encoding);

        case Shape::deepNesting:
        {
            if (preset)
            {
                const int levels = maxXmlElementDepth - 1;
                return fill(presetHead + "Shape\">", repeated("<a>", levels) + repeated("</a>", levels),
                            "</SM2PresetFile>", target, encoding);
            }
            const int levels = maxXmlElementDepth - 2;
            return fill("<Root>", "<3>" + repeated("<a>", levels) + "0.75" + repeated("</a>", levels) + "</3>",
                        "</Root>", target, encoding);
        }

        case Shape::wideWithText:
            if (preset)
                return fill(presetHead + "Shape\">", "<a>x</a>", "</SM2PresetFile>", target, encoding);
            return fill("<Root>", "<3>0.75</3>", "</Root>", target, encoding);

        case Shape::wideEmpty:
            if (preset)
                return fill(presetHead + "Shape\">", "<a/>", "</SM2PresetFile>", target, encoding);
            return fill("<Root>", "<a/>", "<3>0.75</3></Root>", target, encoding);

        case Shape::undefinedReferences:
            if (preset)
                return fill(presetHead, "&a;" + euro, "\"/>", target, encoding);
            return fill("<Root a=\"", "&a;" + euro, "\"><3>0.75</3></Root>", target, encoding);

        case Shape::nonAsciiText:
        default:
            if (preset)
            {
                nameFrom(euro);
                return fill(presetHead, euro, "\"/>", target, encoding);
            }
            return fill("<Root><3>0.75", euro, "</3></Root>", target, encoding);
    }
}

namespace detail
{
// What an entrance is handed, taking exactly size bytes, around the text that
// makeText (preset, target, encoding) makes to take target bytes once stored:
// the whole block, the whole file, or the text's UTF-8. A UTF-16 file of an
// odd size ends in a stray byte, which JUCE's decoder drops.
template <typename MakeText>
std::string wrap(Entrance entrance, Encoding encoding, std::size_t size, MakeText makeText)
{
    if (entrance == Entrance::stateBlock)
    {
        // The magic number, the text's length, the text, a zero byte.
        const std::size_t textSize = size - 9;
        const std::string text = makeText(false, textSize, Encoding::utf8);
        std::string bytes = "VC2!";
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((textSize >> (8 * i)) & 0xff);
        bytes += text;
        bytes += '\0';
        return bytes;
    }

    if (entrance == Entrance::presetText)
        encoding = Encoding::utf8;

    const std::size_t bom = encoding == Encoding::utf16 ? 2 : 0;
    const std::size_t textSize = encoding == Encoding::utf16 ? (size - bom) / 2 * 2 : size;
    std::string bytes = encode(makeText(true, textSize, encoding), encoding);
    if (bytes.size() < size)
        bytes += ' ';
    return bytes;
}
} // namespace detail

// A shape for an entrance whose input takes exactly size bytes.
inline Input makeInput(Shape shape, Entrance entrance, Encoding encoding, std::size_t size)
{
    Input input;
    input.bytes = detail::wrap(entrance, encoding, size,
                               [&](bool preset, std::size_t target, Encoding textEncoding)
                               { return shapeText(shape, preset, target, textEncoding, input.presetName); });
    return input;
}

// An input of the most names that fit in size bytes, every one beginning with
// prefix (letters, at least one): the tags of empty children in a host state,
// the attributes of the element in a preset. Inputs made with different
// prefixes share no name. The preset is named "Names\u20ac", so that a
// Windows-1252 file holds a character that JUCE decodes as such.
inline Input makeNamesInput(Entrance entrance, Encoding encoding, std::size_t size, const std::string& prefix)
{
    using namespace detail;
    Input input;
    input.presetName = "Names" + euro;
    input.bytes = wrap(entrance, encoding, size,
                       [&](bool preset, std::size_t target, Encoding textEncoding)
                       {
                           if (preset)
                               return withNames("<SM2PresetFile presetName=\"" + input.presetName
                                                    + "\" 0=\"0.25\" 1=\"0.25\" 2=\"0.25\" 3=\"0.25\" 4=\"0.25\" "
                                                      "5=\"0.25\" ",
                                                "", "=\"\"", "/>", target, textEncoding, prefix);
                           return withNames("<Root>", "<", "/>", "<3>0.75</3></Root>", target, textEncoding, prefix);
                       });
    return input;
}
} // namespace stonemarch::xmlshapes
