#pragma once

#include "Stonemarch2InputLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The check that JUCE's VST3 wrapper (our patched copy of it) runs on the
// private data at the end of a host's state before it hands that data to
// juce::ValueTree::readFromData.
//
// That reader trusts every count and length in its data: it reserves room for
// as many children as the data claims, loops as many times as a property or
// array count says even after the data has run out, allocates binary values of
// the size they claim, negates a compressed integer of -2^31 (undefined
// behaviour, and in practice a loop of 2^31 turns) and recurses once per level.
// The private data comes from the host, so it is walked here first, the way
// the reader walks it but without allocating, and read only when every count
// and length fits in what remains of it, no count is negative, the nesting
// stays shallow and the whole is at most limits::maxPrivateDataBytes.
//
// The reader also compares the two values of a property whose name comes
// twice, which turns values into one another's types; the values whose
// conversions are undefined behaviour in JUCE are refused as well (see
// walkVar), and so is what would make a name decode as empty.
//
// The walk copies the readers of JUCE 7.0.5 byte for byte:
// ValueTree::readFromStream (juce_data_structures/values/juce_ValueTree.cpp),
// var::readFromStream and the conversions of var (juce_core/containers/
// juce_Variant.cpp), InputStream::readCompressedInt and readString
// (juce_core/streams/juce_InputStream.cpp), and where it refuses values,
// CharPointer_UTF8::getAndAdvance (juce_core/text/juce_CharPointer_UTF8.h),
// CharacterFunctions::readDoubleValue
// (juce_core/text/juce_CharacterFunctions.h), serialiseDouble
// (juce_core/text/juce_String.cpp) and MemoryBlock::matches
// (juce_core/memory/juce_MemoryBlock.cpp). cmake/StonemarchJuceSourcePins.cmake
// pins those files by checksum and stops the build when a JUCE update changes
// them: this walk must then be checked against the new readers.
//
// Plain C++, no JUCE: the patched wrapper, the tests and a fuzz target include it.
namespace stonemarch
{
// What the check finds in a block of private data.
struct PrivateDataReading
{
    // The reader may be given the block: it then reads nothing beyond it,
    // allocates no more than a few times its size and finishes quickly.
    bool safe = false;

    // Only when safe: whether the reader returns a valid tree (one whose type
    // is not empty) ...
    bool validTree = false;

    // ... and how many bytes of the block it consumes.
    std::size_t bytesRead = 0;
};

namespace privatedata
{
// The deepest nesting of trees and arrays read, counting the outermost tree
// as level 0. What JUCE's wrapper writes is one tree with no children.
constexpr int maxDepth = 32;

// The longest run of decimal digits let through in a string value. JUCE
// reads a string as a double when it compares it with a number:
// CharacterFunctions::readDoubleValue adds up the exponent's digits in an
// int, undefined behaviour from ten digits on.
constexpr std::size_t maxDigitRun = 9;

// var::readFromStream's type markers (juce_Variant.cpp).
enum Marker : std::uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

// Whether the UTF-8 text holds more than maxDigitRun digits in a row, its
// characters decoded as CharPointer_UTF8::getAndAdvance decodes them (which
// takes overlong forms, so digits may hide in bytes above 0x7f).
inline bool hasLongDigitRun(const std::uint8_t* text, std::size_t length)
{
    std::size_t run = 0;
    std::size_t i = 0;

    while (i < length)
    {
        std::uint32_t c = text[i++];

        if (c >= 0x80)
        {
            std::uint32_t mask = 0x7f;
            std::uint32_t bit = 0x40;
            int numExtraBytes = 0;

            while ((c & bit) != 0 && bit > 0x8)
            {
                mask >>= 1;
                ++numExtraBytes;
                bit >>= 1;
            }

            c &= mask;

            for (; numExtraBytes > 0 && i < length && (text[i] & 0xc0) == 0x80; --numExtraBytes)
                c = (c << 6) | (text[i++] & 0x3fu);
        }

        run = c >= '0' && c <= '9' ? run + 1 : 0;

        if (run > maxDigitRun)
            return true;
    }

    return false;
}

// Whether the eight little-endian bytes are a NaN: JUCE's serialiseDouble,
// which writes a double as a string to compare it with one, casts a NaN to
// int (undefined behaviour).
inline bool isNaN(const std::uint8_t* bytes)
{
    std::uint64_t bits = 0;

    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);

    constexpr std::uint64_t exponentBits = 0x7ff0000000000000u;
    constexpr std::uint64_t mantissaBits = 0x000fffffffffffffu;
    return (bits & exponentBits) == exponentBits && (bits & mantissaBits) != 0;
}

class Walker
{
public:
    Walker(const std::uint8_t* bytes, std::size_t size)
        : data(bytes),
          numBytes(size)
    {
    }

    std::size_t position() const { return pos; }

