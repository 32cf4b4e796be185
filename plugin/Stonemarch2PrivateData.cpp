#include "Stonemarch2PrivateData.h"

#include "Stonemarch2InputLimits.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace stonemarch
{
namespace
{
// var::writeToStream's type markers.
enum Marker : std::uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8,
    markerUndefined = 9
};

// The smallest tree after its count (a one-letter name, its zero byte, no
// properties, no children), and the smallest property after its count (a
// one-letter name, its zero byte, a void value).
constexpr std::size_t minTreeBytes = 4;
constexpr std::size_t minPropertyBytes = 3;

// The length of the strict UTF-8 sequence at text (at most length bytes, no
// zero byte among them), or 0 when it is not one.
std::size_t utf8SequenceLength(const std::uint8_t* text, std::size_t length)
{
    const auto lead = text[0];

    if (lead >= 0x01 && lead <= 0x7f)
        return 1;

    std::size_t numBytes = 0;
    // The range of the byte after the lead byte; the later ones are 80-BF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        numBytes = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        numBytes = 3;
        if (lead == 0xe0)
            low = 0xa0; // no overlong forms
        else if (lead == 0xed)
            high = 0x9f; // no surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        numBytes = 4;
        if (lead == 0xf0)
            low = 0x90; // no overlong forms
        else if (lead == 0xf4)
            high = 0x8f; // nothing above U+10FFFF
    }
    else
        return 0;

    if (numBytes > length || text[1] < low || text[1] > high)
        return 0;

    for (std::size_t i = 2; i < numBytes; ++i)
        if (text[i] < 0x80 || text[i] > 0xbf)
            return 0;

    return numBytes;
}

// Whether the length bytes at text are strict UTF-8 without a zero byte.
bool isStrictUtf8(const std::uint8_t* text, std::size_t length)
{
    for (std::size_t i = 0; i < length;)
    {
        const auto n = utf8SequenceLength(text + i, length - i);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

bool isWhiteSpace(std::uint8_t c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Whether the length bytes at text are word in any case of ASCII letters.
bool equalsIgnoringAsciiCase(const std::uint8_t* text, std::size_t length, const char* word)
{
    if (length != std::strlen(word))
        return false;

    for (std::size_t i = 0; i < length; ++i)
    {
        const auto c = text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i];

        if (c != static_cast<std::uint8_t>(word[i]))
            return false;
    }

    return true;
}

// Whether String::getIntValue reads the length bytes at text (after the white
// space before them) as other than 0. It is atoi: strtol in base 10 (an
// optional sign, then decimal digits), whose value is held at the range of a
// 64-bit long, then cut to its low 32 bits.
bool readsAsNonZeroInt(const std::uint8_t* text, std::size_t length)
{
    std::size_t i = 0;
    const bool isNegative = length > 0 && text[0] == '-';

    if (length > 0 && (text[0] == '-' || text[0] == '+'))
        ++i;

    // The magnitude of the value strtol returns: at most 2^63 - 1, or 2^63
    // when negative, where it is held once the digits pass it.
    const std::uint64_t limit = isNegative ? std::uint64_t { 1 } << 63 : (std::uint64_t { 1 } << 63) - 1;
    std::uint64_t magnitude = 0;

    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    // Negating does not change whether the low 32 bits are all 0.
    return static_cast<std::uint32_t>(magnitude) != 0;
}

// var's conversion of a string to bool, on the length bytes of strict UTF-8
// at text: String::getIntValue() != 0, or the text without the white space
// around it is "true" or "yes" in any case.
bool stringToBool(const std::uint8_t* text, std::size_t length)
{
    std::size_t start = 0;

    while (start < length && isWhiteSpace(text[start]))
        ++start;

    if (readsAsNonZeroInt(text + start, length - start))
        return true;

    auto end = length;

    while (end > start && isWhiteSpace(text[end - 1]))
        --end;

    return equalsIgnoringAsciiCase(text + start, end - start, "true")
           || equalsIgnoringAsciiCase(text + start, end - start, "yes");
}

std::uint64_t littleEndian(const std::uint8_t* bytes, int numBytes)
{
    std::uint64_t value = 0;

    for (int i = 0; i < numBytes; ++i)
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);

    return value;
}

// A var as read: its type and what it converts to as a bool.
struct Value
{
    std::uint8_t marker = 0; // 0 for void
    bool truth = false;
    double number = 0.0; // for a double
};

// Reads forward through a range of the data. Each read checks what remains
// before it takes a byte, and fails (false) on anything JUCE's writer does not
// write.
class Reader
{
public:
    Reader(const std::uint8_t* bytes, std::size_t size)
        : data(bytes),
          end(size)
    {
    }

    bool atEnd() const { return pos == end; }

    // Never underflows: pos only grows by what remains at most.
    std::size_t remaining() const { return end - pos; }

    // As OutputStream::writeCompressedInt writes a non-negative int.
    bool readCount(std::size_t& result)
    {
        if (remaining() == 0)
            return false;

        const auto sizeByte = data[pos++];
        const auto numValueBytes = static_cast<int>(sizeByte);

        // A set top bit is a sign (no count is negative, and the writer
        // writes 0 as a zero byte), and more than four bytes are no int.
        if (numValueBytes > 4 || static_cast<std::size_t>(numValueBytes) > remaining())
            return false;

        const auto value = littleEndian(data + pos, numValueBytes);
        pos += static_cast<std::size_t>(numValueBytes);

        // The shortest form: the last byte is not zero; and at most INT_MAX.
        if ((numValueBytes > 0 && data[pos - 1] == 0) || value > 0x7fffffffu)
            return false;

        result = static_cast<std::size_t>(value);
        return true;
    }

    // A name (a tree's type or a property's): non-empty strict UTF-8 and its
    // zero byte. Sets name and nameLength to the bytes before the zero.
    bool readName(const std::uint8_t*& name, std::size_t& nameLength)
    {
        const auto* start = data + pos;
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(start, 0, remaining()));

        if (zero == nullptr || zero == start)
            return false;

        nameLength = static_cast<std::size_t>(zero - start);

        if (!isStrictUtf8(start, nameLength))
            return false;

        name = start;
        pos += nameLength + 1;
        return true;
    }

    // As var::writeToStream writes a var: its size, and when the size is not
    // 0, the marker and exactly its content. depth is the number of arrays
    // around it.
    bool readVar(int depth, Value& value)
    {
        std::size_t size = 0;

        if (!readCount(size) || size > remaining())
            return false;

        value = Value {};

        if (size == 0)
            return true; // void: false

        value.marker = data[pos];
        const auto* content = data + pos + 1;
        const auto contentSize = size - 1;
        pos += size;

        switch (value.marker)
        {
            case markerInt:
                value.truth = contentSize == 4 && littleEndian(content, 4) != 0;
                return contentSize == 4;

            case markerInt64:
                value.truth = contentSize == 8 && littleEndian(content, 8) != 0;
                return contentSize == 8;

            case markerDouble:
            {
                if (contentSize != 8)
                    return false;

                const auto bits = littleEndian(content, 8);
                static_assert(sizeof(double) == sizeof(bits));
                std::memcpy(&value.number, &bits, sizeof(bits));
                // Only +0 and -0 compare equal to 0; a NaN is true.
                value.truth = (bits << 1) != 0;
                return true;
            }

            case markerBoolTrue:
                value.truth = true;
                return contentSize == 0;

            case markerBoolFalse:
            case markerUndefined:
                return contentSize == 0;

            // Written with its zero byte; JUCE's strings hold no other.
            case markerString:
                if (contentSize == 0 || content[contentSize - 1] != 0 || !isStrictUtf8(content, contentSize - 1))
                    return false;

                value.truth = stringToBool(content, contentSize - 1);
                return true;

            case markerBinary:
                return true;

            // The number of elements, then the elements, filling the content exactly.
            case markerArray:
            {
                if (depth >= privatedata::maxArrayDepth)
                    return false;

                Reader elements(content, contentSize);
                std::size_t count = 0;

                // Each element takes a byte at least (a void).
                if (!elements.readCount(count) || count > elements.remaining())
                    return false;

                for (std::size_t i = 0; i < count; ++i)
                {
                    Value element;

                    if (!elements.readVar(depth + 1, element))
                        return false;
                }

                value.truth = true;
                return elements.atEnd();
            }

            default:
                return false;
        }
    }

private:
    const std::uint8_t* data;
    std::size_t end;
    std::size_t pos = 0;
};

