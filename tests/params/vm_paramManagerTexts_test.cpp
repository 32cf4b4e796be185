/*
 * Tests the text side of vm_paramManager: values formatted by parameter type and tempo sync,
 * normalised-value texts, name, units and frequency texts, choice lists for integer ranges, and
 * parsing typed text and note-division names back into values. Most tests define one parameter at
 * id 4 through define, which uses the range minimum as the default and can switch tempo sync on.
 * Output goes into a Buffer pre-filled with 'X', so each test checks both the text and how many
 * bytes an operation touched. That is length bytes for formatValue and getValueText, length + 1
 * for names, units and frequencies, and fixed sizes for normalised texts.
 */
#include "vm_paramManager.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int id = 4;

// addParameter and the case tables take the type as a plain int, so enum values are converted
// here.
int code(ParamType type)
{
    return static_cast<int>(type);
}

// Calling this again on the same manager re-adds id 4 with the new type and range, which the
// choice-text test relies on.
void define(vm_paramManager& manager, int type, float min, float max, bool synced = false)
{
    manager.addParameter(id, "Full Parameter Name", "Short", "dB", min, max, min, type);
    if (synced)
        manager.setTempoSync(id, true);
}

constexpr char sentinel = 'X';
constexpr int bufferSize = 128;

struct Buffer
{
    // Every byte starts as the sentinel. text() then depends on the operation under test having
    // written a terminator within the 128 bytes.
    Buffer() { std::memset(bytes, sentinel, sizeof(bytes)); }

    // True when no byte from index first on was written.
    bool untouchedFrom(int first) const
    {
        for (int i = first; i < bufferSize; ++i)
            if (bytes[i] != sentinel)
                return false;
        return true;
    }

    std::string text() const { return std::string(bytes); }

    char bytes[bufferSize];
};

struct FormatCase
{
    const char* label;
    int type;
    float min, max;
    bool synced;
    // Passed straight to formatValue. For the normalised sync types 10 and 11 it is a position in
    // the unit range.
    float value;
    int length;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c)
{
    return out << c.label;
}
} // namespace

//==============================================================================
class FormatValue : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatValue, WritesTheTypesTextCutToLength)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max, c.synced);

    Buffer buffer;
    // Note divisions show names padded to five characters. With length 4, division 1, "1/16T", is
    // cut to "1/1". Synced time and rate clamp the index, so 15 and 99 show the last division and
    // -4 the first. Normalised synced time scales 0.5 by 14 to division 7, "1/8. ". Normalised
    // synced rate runs backwards, with 1.0 giving the first division. Free normalised time maps
    // 0.5 across 10 to 1000 to 505.
    manager.formatValue(id, buffer.bytes, c.value, c.length);
    EXPECT_EQ(buffer.text(), c.expected);

    // strncpy semantics: zero bytes up to length, nothing beyond.
    for (int i = static_cast<int>(std::strlen(c.expected)); i < c.length; ++i)
        ASSERT_EQ(buffer.bytes[i], 0) << i;
    EXPECT_TRUE(buffer.untouchedFrom(c.length));
}

