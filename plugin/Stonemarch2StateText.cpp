#include "Stonemarch2StateText.h"

#include "Stonemarch2XmlPreScan.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace stonemarch
{
namespace
{
// The float widened to double in C's %.<significantDigits>g form, which is
// the standard stream's default float format at that precision in the classic
// locale. Not juce::String(double): it formats through a stream with the
// process's global locale, and a host that installs one with a decimal comma
// would have "0,5" saved, which reads back as 0. std::to_chars never looks at
// a locale.
juce::String generalFormat(float value, int significantDigits)
{
    // "-1.2345678901234567890e-45" and the like: 26 characters at most.
    char text[48];
    const auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general,
                                      significantDigits);
    return juce::String(text, static_cast<size_t>(result.ptr - text));
}
} // namespace

juce::String stateValueText(float value)
{
    // The standard stream's default precision of 6.
    return generalFormat(value, 6);
}

juce::String presetValueText(float value)
{
    // 20 significant digits always read back as the same float.
    return generalFormat(value, 20);
}

double readLeadingNumber(const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto p = start;

    const bool negative = (*p == '-');
    if (*p == '+' || *p == '-')
        ++p;

    // JUCE's reader also accepts "nan" and "inf"; neither is a number here.
    const auto first = *p;
    if (first == 'n' || first == 'N' || first == 'i' || first == 'I')
        return 0.0;

    bool anyDigit = false;
    bool nonZeroBeforePoint = false;
    bool nonZeroAfterPoint = false;
    for (; p.isDigit(); ++p)
    {
        anyDigit = true;
        nonZeroBeforePoint = nonZeroBeforePoint || *p != '0';
    }
    auto fraction = p;
    if (*p == '.')
    {
        ++p;
        fraction = p;
        for (; p.isDigit(); ++p)
        {
            anyDigit = true;
            nonZeroAfterPoint = nonZeroAfterPoint || *p != '0';
        }
    }
    const auto endOfDigits = p;

    // Zero stays zero whatever its exponent: JUCE's reader turns "0e400" into
    // infinity. Its sign stays too: JUCE's reader drops the sign of "-0"
    // (though not of "-0.0"), and the writers write negative zero as "-0".
    if (anyDigit && !nonZeroBeforePoint && !nonZeroAfterPoint)
        return negative ? -0.0 : 0.0;

    // JUCE's reader keeps 18 digits, and counts the zeros between the point
    // and the first significant digit among them: "0.00000000000000000001e20"
    // would read as 0. Such zeros are moved into the exponent ("0.1e-19" and
    // its exponent), so that the 18 digits kept are significant ones. Numbers
    // without them ("0.5", "9.9999997473787516356e-05", "12.5") keep their
    // text as it is.
    juce::String number;
    long long exponent = 0;
    bool hasExponent = false;
    if (!nonZeroBeforePoint && nonZeroAfterPoint && *fraction == '0')
    {
        while (*fraction == '0')
        {
            ++fraction;
            --exponent;
        }
        number << (negative ? "-0." : "0.") << juce::String(fraction, endOfDigits);
        hasExponent = true;
    }
    else
        number = juce::String(start, endOfDigits);

    if (*p == 'e' || *p == 'E')
    {
        auto e = p + 1;
        const bool negativeExponent = (*e == '-');
        if (*e == '+' || *e == '-')
            ++e;

        // Read up to a bound far beyond the length of any text, so that the
        // sum with the zeros moved above is exact.
        constexpr long long bound = 1000000000000LL;
        long long value = 0;
        bool anyExponentDigit = false;
        for (; e.isDigit(); ++e)
        {
            anyExponentDigit = true;
            value = std::min(bound, value * 10 + static_cast<long long>(*e - '0'));
        }

        if (anyExponentDigit)
        {
            exponent += negativeExponent ? -value : value;
            hasExponent = true;
        }
    }

    // JUCE's reader overflows an int on a long exponent. One of more than six
    // digits over- or underflows a double either way, for any text of fewer
    // than about a million digits (the plug-in reads a few hundred kilobytes
    // at most), so it is written as 999999.
    if (hasExponent)
        number << "e" << juce::String(juce::jlimit(-999999LL, 999999LL, exponent));

    return number.getDoubleValue();
}

int readLeadingInt(const juce::String& text)
{
    auto p = text.getCharPointer();

    // C's isspace in the C locale.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    long long magnitude = 0;
    const long long limit = static_cast<long long>(INT_MAX) + 1;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        magnitude = magnitude * 10 + static_cast<long long>(c - '0');
        if (magnitude > limit)
            magnitude = limit;
    }

    if (negative)
        return static_cast<int>(-magnitude);

    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

bool limitRestoredValue(double number, float& value)
{
    if (std::isnan(number))
        return false;

    // Limited before the narrowing, so that 1e308 gives 1 rather than
    // infinity. Within 0..1 the value is the same as without the limit.
    value = static_cast<float>(juce::jlimit(0.0, 1.0, number));
    return true;
}

bool stateBlockIsParsable(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true;

    // The header as getXmlFromBinary reads it: magic, then the text length
    // as a signed number; the text is cut to what the block holds.
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateBlockMagic)
        return true;

    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return true;

    return isParsableXmlText(reinterpret_cast<const char*>(bytes + 8), juce::jmin(sizeInBytes - 8, length));
}

ScopedPooledNameRelease::~ScopedPooledNameRelease()
{
    juce::StringPool::getGlobalPool().garbageCollect();
}
} // namespace stonemarch
