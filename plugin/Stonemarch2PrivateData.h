#pragma once

#include <cstddef>
#include <optional>

// JUCE's private data at the end of a VST3 state, read by our own decoder:
// JUCE's VST3 wrapper (our patched copy of it) gets the bypass state from it
// here instead of handing the host's bytes to juce::ValueTree::readFromData.
//
// The wrapper writes one tree (writeJucePrivateStateInformation): a ValueTree
// of type "JUCEPrivateData" with the one property "Bypass" = var(bool), in
// ValueTree::writeToStream's form:
//   tree      type name, property count, properties, child count, children
//   name      UTF-8 bytes and a zero byte
//   count     OutputStream::writeCompressedInt: a byte holding the number of
//             value bytes (0 to 4; its top bit the sign), then those bytes,
//             little-endian, the last one not zero
//   property  name, then a var: a count (its size), a marker byte and
//             (size - 1) bytes of content, as var::writeToStream writes each type
// Nothing else of the tree is used; the wrapper reads nothing but "Bypass"
// from it.
//
// The decoder reads that form strictly, as JUCE's writer writes it: each count
// non-negative and in its shortest form and checked against what remains
// before it is used; each name and string non-empty where JUCE's can't be
// empty, strict UTF-8 (no overlong forms, surrogates or cut sequences), with
// nothing after its zero byte; each var's size exactly its marker's content;
// no other markers; arrays nested at most maxArrayDepth deep; and the tree
// ending exactly where the data ends. It allocates nothing and reads each
// byte once.
//
// Plain C++, no JUCE: the patched wrapper, the tests and a fuzz target use it.
namespace stonemarch
{
namespace privatedata
{
// The deepest nesting of arrays read in a property's value, counting an array
// that is the value itself as level 1. The wrapper writes no arrays.
constexpr int maxArrayDepth = 32;
} // namespace privatedata

// The bypass state that JUCE's wrapper stores in the private data of
// numBytes bytes at data, or nothing when the data is malformed (or larger
// than limits::maxPrivateDataBytes): the wrapper then leaves the bypass as it
// is.
//
// A well-formed tree without a property "Bypass" turns the bypass off, as
// JUCE's wrapper does. The value of "Bypass" is read as var's conversion to
// bool reads each type: an int, an int64 or a double is true when it is not 0
// (a NaN is true); a bool is itself; a string is true when
// String::getIntValue reads it as other than 0 (it is atoi: white space, an
// optional sign and decimal digits, the value held at the range of a 64-bit
// long and then cut to its low 32 bits) or when it is "true" or "yes" in any
// case of ASCII letters, white space around it ignored; an array is true;
// binary data, undefined and void are false. White space is the ASCII one
// (space, tab, line feed, vertical tab, form feed and carriage return),
// whatever the process's locale: JUCE takes it from isspace and iswspace and
// folds case with towupper, which in a UTF-8 locale also see Unicode spaces
// and fold letters such as U+017F to ASCII. Property names compare exactly,
// byte for byte. A "Bypass" that comes more than once takes the last value,
// except where NamedValueSet::set keeps the earlier one: two doubles less than
// the double epsilon apart.
std::optional<bool> readPrivateBypass(const void* data, std::size_t numBytes);
} // namespace stonemarch