// Linear types round to whole numbers with ties to even (2.5 shows 2) and pad to four characters.
// Auto precision picks three, two, one or no decimals as the value is below 1, 10 or 100, so -5
// gets three. 9.999 takes the two-decimal branch before rounding to 10.00. Integers truncate
// toward zero and saturate at 2147483647. MIDI notes follow octave = note / 12 - 2, so 60 is C3
// and 127 is G8, and negatives show as note 0.
INSTANTIATE_TEST_SUITE_P(
    Types, FormatValue,
    ::testing::Values(FormatCase { "linear", 0, 0.0f, 100.0f, false, 50.0f, 12, "  50" },
                      FormatCase { "linear negative", 0, 0.0f, -60.0f, false, -20.0f, 12, " -20" },
                      FormatCase { "linear rounds half even", 0, 0.0f, 100.0f, false, 2.5f, 12, "   2" },
                      FormatCase { "linear wide", 0, 0.0f, 1.0e6f, false, 123456.0f, 12, "123456" },
                      FormatCase { "percent", 2, 0.0f, 100.0f, false, 100.0f, 12, " 100" },
                      FormatCase { "decibel gain", 5, -60.0f, 0.0f, false, -6.4f, 12, "  -6" },
                      FormatCase { "unknown type", 13, 0.0f, 100.0f, false, 7.0f, 12, "   7" },
                      FormatCase { "on/off at half", 1, 0.0f, 1.0f, false, 0.5f, 12, "Off" },
                      FormatCase { "on/off above half", 1, 0.0f, 1.0f, false, 0.51f, 12, "On" },
                      FormatCase { "auto below 1", 3, 0.0f, 1000.0f, false, 0.5f, 12, "0.500" },
                      FormatCase { "auto below 10", 3, 0.0f, 1000.0f, false, 5.0f, 12, "5.00" },
                      FormatCase { "auto below 100", 3, 0.0f, 1000.0f, false, 50.0f, 12, "50.0" },
                      FormatCase { "auto from 100", 3, 0.0f, 1000.0f, false, 500.0f, 12, " 500" },
                      FormatCase { "auto negative", 3, -10.0f, 10.0f, false, -5.0f, 12, "-5.000" },
                      FormatCase { "auto rounds across branch", 3, 0.0f, 1000.0f, false, 9.999f, 12, "10.00" },
                      FormatCase { "logarithmic", 4, 20.0f, 20000.0f, false, 440.0f, 12, " 440" },
                      FormatCase { "logarithmic small", 4, 20.0f, 20000.0f, false, 25.5f, 12, "25.5" },
                      FormatCase { "integer truncates", 6, 0.0f, 10.0f, false, 3.9f, 12, "   3" },
                      FormatCase { "integer negative", 6, -10.0f, 10.0f, false, -3.9f, 12, "  -3" },
                      FormatCase { "integer saturates", 6, 0.0f, 10.0f, false, 1.0e20f, 12, "2147483647" },
                      FormatCase { "midi middle C", 12, 0.0f, 127.0f, false, 60.0f, 12, "C3" },
                      FormatCase { "midi sharp", 12, 0.0f, 127.0f, false, 61.0f, 12, "C#3" },
                      FormatCase { "midi lowest", 12, 0.0f, 127.0f, false, 0.0f, 12, "C-2" },
                      FormatCase { "midi highest", 12, 0.0f, 127.0f, false, 127.0f, 12, "G8" },
                      FormatCase { "midi negative shows 0", 12, 0.0f, 127.0f, false, -5.0f, 12, "C-2" },
                      FormatCase { "note division eighth", 7, 0.0f, 14.0f, false, 5.0f, 12, "1/8  " },
                      FormatCase { "note division first", 7, 0.0f, 14.0f, false, 0.0f, 12, "1/32 " },
                      FormatCase { "note division last", 7, 0.0f, 14.0f, false, 14.0f, 12, "1/1  " },
                      FormatCase { "division cut to length 4", 7, 0.0f, 14.0f, false, 1.0f, 4, "1/1" },
                      FormatCase { "length 1 is empty", 7, 0.0f, 14.0f, false, 1.0f, 1, "" },
                      FormatCase { "number cut to length 3", 0, 0.0f, 1.0e6f, false, 12345.0f, 3, "12" },
                      FormatCase { "long length pads zeros", 0, 0.0f, 100.0f, false, 50.0f, 100, "  50" },
                      FormatCase { "sync time synced last", 8, 10.0f, 1000.0f, true, 15.0f, 12, "1/1  " },
                      FormatCase { "sync time synced dotted", 8, 10.0f, 1000.0f, true, 7.0f, 12, "1/8. " },
                      FormatCase { "sync time past table", 8, 10.0f, 1000.0f, true, 99.0f, 12, "1/1  " },
                      FormatCase { "sync time below table", 8, 10.0f, 1000.0f, true, -4.0f, 12, "1/32 " },
                      FormatCase { "sync time free", 8, 10.0f, 1000.0f, false, 505.0f, 12, " 505" },
                      FormatCase { "sync rate synced fastest", 9, 0.1f, 10.0f, true, 0.0f, 12, "1/32 " },
                      FormatCase { "sync rate synced slowest", 9, 0.1f, 10.0f, true, 15.0f, 12, "1/1  " },
                      FormatCase { "sync rate free", 9, 0.1f, 10.0f, false, 0.5f, 12, "0.500" },
                      FormatCase { "sync rate norm synced", 11, 0.1f, 10.0f, true, 1.0f, 12, "1/32 " },
                      FormatCase { "sync rate norm synced 0", 11, 0.1f, 10.0f, true, 0.0f, 12, "1/1  " },
                      FormatCase { "sync rate norm free", 11, 0.1f, 10.0f, false, 5.0f, 12, "5.00" },
                      FormatCase { "sync time norm synced", 10, 10.0f, 1000.0f, true, 0.5f, 12, "1/8. " },
                      FormatCase { "sync time norm free", 10, 10.0f, 1000.0f, false, 0.5f, 12, " 505" }),
    LabelParamName());