    // As ValueTree::readFromStream. False when the reader must not be given the
    // data; otherwise isValid tells whether it returns a valid tree.
    bool walkTree(int depth, bool& isValid)
    {
        bool typeIsEmpty = true;

        if (!readName(typeIsEmpty))
            return false;

        isValid = !typeIsEmpty;

        // The reader returns an invalid tree here, having read just the type.
        if (typeIsEmpty)
            return true;

        if (depth > maxDepth)
            return false;

        std::size_t numProperties = 0;

        // Each property takes at least three bytes: a name of one character,
        // its terminating zero and a value size of zero.
        if (!readCount(numProperties) || numProperties > remaining() / 3)
            return false;

        for (std::size_t i = 0; i < numProperties; ++i)
        {
            bool nameIsEmpty = true;

            // The reader skips a property without a name (without reading
            // its value) and calls the data corrupt.
            if (!readName(nameIsEmpty) || nameIsEmpty)
                return false;

            if (!walkVar(depth))
                return false;
        }

        std::size_t numChildren = 0;

        // The reader reserves room for this many children before it reads
        // one; each takes at least one byte.
        if (!readCount(numChildren) || numChildren > remaining())
            return false;

        for (std::size_t i = 0; i < numChildren; ++i)
        {
            bool childIsValid = false;

            if (!walkTree(depth + 1, childIsValid))
                return false;

            // The reader stops reading this tree's children at an invalid one.
            if (!childIsValid)
                return true;
        }

        return true;
    }

private:
    const std::uint8_t* data;
    std::size_t numBytes;
    std::size_t pos = 0;

    // Never underflows: pos only grows through skip and readByte, which keep
    // it within numBytes.
    std::size_t remaining() const { return numBytes - pos; }

    bool skip(std::size_t n)
    {
        if (n > remaining())
            return false;

        pos += n;
        return true;
    }

    bool readByte(std::uint8_t& result)
    {
        if (remaining() == 0)
            return false;

        result = data[pos++];
        return true;
    }

    // As InputStream::readCompressedInt, read as a count or a size: a size
    // byte, its low 7 bits the number of little-endian bytes that follow (at
    // most four), its top bit the sign. False where the reader would run out
    // of data, where it would call the data corrupt (more than four bytes),
    // and for every value it would see as negative (a set sign bit, or four
    // bytes above 0x7fffffff): the reader has no use for negative counts and
    // turns -2^31 into undefined behaviour.
    bool readCount(std::size_t& result)
    {
        std::uint8_t sizeByte = 0;

        if (!readByte(sizeByte))
            return false;

        const unsigned numValueBytes = sizeByte & 0x7fu;

        if (numValueBytes > 4 || numValueBytes > remaining())
            return false;

        std::uint32_t value = 0;

        for (unsigned i = 0; i < numValueBytes; ++i)
            value |= static_cast<std::uint32_t>(data[pos + i]) << (8 * i);

        pos += numValueBytes;

        const bool isNegative = (sizeByte & 0x80u) != 0;

        // A set sign bit on zero is zero all the same.
        if ((isNegative && value != 0) || value > 0x7fffffffu)
            return false;

        result = value;
        return true;
    }

    // As InputStream::readString: the bytes up to a zero byte, which must
    // come before the data ends (the reader would make one up). The reader
    // decodes the bytes as UTF-8 and some bytes above 0x7f decode as a
    // character 0, which makes the name empty: a name that begins with one
    // of them is refused, so that isEmpty is exactly what the reader sees.
    bool readName(bool& isEmpty)
    {
        const auto* start = data + pos;
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, remaining()));

        if (end == nullptr || *start >= 0x80)
            return false;

        isEmpty = end == start;
        pos += static_cast<std::size_t>(end - start) + 1;
        return true;
    }

    // As var::readFromStream: a size, then (when the size is above 0) a
    // marker and the value.
    bool walkVar(int depth)
    {
        std::size_t size = 0;

        if (!readCount(size))
            return false;

        // The reader returns a void value having read just the size.
        if (size == 0)
            return true;

        std::uint8_t marker = 0;

        if (!readByte(marker))
            return false;

        switch (marker)
        {
            // These are read by their type, whatever the size says.
            case markerInt:
                return skip(4);
            case markerInt64:
                return skip(8);
            case markerDouble:
                return remaining() >= 8 && !isNaN(data + pos) && skip(8);
            case markerBoolTrue:
            case markerBoolFalse:
                return true;

            case markerArray:
            {
                if (depth >= maxDepth)
                    return false;

                std::size_t count = 0;

                // Each element takes at least one byte (a size of zero).
                if (!readCount(count) || count > remaining())
                    return false;

                for (std::size_t i = 0; i < count; ++i)
                    if (!walkVar(depth + 1))
                        return false;

                return true;
            }

            case markerString:
                return size - 1 <= remaining() && !hasLongDigitRun(data + pos, size - 1) && skip(size - 1);

            // An empty binary block is refused: when a property name comes
            // twice, the reader compares the two values, and two empty blocks
            // are compared with memcmp on null pointers (undefined behaviour).
            // JUCE's wrapper writes no binary values.
            case markerBinary:
                return size > 1 && skip(size - 1);

            // A binary block is read (allocated) at the size the data gives,
            // and any other marker skips that many bytes; size is at least 1
            // here.
            default:
                return skip(size - 1);
        }
    }
};
} // namespace privatedata

// Walks a block of private data as ValueTree::readFromData would read it.
inline PrivateDataReading checkPrivateData(const void* data, std::size_t numBytes)
{
    PrivateDataReading reading;

    // The wrapper writes a few dozen bytes. Far larger private data is not
    // read at all: the reader adds each property with a search through those
    // before it, so its time grows with the square of their number.
    if (data == nullptr || numBytes == 0 || numBytes > limits::maxPrivateDataBytes)
        return reading;

    privatedata::Walker walker(static_cast<const std::uint8_t*>(data), numBytes);
    bool isValid = false;

    if (!walker.walkTree(0, isValid))
        return reading;

    reading.safe = true;
    reading.validTree = isValid;
    reading.bytesRead = walker.position();
    return reading;
}

// True when juce::ValueTree::readFromData may be given the block.
inline bool isSafeToReadAsValueTree(const void* data, std::size_t numBytes)
{
    return checkPrivateData(data, numBytes).safe;
}
} // namespace stonemarch
