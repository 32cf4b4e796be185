// Value texts and text parsing of vm_paramManager.

#include "vm_paramManager.h"

#include "CLocale.h"
#include "FloatToInt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Each display name is padded with blanks to five characters so value texts line up;
// getValueTextCompact strips the blanks again.
const char* const noteDivisionNames[16] = { "1/32 ", "1/16T", "1/16 ", "1/8 T", "1/16.", "1/8  ", "1/4 T", "1/8. ",
                                            "1/4  ", "1/2 T", "1/4. ", "1/2  ", "1/1 T", "1/2. ", "1/1  ", "1/1  " };

// The display names without their blanks, so a compact value text such as "1/8T" compares equal
// here; entries cover indices 0..14 only.
const char* const noteDivisionParseNames[15] = { "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8",  "1/4T", "1/8.",
                                                 "1/4",  "1/2T",  "1/4.", "1/2",  "1/1T",  "1/2.", "1/1" };

// Indexed by note % 12 in formatValue.
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

namespace
{
// constexpr so a ParamType can serve as a case label in the switches over the int codes stored in
// types.
constexpr int typeCode(ParamType type) noexcept
{
    return static_cast<int>(type);
}

// Longest value text, terminator included.
constexpr int scratchSize = 60;

// Text precision by magnitude; every negative value takes three decimals.
void printByMagnitude(char* destination, size_t size, float value)
{
    const double wide = static_cast<double>(value);

    // The first branch matching wins, e.g. 5.5 prints "5.50" and 123.4 prints " 123".
    if (value < 1.0f)
        printInCLocale(destination, size, "%3.3f", wide);
    else if (value < 10.0f)
        printInCLocale(destination, size, "%4.2f", wide);
    else if (value < 100.0f)
        printInCLocale(destination, size, "%4.1f", wide);
    else
        printInCLocale(destination, size, "%4.0f", wide);
}

// A division name into the scratch, at most count characters as strncpy would copy them.
void copyDivisionName(char* scratch, int index, int count)
{
    // Keeping count below scratchSize stops strncpy writing past the scratch, whose zero-filled
    // last byte then always terminates it.
    if (count > scratchSize - 1)
        count = scratchSize - 1;

    // index must lie in 0..15, the size of the name table.
    std::strncpy(scratch, noteDivisionNames[index], static_cast<size_t>(count));
}
} // namespace

//==============================================================================
void vm_paramManager::formatValue(int id, char* buffer, float plainValue, int length)
{
    // buffer[length - 1] is written below, so a length under 1 leaves the buffer untouched.
    if (buffer == nullptr || length < 1)
        return;

    // Zero-filled so that a name cut short by copyDivisionName is still terminated.
    char scratch[scratchSize] = {};
    const double wide = static_cast<double>(plainValue);

    // An id never added reads as type 0 (Linear) and takes the default branch.
    switch (types[id])
    {
        case typeCode(ParamType::OnOff):
            // Any value above 0.5 counts as On, so 0.5 itself shows "Off".
            std::strcpy(scratch, plainValue > 0.5f ? "On" : "Off");
            break;

        case typeCode(ParamType::LinearAutoPrecision):
        case typeCode(ParamType::Logarithmic):
            printByMagnitude(scratch, sizeof(scratch), plainValue);
            break;

        case typeCode(ParamType::Integer):
            printInCLocale(scratch, sizeof(scratch), "%4d", floatToInt::truncate(plainValue));
            break;

        case typeCode(ParamType::NoteDivision):
            // plainToNormalised limits to 0..1, so the product stays within 0..15, the span of the
            // name table.
            copyDivisionName(scratch, floatToInt::division(plainToNormalised(id, plainValue) * 15.0f), length);
            break;

        case typeCode(ParamType::SyncTime):
            // When synced, the plain value is itself the division index.
            if (isTempoSynced(id))
                copyDivisionName(scratch, floatToInt::division(plainValue), length);
            else
                printInCLocale(scratch, sizeof(scratch), "%4.0f", wide);
            break;

        case typeCode(ParamType::SyncRate):
        case typeCode(ParamType::SyncRateNormalised):
            if (isTempoSynced(id))
            {
                // Inverted because a higher rate means a shorter division: normalised 1 gives
                // index 0 ("1/32 "), normalised 0 gives 15.
                const float position = 1.0f - plainToNormalised(id, plainValue);
                copyDivisionName(scratch, floatToInt::division(position * 15.0f), length);
            }
            else
            {
                printByMagnitude(scratch, sizeof(scratch), plainValue);
            }
            break;

        case typeCode(ParamType::SyncTimeNormalised):
            if (isTempoSynced(id))
            {
                copyDivisionName(scratch, floatToInt::division(plainToNormalised(id, plainValue) * 15.0f), length);
            }
            else
            {
                // Here the plain value is a 0..1 fraction of the range, e.g. min 10, max 1000 and
                // plain 0.5 give 505.
                const float time = (maxValues[id] - minValues[id]) * plainValue + minValues[id];
                printInCLocale(scratch, sizeof(scratch), "%4.0f", static_cast<double>(time));
            }
            break;

        case typeCode(ParamType::MidiNote):
        {
            // Note numbers below 0 have no name: they show as note 0.
            int note = floatToInt::truncate(plainValue);
            if (note < 0)
                note = 0;
            // Note 60 gives "C3": 60 % 12 = 0 picks "C", 60 / 12 - 2 = 3.
            printInCLocale(scratch, sizeof(scratch), "%s%d", noteNames[note % 12], note / 12 - 2);
            break;
        }

        default:
            // Linear, Percent, DecibelGain and any unknown code print as a whole number.
            printInCLocale(scratch, sizeof(scratch), "%4.0f", wide);
            break;
    }

    // strncpy copies at most length bytes and the last is forced to zero, so "Off" with length 3
    // becomes "Of".
    std::strncpy(buffer, scratch, static_cast<size_t>(length));
    buffer[length - 1] = 0;
}