TEST(ValueTexts, UseAPointWhateverTheProcessLocale)
{
    vm_paramManager manager;
    // Each expected text uses '.' as the decimal separator. Auto precision gives 2.5 two decimals,
    // the normalised text is six-decimal fixed notation, and 1500 Hz shows as 1.500 kHz.
    define(manager, code(::ParamType::LinearAutoPrecision), 0.0f, 1000.0f);
    char buffer[16];

    manager.formatValue(id, buffer, 2.5f, 12);
    EXPECT_STREQ(buffer, "2.50");

    manager.setNormalisedValue(id, 0.5f);
    manager.getNormalisedValueText(id, buffer);
    EXPECT_STREQ(buffer, "0.500000");

    manager.formatFrequency(buffer, 1500.0f, 12);
    EXPECT_STREQ(buffer, "1.500");
}

TEST(ValueTexts, GetValueTextFormatsTheCurrentPlainValue)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, -60.0f);
    // A falling range from 0 to -60 keeps the negative plain value as set.
    manager.setPlainValue(id, -20.0f);

    char buffer[16];
    manager.getValueText(id, buffer, 12);
    EXPECT_STREQ(buffer, " -20");
}

TEST(ValueTexts, FormatNormalisedValueUsesEightBytesWhateverLengthSays)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, 1.0e9f);

    Buffer buffer;
    // 0.5 across 0 to 1e9 is 500000000, nine digits. Only seven characters and a terminator are
    // written, so the 100 passed as length has no effect. With length 2 the full "   0" still
    // appears.
    manager.formatNormalisedValue(id, buffer.bytes, 0.5f, 100);
    EXPECT_EQ(buffer.text(), "5000000");
    EXPECT_TRUE(buffer.untouchedFrom(8));

    Buffer shortText;
    manager.formatNormalisedValue(id, shortText.bytes, 0.0f, 2);
    EXPECT_EQ(shortText.text(), "   0");
}

struct NormalisedTextCase
{
    float normalised;
    const char* expected;
};

class NormalisedValueText : public ::testing::TestWithParam<NormalisedTextCase>
{
};

// The fixed-notation text keeps its first eight characters, so 0.123456789 rounds to 0.123457 and
// 12.5 shows five decimals.
TEST_P(NormalisedValueText, IsPercentFCutToEightCharacters)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, 1.0f);
    manager.setNormalisedValue(id, GetParam().normalised);

    Buffer buffer;
    manager.getNormalisedValueText(id, buffer.bytes);
    EXPECT_EQ(buffer.text(), GetParam().expected);
    // At most nine bytes are written: eight characters and a terminator. That is why 1e30 shows
    // its first eight digits and -FLT_MAX its sign and seven digits.
    EXPECT_TRUE(buffer.untouchedFrom(9));
}

INSTANTIATE_TEST_SUITE_P(
    Values, NormalisedValueText,
    ::testing::Values(NormalisedTextCase { 0.5f, "0.500000" }, NormalisedTextCase { 1.0f, "1.000000" },
                      NormalisedTextCase { 0.0f, "0.000000" }, NormalisedTextCase { 0.123456789f, "0.123457" },
                      NormalisedTextCase { 12.5f, "12.50000" }, NormalisedTextCase { -0.25f, "-0.25000" },
                      NormalisedTextCase { 1.0e30f, "10000000" }, NormalisedTextCase { -FLT_MAX, "-3402823" }),
    [](const ::testing::TestParamInfo<NormalisedTextCase>& info)
    { return "Normalised" + numberName(info.param.normalised); });

