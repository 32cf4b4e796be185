#pragma once

#include <cstddef>

// The most the plug-in reads at each of its entrances from outside. Whatever
// a host, a preset file or the clipboard hands over is refused beyond its
// limit, by the failure rule that entrance already has (a host state is
// ignored, a preset file loads as "Error Loading Preset", pasted text changes
// nothing).
//
// Each limit lies far above the largest input the plug-in (or JUCE's wrapper)
// ever writes there, and far enough below the point where JUCE's readers,
// whose time grows with the square of some shapes of input (character
// references, distinct attribute names, properties), would keep a host's
// message thread busy: the slowest XML shapes known (bench/XmlShapes.h), at
// each limit, are read in a few milliseconds, up to a few thousand times as
// long as a normal input (bench/StateReadingBench.cpp measures them; the
// VST3 entrances' slowest shapes, bench/HostedStateBench.cpp).
// Plain header, no JUCE: the patched VST3 wrapper includes it too.
namespace stonemarch::limits
{
// The plug-in's own state block, as setStateInformation receives it: the
// 8-byte header, the "Root" element with six values and a zero byte, about
// 200 bytes as written.
constexpr std::size_t maxStateBlockBytes = 64 * 1024;

// JUCE's private data at the end of a VST3 state: a ValueTree with the one
// property "Bypass", about 40 bytes as written. Our decoder of it
// (Stonemarch2PrivateData.h) reads it in one pass and takes larger private
// data for malformed.
constexpr std::size_t maxPrivateDataBytes = 4 * 1024;

// The whole VST3 state stream: the state block, eight zero bytes, the private
// data, its size and JUCE's marker.
constexpr std::size_t maxVst3StateBytes = maxStateBlockBytes + maxPrivateDataBytes + 1024;

// A VST3 state stream that does not tell its size: read up to this, and
// refused when there is more. It is the same state, so the same limit.
constexpr std::size_t maxUnsizedStreamBytes = maxVst3StateBytes;

// A preset file, in bytes as stored (UTF-8, UTF-16 or Windows-1252): under
// 1 KB as saved. Decoded, a UTF-16 file takes up to half again as many bytes
// of UTF-8 and a Windows-1252 one up to three times as many, all of them in
// characters outside ASCII, which JUCE's parser reads in time proportional to
// their number; its slow shapes are ASCII, and take twice the room in UTF-16.
constexpr std::size_t maxPresetFileBytes = 64 * 1024;

// Preset text pasted from the clipboard, in bytes of UTF-8: under 1 KB as
// copied.
constexpr std::size_t maxPresetTextBytes = 64 * 1024;

// The longest preset name, in characters, that a preset file or text may
// bring in; a longer one is cut to this. Names the plug-in gives are at most
// 31 characters. The bound keeps every preset text the plug-in copies (each
// character escaped in at most 10 bytes) well inside maxPresetTextBytes, so
// that what it copies it can paste back.
constexpr int maxPresetNameLength = 1024;
} // namespace stonemarch::limits