void vm_paramManager::getValueText(int id, char* buffer, int length)
{
    formatValue(id, buffer, plainValues[id].load(), length);
}

void vm_paramManager::formatNormalisedValue(int id, char* buffer, float normalisedValue, int)
{
    // The length argument is ignored; the buffer must hold 8 bytes.
    formatValue(id, buffer, normalisedToPlain(id, normalisedValue), 8);
}

void vm_paramManager::getNormalisedValueText(int id, char* buffer)
{
    if (buffer == nullptr)
        return;

    // "%f" prints six decimals: 0.5 becomes "0.500000", exactly 8 characters, while "-0.500000" is
    // cut to "-0.50000"; the buffer needs 9 bytes.
    char scratch[16] = {};
    printInCLocale(scratch, sizeof(scratch), "%f", static_cast<double>(normalisedValues[id].load()));
    std::strncpy(buffer, scratch, 8);
    buffer[8] = 0;
}

void vm_paramManager::getValueTextCompact(int id, char* buffer, int length)
{
    if (buffer == nullptr)
        return;

    if (length <= 0)
    {
        buffer[0] = 0;
        return;
    }

    // One byte more than length and zero-filled so the text is terminated; a failed allocation
    // yields an empty text instead of an exception.
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[static_cast<size_t>(length) + 1]());

    if (scratch == nullptr)
    {
        buffer[0] = 0;
        return;
    }

    getValueText(id, scratch.get(), length);
    scratch[static_cast<size_t>(length)] = 0;

    // Blanks are removed, e.g. "   7" becomes "7" and "1/8 T" becomes "1/8T", which
    // parseNoteDivision accepts again.
    const char* text = scratch.get();
    *std::remove_copy(text, text + std::strlen(text), buffer, ' ') = 0;
}

void vm_paramManager::getNameText(int id, char* buffer, int length)
{
    if (buffer == nullptr || length < 0)
        return;

    // The terminator goes to buffer[length], so the buffer needs length + 1 bytes.
    const std::string& source = length <= 8 ? shortNames[id] : names[id];
    std::strncpy(buffer, source.c_str(), static_cast<size_t>(length));
    buffer[length] = 0;
}