TEST(ValueTexts, CompactTextDropsBlanks)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::NoteDivision), 0.0f, 14.0f);
    // Plain 3 selects division 3, whose blanks the compact form removes to give "1/8T".
    manager.setPlainValue(id, 3.0f);

    Buffer buffer;
    manager.getValueTextCompact(id, buffer.bytes, 12);
    EXPECT_EQ(buffer.text(), "1/8T");
    EXPECT_TRUE(buffer.untouchedFrom(12));

    Buffer cut;
    manager.getValueTextCompact(id, cut.bytes, 3);
    // Length 3 leaves room for two characters and the terminator.
    EXPECT_EQ(cut.text(), "1/");
    EXPECT_TRUE(cut.untouchedFrom(3));

    Buffer empty;
    manager.getValueTextCompact(id, empty.bytes, 0);
    // Even at length 0 the compact form writes one terminator at byte 0.
    EXPECT_EQ(empty.bytes[0], 0);
    EXPECT_TRUE(empty.untouchedFrom(1));
}

//==============================================================================
TEST(NameTexts, ShortNameUpToEightCharactersOfRoom)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, 1.0f);

    struct Row
    {
        int length;
        const char* expected;
    };
    for (const Row& row : { Row { 8, "Short" }, Row { 9, "Full Para" }, Row { 3, "Sho" }, Row { 12, "Full Paramet" },
                            Row { 0, "" }, Row { 40, "Full Parameter Name" } })
    {
        Buffer buffer;
        // Up to length 8 the short name is used, cut to length characters. Beyond that the full
        // name is cut the same way, so length 9 gives "Full Para". The terminator goes at index
        // length, so the caller needs length + 1 bytes.
        manager.getNameText(id, buffer.bytes, row.length);
        EXPECT_EQ(buffer.text(), row.expected) << row.length;
        EXPECT_EQ(buffer.bytes[row.length], 0) << row.length;
        EXPECT_TRUE(buffer.untouchedFrom(row.length + 1)) << row.length;
    }

    Buffer unknown;
    // An undefined id gives an empty name.
    manager.getNameText(99, unknown.bytes, 20);
    EXPECT_EQ(unknown.text(), "");
}

struct UnitsCase
{
    const char* label;
    int type;
    bool synced;
    int length;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const UnitsCase& c)
{
    return out << c.label;
}

class UnitsText : public ::testing::TestWithParam<UnitsCase>
{
};

TEST_P(UnitsText, DependsOnTypeSyncAndRoom)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, 0.1f, 10.0f, c.synced);

    Buffer buffer;
    manager.getUnitsText(id, buffer.bytes, c.length);
    EXPECT_EQ(buffer.text(), c.expected);
    EXPECT_TRUE(buffer.untouchedFrom(c.length + 1));
}

// With length 4 a time type writes "ms", and with 5 or more "msec". Rate types write "Hz". Synced
// time and rate parameters have no units. Other types use the units given to addParameter, here
// "dB", cut to length. With length 1 even "ms" becomes "m", and length 0 gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Types, UnitsText,
    ::testing::Values(
        UnitsCase { "time short room", 8, false, 4, "ms" }, UnitsCase { "time long room", 8, false, 5, "msec" },
        UnitsCase { "time synced", 8, true, 12, "" }, UnitsCase { "time normalised", 10, false, 12, "msec" },
        UnitsCase { "time normalised synced", 10, true, 12, "" }, UnitsCase { "rate", 9, false, 2, "Hz" },
        UnitsCase { "rate synced", 9, true, 12, "" }, UnitsCase { "rate normalised", 11, false, 12, "Hz" },
        UnitsCase { "own units", 0, false, 12, "dB" }, UnitsCase { "own units cut", 0, false, 1, "d" },
        UnitsCase { "fixed text cut below 2", 8, false, 1, "m" }, UnitsCase { "no room", 9, false, 0, "" }),
    LabelParamName());

TEST(UnitsText, UnknownIdHasEmptyUnits)
{
    vm_paramManager manager;
    Buffer buffer;
    // Id 3 is never defined, so the units text is empty.
    manager.getUnitsText(3, buffer.bytes, 12);
    EXPECT_EQ(buffer.text(), "");
    EXPECT_TRUE(buffer.untouchedFrom(13));
}

//==============================================================================
struct FrequencyCase
{
    float hz;
    int length;
    const char* expected;
};

class FormatFrequency : public ::testing::TestWithParam<FrequencyCase>
{
};