bool isBypassName(const std::uint8_t* name, std::size_t length)
{
    return length == 6 && std::memcmp(name, "Bypass", 6) == 0;
}

// NamedValueSet::set keeps the value a property has when the new one is of the
// same type and equal to it; of the types read here only two doubles can be
// equal (less than the epsilon apart) and differ as bools.
bool keepsEarlierValue(const Value& earlier, const Value& later)
{
    return earlier.marker == markerDouble && later.marker == markerDouble
           && std::abs(later.number - earlier.number) < DBL_EPSILON;
}
} // namespace

std::optional<bool> readPrivateBypass(const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > limits::maxPrivateDataBytes)
        return std::nullopt;

    Reader reader(static_cast<const std::uint8_t*>(data), numBytes);

    // The trees are read one after another, in the order they are written (a
    // tree, then each of its children in full): pendingTrees counts those
    // announced by child counts and not yet read, so that no level needs
    // remembering. Only the first, the tree itself, holds the bypass.
    std::size_t pendingTrees = 1;
    bool isFirstTree = true;
    std::optional<Value> bypass;

    while (pendingTrees > 0)
    {
        --pendingTrees;

        const std::uint8_t* name = nullptr;
        std::size_t nameLength = 0;
        std::size_t numProperties = 0;

        if (!reader.readName(name, nameLength) || !reader.readCount(numProperties)
            || numProperties > reader.remaining() / minPropertyBytes)
            return std::nullopt;

        for (std::size_t i = 0; i < numProperties; ++i)
        {
            Value value;

            if (!reader.readName(name, nameLength) || !reader.readVar(0, value))
                return std::nullopt;

            if (isFirstTree && isBypassName(name, nameLength) && !(bypass && keepsEarlierValue(*bypass, value)))
                bypass = value;
        }

        std::size_t numChildren = 0;

        // Every tree still to come needs room of its own.
        if (!reader.readCount(numChildren) || pendingTrees + numChildren > reader.remaining() / minTreeBytes)
            return std::nullopt;

        pendingTrees += numChildren;
        isFirstTree = false;
    }

    if (!reader.atEnd())
        return std::nullopt;

    return bypass.has_value() && bypass->truth;
}
} // namespace stonemarch
