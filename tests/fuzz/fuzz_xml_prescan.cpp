// libFuzzer target, differential: whatever text the XML pre-scan lets through
// (at most the size of the largest preset text) JUCE's XmlDocument parses
// without a sanitizer report, within libFuzzer's time limit (-timeout), into
// an element nested no deeper than the pre-scan allows, and without reporting
// an error, not even one it reads on after (a reference to an entity that is
// not declared, which it keeps as text, or an illegal character reference).

#include "Stonemarch2InputLimits.h"
#include "Stonemarch2XmlPreScan.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The depth of the deepest element, walked without recursion; the root
// counts as 1, text nodes do not count.
int depthOf(const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> toVisit { { &root, 1 } };

    while (!toVisit.empty())
    {
        const auto [element, depth] = toVisit.back();
        toVisit.pop_back();
        if (depth > deepest)
            deepest = depth;
        // Text nodes are children too, but the parser reads them in the
        // element that holds them, without going a level deeper.
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                toVisit.emplace_back(child, depth + 1);
    }

    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > stonemarch::limits::maxPresetTextBytes)
        return 0;

    const auto* text = reinterpret_cast<const char*>(data);
    if (!stonemarch::isParsableXmlText(text, static_cast<int>(size)))
        return 0;

    // As the entrances hand it over: the UTF-8 up to its first zero byte, in
    // a juce::String.
    juce::XmlDocument document(juce::String::fromUTF8(text, static_cast<int>(size)));
    const std::unique_ptr<juce::XmlElement> root = document.getDocumentElement();

    if (root != nullptr && depthOf(*root) > stonemarch::maxXmlElementDepth)
    {
        std::fprintf(stderr, "fuzz_xml_prescan: the parser built elements %d deep\n", depthOf(*root));
        __builtin_trap();
    }

    // An empty text is let through: the parser finds nothing in it.
    if (size > 0 && (root == nullptr || document.getLastParseError().isNotEmpty()))
    {
        std::fprintf(stderr, "fuzz_xml_prescan: the parser reported \"%s\"%s\n",
                     document.getLastParseError().toRawUTF8(), root == nullptr ? " and no element" : "");
        __builtin_trap();
    }
    return 0;
}