TEST_P(FormatFrequency, HertzOrKilohertzCutToLength)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    Buffer buffer;
    // Below 1000 the value shows in whole hertz padded to three characters. 999.6 still rounds to
    // "1000" in hertz, so the branch is chosen before rounding. From 1000 it shows kilohertz with
    // three decimals, so 12345 gives 12.345, or "12." at length 3.
    manager.formatFrequency(buffer.bytes, c.hz, c.length);
    EXPECT_EQ(buffer.text(), c.expected);
    EXPECT_TRUE(buffer.untouchedFrom(c.length + 1));
}

INSTANTIATE_TEST_SUITE_P(Values, FormatFrequency,
                         ::testing::Values(FrequencyCase { 440.0f, 12, "440" }, FrequencyCase { 5.0f, 12, "  5" },
                                           FrequencyCase { 12345.0f, 12, "12.345" },
                                           FrequencyCase { 999.6f, 12, "1000" }, FrequencyCase { 1000.0f, 12, "1.000" },
                                           FrequencyCase { 12345.0f, 3, "12." }, FrequencyCase { 1.0e30f, 6, "100000" },
                                           FrequencyCase { 440.0f, 0, "" }),
                         [](const ::testing::TestParamInfo<FrequencyCase>& info)
                         { return numberName(info.param.hz) + "HzIn" + numberName(info.param.length); });

//==============================================================================
TEST(ChoiceTexts, ListEveryWholeNumberOfAnIntegerRange)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Integer), 1.7f, 4.2f);

    std::vector<std::string> texts { "old" };
    // The list is replaced, not appended to, so "old" is dropped. The range 1.7 to 4.2 yields the
    // whole numbers 1 through 4.
    manager.getChoiceTexts(id, texts);
    EXPECT_EQ(texts, (std::vector<std::string> { "1", "2", "3", "4" }));

    // Redefining id 4 with -2 to 0 replaces the range, and the list is rebuilt from scratch.
    define(manager, code(::ParamType::Integer), -2.0f, 0.0f);
    manager.getChoiceTexts(id, texts);
    EXPECT_EQ(texts, (std::vector<std::string> { "-2", "-1", "0" }));
}

TEST(ChoiceTexts, OtherTypesLeaveTheListAlone)
{
    // Linear, on/off, note-division and MIDI-note types produce no list and leave the vector as it
    // was.
    for (int type : { 0, 1, 7, 12 })
    {
        vm_paramManager manager;
        define(manager, type, 0.0f, 3.0f);
        std::vector<std::string> texts { "keep" };
        manager.getChoiceTexts(id, texts);
        EXPECT_EQ(texts, std::vector<std::string> { "keep" }) << type;
    }
}

TEST(ChoiceTexts, EndAtTheTopOfTheIntRange)
{
    vm_paramManager manager;
    // 2147483520 is exactly representable as a float, and the 3e9 maximum lies past the int range.
    // The list therefore stops at 2147483647, which gives 2147483647 - 2147483520 + 1 = 128
    // entries.
    define(manager, code(::ParamType::Integer), 2147483520.0f, 3.0e9f);
    std::vector<std::string> texts;
    manager.getChoiceTexts(id, texts);
    ASSERT_EQ(texts.size(), 128u);
    EXPECT_EQ(texts.back(), "2147483647");
}

//==============================================================================
struct ParseCase
{
    const char* label;
    int type;
    float min, max;
    bool synced;
    std::string text;
    float initial;
    bool result;
    float value;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << c.label;
}

class ParseValueText : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseValueText, ReadsAndClampsToTheRange)
{
    const auto& c = GetParam();
    vm_paramManager manager;
    define(manager, c.type, c.min, c.max, c.synced);

    // initial is what value holds before the call. Failed rows show the value is still clamped
    // into the range afterwards.
    float value = c.initial;
    // Division names are matched on the first six characters with blanks removed and case kept, so
    // "  1/16T" reads as "1/16", index 2, while "1/8t" fails. A synced rate or time reads a
    // division name as its index, 0 for "1/32".
    EXPECT_EQ(manager.parseValueText(id, c.text.c_str(), &value), c.result);
    EXPECT_EQ(value, c.value);
}

