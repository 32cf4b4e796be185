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

// True when JUCE's XML parser can be given this text (up to numBytes, or up to
// a zero byte) safely. Three kinds of text are refused, none of which the
// plug-in's own formats contain:
// - broken UTF-8: the parser walks the text by UTF-8 lead bytes and reads past
//   its end (clipboard text and host state blocks may hold any bytes);
// - a processing instruction ("<?") after the root element has begun: one
//   followed by text inside an element sends the parser into an endless loop;
// - a "<!" that does not open a comment (DOCTYPE, ENTITY, CDATA): declared
//   entities can refer to themselves and recurse without end.
bool isParsableXmlText(const char* data, int numBytes);

// isParsableXmlText for the text that JUCE's getXmlFromBinary would parse from
// this state block; true for a block it would refuse anyway.
bool stateBlockIsParsable(const void* data, int sizeInBytes);
} // namespace stonemarch
