#pragma once

// The safety scan that every XML text from outside passes before JUCE's
// XmlDocument sees it. It walks the text the way JUCE 7.0.5's XmlDocument
// (juce_core/xml/juce_XmlDocument.cpp) parses it, and decodes UTF-8 the way
// juce_CharPointer_UTF8.h does; both files are pinned by checksum in
// cmake/StonemarchJuceSourcePins.cmake, which stops the build when JUCE
// changes either of them, so that this copy is re-checked against the new one.
namespace stonemarch
{
// True when JUCE's XML parser can be given this text (up to numBytes, or up to
// a zero byte) safely. The text is checked the way JUCE's XmlDocument walks
// it, without recursion, and anything outside the plain XML the plug-in
// writes, or a person would write by hand, is refused:
// - UTF-8 that is broken or not in its shortest form: the parser walks the
//   text by UTF-8 lead bytes, reads past its end, and decodes an overlong
//   '<' or zero byte as the character itself;
// - elements nested more than maxXmlElementDepth deep: the parser recurses
//   once per level and would overflow the stack;
// - an '&' that does not begin a complete reference to one of the five
//   predefined entities (amp, lt, gt, quot, apos, exactly so) or to a
//   character ("&#65;", "&#x41;"): a numeric one cut short steps past the zero
//   byte that ends the text, and the parser keeps any other named one as text,
//   copying the whole value once per reference (without a DTD no other entity
//   is declared, so the document is not well-formed anyway);
// - a processing instruction ("<?"), CDATA or any other "<!" that is not a
//   comment inside the root element, and a DTD: the parser loops forever on
//   an instruction followed by text, and expands declared entities;
// - a start tag that the parser would read differently from the checker
//   (blanks after '<', an attribute without '=' or quotes, a comment inside
//   the tag), and a text that ends inside the root element.
// What follows the root element is not read by the parser and not checked,
// apart from its UTF-8.
//
// The time taken grows with the length of the text alone; the callers bound
// that length (Stonemarch2InputLimits.h) because JUCE's parser itself takes
// time in the square of some shapes of text.
bool isParsableXmlText(const char* data, int numBytes);

// The deepest nesting of elements isParsableXmlText lets through: the root
// element counts as 1. The state and the presets the plug-in writes need 2.
constexpr int maxXmlElementDepth = 64;
} // namespace stonemarch