// Numbers are read with leading white space skipped and exponents accepted, and reading stops at
// the first other character, so "0,5" gives 0. At most ten characters are read, so fourteen digits
// give 1234567890. Results clamp into the range whichever way it runs, as 0 to -60 shows. A failed
// read still clamps, so 5000 becomes 1000 and -3 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseValueText,
    ::testing::Values(
        ParseCase { "number above range", 0, 1.0f, 1000.0f, false, "2500", 0.0f, true, 1000.0f },
        ParseCase { "number in range", 0, 1.0f, 1000.0f, false, "12.5", 0.0f, true, 12.5f },
        ParseCase { "leading white space", 0, 1.0f, 1000.0f, false, " \t\n7", 0.0f, true, 7.0f },
        ParseCase { "exponent", 0, 1.0f, 1000.0f, false, "1.5e2", 0.0f, true, 150.0f },
        ParseCase { "trailing text ignored", 0, 1.0f, 1000.0f, false, "42 dB", 0.0f, true, 42.0f },
        ParseCase { "comma is no separator", 0, 0.0f, 1000.0f, false, "0,5", 9.0f, true, 0.0f },
        ParseCase { "field of ten characters", 0, 0.0f, 1.0e12f, false, "12345678901234", 0.0f, true, 1234567890.0f },
        ParseCase { "not a number", 0, 1.0f, 1000.0f, false, "abc", 5000.0f, false, 1000.0f },
        ParseCase { "empty text", 0, 1.0f, 1000.0f, false, "", -3.0f, false, 1.0f },
        ParseCase { "falling inside", 0, 0.0f, -60.0f, false, "-20", 0.0f, true, -20.0f },
        ParseCase { "falling above", 0, 0.0f, -60.0f, false, "10", 0.0f, true, 0.0f },
        ParseCase { "falling below", 0, 0.0f, -60.0f, false, "-75", 0.0f, true, -60.0f },
        ParseCase { "long input", 0, 0.0f, 100.0f, false, std::string(100000, '9'), 0.0f, true, 100.0f },
        ParseCase { "long blank input", 0, 0.0f, 100.0f, false, std::string(100000, ' '), 50.0f, false, 50.0f },
        ParseCase { "on/off never reads", 1, 0.0f, 1.0f, false, "1", 7.0f, false, 1.0f },
        ParseCase { "note division dotted", 7, 0.0f, 14.0f, false, "1/8.", 0.0f, true, 7.0f },
        ParseCase { "first six characters", 7, 0.0f, 14.0f, false, "  1/16T", 0.0f, true, 2.0f },
        ParseCase { "seventh character counts", 7, 0.0f, 14.0f, false, "1/16T5", 3.0f, false, 3.0f },
        ParseCase { "blanks inside dropped", 7, 0.0f, 14.0f, false, "1/8 T", 0.0f, true, 3.0f },
        ParseCase { "display name", 7, 0.0f, 14.0f, false, "1/1  ", 0.0f, true, 14.0f },
        ParseCase { "case sensitive", 7, 0.0f, 14.0f, false, "1/8t", 2.0f, false, 2.0f },
        ParseCase { "number is no division", 7, 0.0f, 14.0f, false, "3", 20.0f, false, 14.0f },
        ParseCase { "synced rate", 9, 0.0f, 20.0f, true, "1/32", 5.0f, true, 0.0f },
        ParseCase { "synced time", 8, 0.0f, 1000.0f, true, "1/32", 5.0f, true, 0.0f },
        ParseCase { "free time reads number", 8, 10.0f, 1000.0f, false, "250", 0.0f, true, 250.0f },
        ParseCase { "normalised time synced", 10, 10.0f, 1000.0f, true, "1/8", 0.0f, true, 10.0f }),
    LabelParamName());

TEST(ParseValueText, NullTextReadsNothingButClamps)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, 10.0f);
    float value = 20.0f;
    // With no text nothing is read, but the value is still clamped from 20 to the maximum 10. A
    // null value pointer gives false.
    EXPECT_FALSE(manager.parseValueText(id, nullptr, &value));
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(manager.parseValueText(id, "5", nullptr));
}

TEST(ParseNoteDivision, MatchesEveryDivisionName)
{
    vm_paramManager manager;
    // Listed from shortest to longest duration, so each name's position is the index it must parse
    // to.
    const char* names[] = { "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8",  "1/4T", "1/8.",
                            "1/4",  "1/2T",  "1/4.", "1/2",  "1/1T",  "1/2.", "1/1" };

    for (int i = 0; i < 15; ++i)
    {
        int index = -1;
        EXPECT_TRUE(manager.parseNoteDivision(names[i], &index)) << names[i];
        EXPECT_EQ(index, i) << names[i];

        // The display names read back as the same division.
        index = -1;
        EXPECT_TRUE(manager.parseNoteDivision(noteDivisionNames[i], &index)) << i;
        EXPECT_EQ(index, i);
    }

    // A failed parse leaves index unchanged: 99 survives an unknown name, an empty string and a
    // null pointer.
    int index = 99;
    EXPECT_FALSE(manager.parseNoteDivision("1/64", &index));
    EXPECT_FALSE(manager.parseNoteDivision("", &index));
    EXPECT_FALSE(manager.parseNoteDivision(nullptr, &index));
    EXPECT_EQ(index, 99);
}