void vm_paramManager::getUnitsText(int id, char* buffer, int length)
{
    if (buffer == nullptr || length < 0)
        return;

    // The fixed texts are cut to length characters should a caller give less room than 2.
    auto copyFixed = [buffer, length](const char* text)
    {
        std::strncpy(buffer, text, static_cast<size_t>(length));
        // An empty text terminates at buffer[0]; otherwise at the text's end or at length,
        // whichever comes first.
        buffer[std::min(length, static_cast<int>(std::strlen(text)))] = 0;
    };

    switch (types[id])
    {
        case typeCode(ParamType::SyncTime):
        case typeCode(ParamType::SyncTimeNormalised):
            // Synced times carry no unit because the value text is a division name.
            copyFixed(isTempoSynced(id) ? "" : (length >= 5 ? "msec" : "ms"));
            break;

        case typeCode(ParamType::SyncRate):
        case typeCode(ParamType::SyncRateNormalised):
            copyFixed(isTempoSynced(id) ? "" : "Hz");
            break;

        default:
            std::strncpy(buffer, units[id].c_str(), static_cast<size_t>(length));
            buffer[length] = 0;
            break;
    }
}

void vm_paramManager::formatFrequency(char* buffer, float hz, int length)
{
    if (buffer == nullptr || length < 0)
        return;

    char scratch[64] = {};

    // From 1000 upward the text is in kilohertz with three decimals (2500 gives "2.500"), below it
    // whole hertz (440 gives "440"); no unit is added.
    if (hz >= 1000.0f)
        printInCLocale(scratch, sizeof(scratch), "%4.3f", static_cast<double>(hz * 0.001f));
    else
        printInCLocale(scratch, sizeof(scratch), "%3.0f", static_cast<double>(hz));

    // Only the first length characters are kept, so length + 1 bytes are all the buffer needs.
    const size_t kept = std::min(std::strlen(scratch), static_cast<size_t>(length));
    std::memcpy(buffer, scratch, kept);
    buffer[kept] = 0;
    // Bytes between kept and length keep their earlier contents.
    buffer[length] = 0;
}

void vm_paramManager::getChoiceTexts(int id, std::vector<std::string>& texts)
{
    // Other types leave texts as they were, not cleared.
    if (types[id] != typeCode(ParamType::Integer))
        return;

    // Min 1 and max 4 give "1", "2", "3", "4"; a min above the max leaves the list empty.
    texts.clear();

    // A wide counter, so that a maximum at the top of the int range ends the loop.
    for (long long i = floatToInt::truncate(minValues[id]); i <= floatToInt::truncate(maxValues[id]); ++i)
        texts.push_back(std::to_string(i));
}

//==============================================================================
bool vm_paramManager::parseValueText(int id, const char* text, float* plainValue)
{
    if (plainValue == nullptr)
        return false;

    bool result = false;
    const int type = types[id];

    // Only SyncTime and SyncRate read division names when synced; the normalised sync types always
    // read numbers.
    const bool readsDivision =
        type == typeCode(ParamType::NoteDivision)
        || ((type == typeCode(ParamType::SyncTime) || type == typeCode(ParamType::SyncRate)) && isTempoSynced(id));

    if (type == typeCode(ParamType::OnOff))
    {
        // On/Off texts are never read; the value below is still clamped.
        result = false;
    }
    else if (readsDivision)
    {
        int index = 0;
        result = parseNoteDivision(text, &index);

        if (result)
            *plainValue = static_cast<float>(index);
    }
    else if (text != nullptr)
    {
        ScopedCLocale locale;
        // "%10f" reads at most ten characters of the number.
        result = std::sscanf(text, "%10f", plainValue) == 1;
    }

    *plainValue = clampToRange(id, *plainValue);
    return result;
}

bool vm_paramManager::parseNoteDivision(const char* text, int* index)
{
    if (text == nullptr)
        return false;

    // Seven zeroed bytes hold the at most six characters kept plus a terminator; "1/8 T" keeps
    // "1/8T" and matches index 3.
    char kept[7] = {};
    std::remove_copy(text, text + strnlen(text, 6), kept, ' ');

    for (int i = 0; i < 15; ++i)
    {
        if (std::strcmp(kept, noteDivisionParseNames[i]) == 0)
        {
            // A null index only tests whether the text names a division.
            if (index != nullptr)
                *index = i;
            return true;
        }
    }

    return false;
}
