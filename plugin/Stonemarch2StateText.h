#pragma once

#include <juce_core/juce_core.h>

// Number texts of the host state and the preset files, and the readers for
// the numbers and indices found in them.
namespace stonemarch
{
// A host-state value: the standard stream's default format in the classic
// locale, at most 6 significant digits ("0.5", "0.333333", "1", "1e-05").
juce::String stateValueText(float value);

// A preset value: the float widened to double in C's %.20g format (the C
// locale, whatever locale the host has set): 20 significant digits, which
// always read back as the same float.
juce::String presetValueText(float value);

// The number a text begins with, as juce::String::getDoubleValue reads it
// (leading blanks skipped; sign, digits, fraction, exponent), but 0 for a text
// that does not begin with a number, "nan" and "inf" included.
double readLeadingNumber(const juce::String& text);

// An index as C's atoi reads it: leading white space, an optional sign, then
// decimal digits up to the first other character; 0 when there are none.
// Values beyond the int range saturate at its ends.
int readLeadingInt(const juce::String& text);

// A parameter value read from a host state, a preset file or preset text,
// limited to 0..1 and narrowed to float. False for NaN: that parameter keeps
// the value it has.
bool limitRestoredValue(double number, float& value);

// True when JUCE's XML parser can be given this text (up to numBytes, or up to
// a zero byte) safely. The text is checked the way JUCE's XmlDocument walks
// it, without recursion, and anything outside the plain XML the plug-in
// writes, or a person would write by hand, is refused:
// - UTF-8 that is broken or not in its shortest form: the parser walks the
//   text by UTF-8 lead bytes, reads past its end, and decodes an overlong
//   '<' or zero byte as the character itself;
// - elements nested more than maxXmlElementDepth deep: the parser recurses
//   once per level and would overflow the stack;
// - an '&' that does not begin a complete reference ("&amp;", "&name;",
//   "&#65;", "&#x41;"): a numeric one cut short steps past the zero byte that
//   ends the text, and a named one can expand into markup that is parsed again;
// - a processing instruction ("<?"), CDATA or any other "<!" that is not a
//   comment inside the root element, and a DTD: the parser loops forever on
//   an instruction followed by text, and expands declared entities;
// - a start tag that the parser would read differently from the checker
//   (blanks after '<', an attribute without '=' or quotes, a comment inside
//   the tag), and a text that ends inside the root element.
// What follows the root element is not read by the parser and not checked,
// apart from its UTF-8.
bool isParsableXmlText(const char* data, int numBytes);

// The deepest nesting of elements isParsableXmlText lets through: the root
// element counts as 1. The state and the presets the plug-in writes need 2.
constexpr int maxXmlElementDepth = 64;

// isParsableXmlText for the text that JUCE's getXmlFromBinary would parse from
// this state block; true for a block it would refuse anyway.
bool stateBlockIsParsable(const void* data, int sizeInBytes);
} // namespace stonemarch