//==============================================================================
// Every text operation, every type, extreme values and every length the rules allow:
// no byte past what the rule for that operation allows is written.
TEST(TextBuffers, NoOperationWritesPastItsRoom)
{
    // Besides infinities, NaN, ±FLT_MAX and a tiny 1e-30, 15 and 16 lie past the last division
    // index, 14, and 127 and -128 bound the MIDI table.
    const float values[] = { 0.0f,    0.5f,     1.0f,    -1.0f,    15.0f,    16.0f,     127.0f,        -128.0f,
                             1.0e30f, -1.0e30f, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, std::nanf(""), 1.0e-30f };

    // -1 and 14 are type codes not used elsewhere in these tests, and each type runs both free and
    // synced.
    for (int type = -1; type <= 14; ++type)
    {
        for (bool synced : { false, true })
        {
            vm_paramManager manager;
            manager.addParameter(id, "A Rather Long Parameter Name For Tests", "Shorter Name", "units text", 0.1f,
                                 1000.0f, 1.0f, type);
            if (synced)
                manager.setTempoSync(id, true);

            for (float value : values)
            {
                manager.setNormalisedValue(id, value);

                for (int length = 0; length <= 61; ++length)
                {
                    // Every operation is also run on id 1234, which is never defined.
                    for (int which : { id, 1234 })
                    {
                        Buffer format;
                        manager.formatValue(which, format.bytes, value, length);
                        ASSERT_TRUE(format.untouchedFrom(length)) << type << " " << value << " " << length;
                        if (length > 0)
                        {
                            // With positive length, formatValue leaves a zero in the last byte of
                            // its room.
                            ASSERT_EQ(format.bytes[length - 1], 0);
                        }

                        Buffer current;
                        manager.getValueText(which, current.bytes, length);
                        ASSERT_TRUE(current.untouchedFrom(length));

                        Buffer compact;
                        manager.getValueTextCompact(which, compact.bytes, length);
                        // Compact text may write its terminator even at length 0.
                        ASSERT_TRUE(compact.untouchedFrom(length > 0 ? length : 1));

                        Buffer name;
                        manager.getNameText(which, name.bytes, length);
                        // Names, units and frequencies may use length + 1 bytes.
                        ASSERT_TRUE(name.untouchedFrom(length + 1));

                        Buffer unitsText;
                        manager.getUnitsText(which, unitsText.bytes, length);
                        ASSERT_TRUE(unitsText.untouchedFrom(length + 1));

                        Buffer frequency;
                        manager.formatFrequency(frequency.bytes, value, length);
                        ASSERT_TRUE(frequency.untouchedFrom(length + 1));
                    }
                }

                Buffer normalised;
                // The normalised formatter stays within eight bytes despite the length of 60, and
                // the current normalised text stays within nine.
                manager.formatNormalisedValue(id, normalised.bytes, value, 60);
                ASSERT_TRUE(normalised.untouchedFrom(8));

                Buffer normalisedText;
                manager.getNormalisedValueText(id, normalisedText.bytes);
                ASSERT_TRUE(normalisedText.untouchedFrom(9));
            }
        }
    }
}

TEST(TextBuffers, NegativeLengthsWriteNothing)
{
    vm_paramManager manager;
    define(manager, code(::ParamType::Linear), 0.0f, 100.0f);

    Buffer buffer;
    // A negative length must write nothing, not even a terminator.
    manager.formatValue(id, buffer.bytes, 50.0f, -3);
    manager.getValueText(id, buffer.bytes, -3);
    manager.getNameText(id, buffer.bytes, -3);
    manager.getUnitsText(id, buffer.bytes, -3);
    manager.formatFrequency(buffer.bytes, 440.0f, -3);
    EXPECT_TRUE(buffer.untouchedFrom(0));
}
