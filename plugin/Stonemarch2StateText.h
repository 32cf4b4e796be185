#pragma once

#include <juce_core/juce_core.h>

// Number texts of the host state and the preset files, the readers for the
// numbers and indices found in them, the form of the host state block, and the
// release of the names that reading XML leaves in JUCE's string pool.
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
// that does not begin with a number, "nan" and "inf" included, and negative
// zero for a negative zero ("-0", which JUCE reads as 0).
double readLeadingNumber(const juce::String& text);

// An index as C's atoi reads it: leading white space, an optional sign, then
// decimal digits up to the first other character; 0 when there are none.
// Values beyond the int range saturate at its ends.
int readLeadingInt(const juce::String& text);

// A parameter value read from a host state, a preset file or preset text, or
// sent by the host, limited to 0..1 and narrowed to float. False for NaN: that
// parameter keeps the value it has.
bool limitRestoredValue(double number, float& value);

// The first four bytes of a host state block, 'V', 'C', '2' and '!', read as
// one little-endian number: the magic number of JUCE's XML state block.
constexpr juce::uint32 stateBlockMagic = 0x21324356u;

// isParsableXmlText for the text that JUCE's getXmlFromBinary would parse from
// this state block; true for a block it would refuse anyway.
bool stateBlockIsParsable(const void* data, int sizeInBytes);

// When it goes, drops from JUCE's process-wide string pool every name that
// nothing refers to any more. JUCE puts each tag and attribute name it parses
// into that pool (XmlElement's tags and Identifier both take their text from
// it), a sorted array into which every new name is inserted; JUCE empties it
// only once its approximate clock has moved on, which nothing in a hosted
// bundle does. Without this the names of every input read from outside would
// stay, and each read would take longer than the one before it. Declared
// before the parsed document, so that it goes after the document and its
// elements. Names still in use anywhere in the process (other instances, other
// threads, JUCE itself) hold a reference of their own and stay; the pool's own
// lock guards the collection. Never on the audio thread: it takes that lock
// and frees memory.
class ScopedPooledNameRelease
{
public:
    ScopedPooledNameRelease() = default;
    ~ScopedPooledNameRelease();

    ScopedPooledNameRelease(const ScopedPooledNameRelease&) = delete;
    ScopedPooledNameRelease& operator=(const ScopedPooledNameRelease&) = delete;
};
} // namespace stonemarch
