#include "Stonemarch2XmlPreScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace stonemarch
{
namespace
{
// UTF-8 with no overlong forms, nothing above U+10FFFF and no sequence cut
// short. Every byte of 0x80 and above then belongs to a character that is not
// ASCII, and the text can be checked byte by byte while JUCE's parser reads it
// character by character. Surrogates encoded on their own are let through:
// JUCE makes them itself from a UTF-16 file, and reads them as the 3-byte
// characters they look like.
bool isStrictUtf8(const char* begin, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* const e = reinterpret_cast<const unsigned char*>(end);

    while (p < e)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;

        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead == 0xe0)
        {
            extra = 2;
            low = 0xa0;
        }
        else if (lead >= 0xe1 && lead <= 0xef)
            extra = 2;
        else if (lead == 0xf0)
        {
            extra = 3;
            low = 0x90;
        }
        else if (lead == 0xf4)
        {
            extra = 3;
            high = 0x8f;
        }
        else if (lead >= 0xf1 && lead <= 0xf3)
            extra = 3;
        else
            return false;

        if (e - p < extra)
            return false;

        if (p[0] < low || p[0] > high)
            return false;
        for (int i = 1; i < extra; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;

        p += extra;
    }

    return true;
}

// The characters JUCE's XmlDocument takes as part of a tag, attribute or
// entity name, as far as they are ASCII. Names with other characters are
// refused: whether JUCE counts them depends on the process's locale.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// Blanks as JUCE's parser skips them between names and attributes.
bool isBlank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks a text as JUCE's XmlDocument parses it, with a counter in place of
// its recursion, and answers whether the parser can be given the text. It
// follows the parser's own paths (the prologue, then the root element, its
// start tags, references, comments and end tags) and refuses wherever the
// parser would take a path that is not followed here; past the end of the
// root element the parser reads nothing, and neither does this.
class XmlPreScan
{
public:
    XmlPreScan(const char* begin, const char* end)
        : p(begin),
          end(end)
    {
    }

    bool documentIsSafe()
    {
        // Blanks, comments and processing instructions (the XML declaration
        // among them) before the root element.
        for (;;)
        {
            skipBlanks();
            if (startsWith("<!--"))
            {
                if (!skipPast(4, "-->"))
                    return false;
            }
            else if (startsWith("<?"))
            {
                if (!skipPast(2, "?>"))
                    return false;
            }
            else
                break;
        }

        // A DOCTYPE, and any text before the root, fails here: '!' is not a
        // name character.
        bool opensElement = false;
        if (peek() != '<' || !readStartTag(opensElement))
            return false;

        int depth = opensElement ? 1 : 0;

        while (depth > 0)
        {
            if (p == end)
                return false;

            const char c = *p;

            if (c == '&')
            {
                if (!readReference())
                    return false;
                continue;
            }

            if (c != '<')
            {
                ++p;
                continue;
            }

            const char next = peek(1);

            if (next == '/')
            {
                // The parser skips to the next '>' whatever the tag says. With
                // no '>' left it leaves every open element where it stands
                // and reads no further.
                const auto* close = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
                if (close == nullptr)
                    return true;

                p = close + 1;
                --depth;
                continue;
            }

            if (startsWith("<!--"))
            {
                if (!skipPast(4, "-->"))
                    return false;
                continue;
            }

            // CDATA, DTD fragments and processing instructions.
            if (next == '!' || next == '?')
                return false;

            if (!readStartTag(opensElement))
                return false;

            // The element sits one level below those open around it, even
            // when it is empty ("<a/>") and opens nothing.
            if (depth + 1 > maxXmlElementDepth)
                return false;
            if (opensElement)
                ++depth;
        }

        return true;
    }

private:
    char peek(std::ptrdiff_t offset = 0) const { return offset < end - p ? p[offset] : '\0'; }

    bool startsWith(const char* s) const
    {
        const auto length = static_cast<std::ptrdiff_t>(std::strlen(s));
        return end - p >= length && std::memcmp(p, s, static_cast<size_t>(length)) == 0;
    }

    void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }

    void skipName()
    {
        while (p < end && isNameChar(*p))
            ++p;
    }

    // Steps over an opening of the given length and then past the first
    // terminator after it, as the parser searches for it; false when there
    // is none.
    bool skipPast(std::ptrdiff_t openingLength, const char* terminator)
    {
        const auto* from = p + openingLength;
        const auto termLength = static_cast<std::ptrdiff_t>(std::strlen(terminator));

        for (const auto* q = from; end - q >= termLength; ++q)
        {
            if (std::memcmp(q, terminator, static_cast<size_t>(termLength)) == 0)
            {
                p = q + termLength;
                return true;
            }
        }

        return false;
    }

    // At '<': a tag name right after it, then attributes of the form
    // name = "value" or name = 'value' with optional blanks, then '>' (the
    // element opens) or "/>" (it is empty).
    bool readStartTag(bool& opensElement)
    {
        ++p;
        if (!isNameChar(peek()))
            return false;
        skipName();

        for (;;)
        {
            skipBlanks();
            const char c = peek();

            if (c == '/')
            {
                if (peek(1) != '>')
                    return false;
                p += 2;
                opensElement = false;
                return true;
            }

            if (c == '>')
            {
                ++p;
                opensElement = true;
                return true;
            }

            if (!isNameChar(c))
                return false;
            skipName();

            skipBlanks();
            if (peek() != '=')
                return false;
            ++p;

            skipBlanks();
            const char quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++p;

            for (;;)
            {
                if (p == end)
                    return false;
                if (*p == quote)
                {
                    ++p;
                    break;
                }
                if (*p == '&')
                {
                    if (!readReference())
                        return false;
                    continue;
                }
                ++p;
            }
        }
    }

    // At '&': one of the five predefined entities ("&amp;", "&lt;", "&gt;",
    // "&quot;", "&apos;", exactly so: XML names are case-sensitive), "&#" and
    // 1 to 12 decimal digits, or "&#x" and 1 to 8 hex digits, each ended by
    // ';' and naming a character other than zero, up to U+10FFFF. Without a
    // DTD no other entity is declared, and a document that refers to one is
    // not well-formed; the parser would keep each such reference as text, one
    // copy of the whole value per reference. References to surrogates are let
    // through, as encoded surrogates are in the raw text: a name read from a
    // UTF-16 file keeps each surrogate as a character of its own, JUCE's
    // writer escapes each as "&#55357;" and the like, and the parser turns
    // them back into the very same characters.
    bool readReference()
    {
        ++p;

        if (peek() != '#')
        {
            for (const char* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            {
                if (startsWith(entity))
                {
                    p += std::strlen(entity);
                    return true;
                }
            }
            return false;
        }

        ++p;
        const bool hex = (peek() == 'x' || peek() == 'X');
        if (hex)
            ++p;

        const int maxDigits = hex ? 8 : 12;
        const std::uint64_t base = hex ? 16 : 10;
        std::uint64_t code = 0;
        int numDigits = 0;

        while (peek() != ';')
        {
            const int value = digitValue(peek(), hex);
            if (value < 0 || ++numDigits > maxDigits)
                return false;
            code = code * base + static_cast<std::uint64_t>(value);
            ++p;
        }

        if (numDigits == 0)
            return false;
        ++p;

        return code != 0 && code <= 0x10ffff;
    }

    const char* p;
    const char* const end;
};
} // namespace

bool isParsableXmlText(const char* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return true;

    // The parser ends the text at its first zero byte.
    const auto* zero = static_cast<const char*>(std::memchr(data, 0, static_cast<size_t>(numBytes)));
    const char* const end = zero != nullptr ? zero : data + numBytes;

    if (!isStrictUtf8(data, end))
        return false;

    return XmlPreScan(data, end).documentIsSafe();
}

} // namespace stonemarch
