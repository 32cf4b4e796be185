/*
 * Stores every parameter's definition per id and keeps two linked views of its value, plain and
 * normalised. Each setter writes one view and derives the other through the virtual
 * plainToNormalised and normalisedToPlain. A subclass that overrides that pair therefore changes
 * every path at once. A third, scaled view for the audio code is computed on demand, mostly
 * through plainToScaled. Tempo-synced types reinterpret the same normalised value as a division
 * index. Mementos copy the normalised values of a set of ids so that they can be restored later.
 */
#include "vm_paramManager.h"

#include "FloatToInt.h"

#include <cmath>
#include <cstdlib>

// Read by division index 0..15. Entry 15 repeats entry 14, so an index clamped to 15 gives the
// same result as 14.
const float noteDivisionBeats[16] = { 0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f,      0.5f, 2.0f / 3.0f, 0.75f,
                                      1.0f,   4.0f / 3.0f, 1.5f,  2.0f,        8.0f / 3.0f, 3.0f, 4.0f,        4.0f };

namespace
{
constexpr int typeCode(ParamType type) noexcept
{
    return static_cast<int>(type);
}

bool isSyncType(int type) noexcept
{
    // Every type code from SyncTime through SyncRateNormalised counts, so the order of the
    // ParamType codes decides which types are synced.
    return type >= typeCode(ParamType::SyncTime) && type <= typeCode(ParamType::SyncRateNormalised);
}

// Limits to 0..1; a NaN passes.
float limitToUnit(float x) noexcept
{
    if (x > 1.0f)
        return 1.0f;
    if (x < 0.0f)
        return 0.0f;
    return x;
}

// The normalised value that stands for division index k: the middle of
// k / 14.85 .. (k + 1) / 15, so that floorf (n * 0.99f * 15) and the
// truncation of n * 15 both read k back.
float noteDivisionPosition(float plain) noexcept
{
    // Plain 3 gives 3.5 / 15 ≈ 0.233, and floor(0.233 * 0.99 * 15) = floor(3.47) reads 3 back.
    // Plain values of 15 and above are treated as 14.
    if (std::isnan(plain))
        return plain;

    int index = 0;
    if (plain >= 14.0f)
        index = 14;
    else if (plain > 0.0f)
        index = static_cast<int>(plain);

    return (static_cast<float>(index) + 0.5f) / 15.0f;
}

// A random draw of 0..32767, whatever the C library's RAND_MAX is; exactly
// rand () where RAND_MAX is 32767, the high bits of rand () elsewhere.
int draw15BitRandom() noexcept
{
    // With a RAND_MAX of 2147483647 the divisor is 65536; with 32767 it is 1.
    return std::rand() / (RAND_MAX / 32768 + 1);
}
} // namespace

//==============================================================================
void vm_paramManager::addParameter(int id, const char* name, const char* shortName, const char* unitsText, float min,
                                   float max, float defaultValue, int type)
{
    // Null texts become empty strings.
    names[id] = name != nullptr ? name : "";
    shortNames[id] = shortName != nullptr ? shortName : "";
    units[id] = unitsText != nullptr ? unitsText : "";

    minValues[id] = min;
    maxValues[id] = max;
    defaultValues[id] = defaultValue;
    types[id] = type;
    // Every new definition starts as randomisable, including a redefinition of an id that had
    // earlier opted out.
    randomisable[id] = true;

    // A fresh table for the curve types; the points of an earlier definition go here, which is
    // safe because parameters are only defined while nothing else uses the store.
    auto remakeCurve = [this, id, min, max](CurveKind kind)
    {
        CurveTable& table = curveTables[id];
        table.init();
        table.fill(static_cast<int>(kind), min, max);
    };

    switch (type)
    {
        case typeCode(ParamType::Logarithmic):
            remakeCurve(CurveKind::LogFrequency);
            break;

        case typeCode(ParamType::DecibelGain):
            remakeCurve(CurveKind::DecibelToGain);
            break;

        case typeCode(ParamType::SyncRate):
        case typeCode(ParamType::SyncRateNormalised):
            remakeCurve(CurveKind::LogFrequency);
            // This runs after types[id] is written, so the sync check passes. Clearing the flag
            // first means the default below is normalised with the unsynced mapping.
            setTempoSync(id, false);
            break;

        case typeCode(ParamType::SyncTime):
        case typeCode(ParamType::SyncTimeNormalised):
            setTempoSync(id, false);
            break;

        default:
            break;
    }

    // Fills in the normalised value through the virtual mapping, which reaches a subclass's
    // override when called from that subclass's constructor body.
    setPlainValue(id, defaultValue);
}

float vm_paramManager::getNormalisedValue(int id)
{
    return normalisedValues[id].load();
}

void vm_paramManager::setNormalisedValue(int id, float value)
{
    normalisedValues[id] = value;
    // The two stores are separate, so another thread reading in between may see the new normalised
    // value with the old plain one.
    const float plain = normalisedToPlain(id, value);
    plainValues[id] = plain;
}

float vm_paramManager::getPlainValue(int id)
{
    return plainValues[id].load();
}

void vm_paramManager::setPlainValue(int id, float value)
{
    plainValues[id] = value;
    // The plain value is kept as given, while the base mapping limits the normalised one to 0..1.
    // A plain value above max therefore still reads back as itself.
    const float normalised = plainToNormalised(id, value);
    normalisedValues[id] = normalised;
}

//==============================================================================
void vm_paramManager::incrementValue(int id)
{
    const int type = types[id];
    const float plain = plainValues[id].load();
    float next;

    if (type == typeCode(ParamType::OnOff))
    {
        next = plain == 0.0f ? 1.0f : 0.0f;
    }
    else
    {
        const float min = minValues[id];
        const float max = maxValues[id];
        // Sorting the two ends lets a range whose min is above its max still step within it.
        const float upper = max > min ? max : min;
        const float lower = max > min ? min : max;
        const bool wraps = type == typeCode(ParamType::Integer) || type == typeCode(ParamType::NoteDivision)
                           || type == typeCode(ParamType::MidiNote);

        // Steps by one plain unit for every type. An Integer from 0 to 3 at 3 wraps to 0, while a
        // Linear parameter stops at its upper end.
        next = plain + 1.0f;

        if (next > upper)
            next = wraps ? lower : upper;
    }

    setPlainValue(id, next);
}

void vm_paramManager::decrementValue(int id)
{
    const int type = types[id];
    const float plain = plainValues[id].load();
    float next;

    if (type == typeCode(ParamType::OnOff))
    {
        next = plain == 0.0f ? 1.0f : 0.0f;
    }
    else
    {
        const float min = minValues[id];
        const float max = maxValues[id];
        const float upper = max > min ? max : min;
        const float lower = max > min ? min : max;
        // Integers wrap both ways, like note divisions; MIDI notes stop at the bottom.
        const bool wraps = type == typeCode(ParamType::Integer) || type == typeCode(ParamType::NoteDivision);

        // An Integer from 0 to 3 at 0 wraps to 3.
        next = plain - 1.0f;

        if (next < lower)
            next = wraps ? upper : lower;
    }

    setPlainValue(id, next);
}

void vm_paramManager::setTempoSyncFlag(int id, int value)
{
    // Writes the flag alone: unlike setTempoSync, it checks no type and leaves the plain value as
    // it was.
    tempoSync[id] = value;
}

void vm_paramManager::setTempoSync(int id, bool on)
{
    if (!isSyncType(types[id]))
        return;

    tempoSync[id] = on ? 1 : 0;

    const float normalised = normalisedValues[id].load();
    // The normalised value stays, so the control keeps its position while the plain value is
    // reread. A SyncTime at normalised 0.5 becomes index floor(7.5) = 7 when synced.
    const float plain = normalisedToPlain(id, normalised);
    plainValues[id] = plain;
}

void vm_paramManager::setRandomisable(int id, bool canBeRandomised)
{
    randomisable[id] = canBeRandomised;
}

bool vm_paramManager::isRandomisable(int id)
{
    return randomisable[id].load();
}

void vm_paramManager::randomise(int id)
{
    if (!randomisable[id].load())
        return;

    const int type = types[id];
    bool twoState = type == typeCode(ParamType::OnOff);

    if (type == typeCode(ParamType::Integer) || type == typeCode(ParamType::MidiNote))
        twoState = minValues[id] == 0.0f && maxValues[id] == 1.0f;

    float value;

    if (twoState)
        value = (draw15BitRandom() % 2) != 0 ? 1.0f : 0.0f;
    else
        value = static_cast<float>(draw15BitRandom()) / 32767.0f;

    setNormalisedValue(id, value);
}

//==============================================================================
float vm_paramManager::getScaledValue(int id)
{
    if (types[id] == typeCode(ParamType::DecibelGain))
        return curveTables[id].lookup(normalisedValues[id].load());

    return plainToScaled(id, plainValues[id].load());
}

float vm_paramManager::getScaledValueAtOffset(int id, float delta)
{
    // Normalised 0.9 with a delta of 0.2 is limited to 1 before mapping, so the offset never
    // leaves the range.
    const float position = limitToUnit(normalisedValues[id].load() + delta);
    return plainToScaled(id, normalisedToPlain(id, position));
}

float vm_paramManager::getDefaultValue(int id)
{
    return defaultValues[id];
}

float vm_paramManager::getMinValue(int id)
{
    return minValues[id];
}

float vm_paramManager::getMaxValue(int id)
{
    return maxValues[id];
}

int vm_paramManager::getTempoSyncFlag(int id)
{
    return tempoSync[id].load();
}

bool vm_paramManager::isTempoSynced(int id)
{
    // The flag counts only for sync types, so a flag set on any other type is ignored.
    return isSyncType(types[id]) && tempoSync[id].load() != 0;
}

int vm_paramManager::getType(int id)
{
    return types[id];
}

std::string vm_paramManager::getName(int id)
{
    return names[id];
}

//==============================================================================
float vm_paramManager::plainToNormalised(int id, float plain)
{
    float result;

    switch (types[id])
    {
        case typeCode(ParamType::OnOff):
            result = plain;
            break;

        case typeCode(ParamType::Logarithmic):
            result =
                normaliseOnCurve(plain, minValues[id], maxValues[id], static_cast<int>(NormaliseCurve::Logarithmic));
            break;

        case typeCode(ParamType::NoteDivision):
            result = noteDivisionPosition(plain);
            break;

        case typeCode(ParamType::SyncTime):
            if (isTempoSynced(id))
                result = plain / 15.0f;
            else
                result = (plain - minValues[id]) / (maxValues[id] - minValues[id]);
            break;

        case typeCode(ParamType::SyncRate):
            if (isTempoSynced(id))
                result = 1.0f - plain / 15.0f;
            else
                result = normaliseOnCurve(plain, minValues[id], maxValues[id],
                                          static_cast<int>(NormaliseCurve::Logarithmic));
            break;

        case typeCode(ParamType::SyncTimeNormalised):
        case typeCode(ParamType::SyncRateNormalised):
            // These types store the normalised value as their plain value.
            result = plain;
            break;

        default:
            result = (plain - minValues[id]) / (maxValues[id] - minValues[id]);
            break;
    }

    return limitToUnit(result);
}

float vm_paramManager::normalisedToPlain(int id, float normalised)
{
    auto linear = [this, id, normalised]
    {
        const float min = minValues[id];
        const float max = maxValues[id];
        return (max - min) * normalised + min;
    };

    switch (types[id])
    {
        case typeCode(ParamType::OnOff):
            return normalised > 0.5f ? 1.0f : 0.0f;

        case typeCode(ParamType::Logarithmic):
            // The table was filled in addParameter, running from min to max.
            return curveTables[id].lookup(normalised);

        case typeCode(ParamType::Integer):
        case typeCode(ParamType::MidiNote):
            // floor(x + 0.5) rounds halves up: with min 0 and max 3, normalised 0.5 gives 1.5 and
            // then 2.
            return std::floor(linear() + 0.5f);

        case typeCode(ParamType::NoteDivision):
            // 0.99 keeps normalised 1 on the last real division (14) rather than 15.
            return std::floor(normalised * 0.99f * 15.0f);

        case typeCode(ParamType::SyncTime):
            if (isTempoSynced(id))
                return std::floor(normalised * 15.0f);
            return linear();

        case typeCode(ParamType::SyncRate):
            if (isTempoSynced(id))
                return std::floor((1.0f - normalised) * 15.0f);
            return curveTables[id].lookup(normalised);

        case typeCode(ParamType::SyncTimeNormalised):
        case typeCode(ParamType::SyncRateNormalised):
            return normalised;

        default:
            return linear();
    }
}

float vm_paramManager::clampToRange(int id, float plain)
{
    const float min = minValues[id];
    const float max = maxValues[id];
    const float upper = max > min ? max : min;
    const float lower = max > min ? min : max;

    if (plain > upper)
        return upper;
    if (plain < lower)
        return lower;
    return plain;
}

float vm_paramManager::plainToScaled(int id, float plain)
{
    switch (types[id])
    {
        case typeCode(ParamType::Percent):
            // Mix at 100 becomes 1.0.
            return clampToRange(id, plain) * 0.01f;

        case typeCode(ParamType::DecibelGain):
        {
            // The position is not limited here; lookup limits it to 0..1.
            const float position = (plain - minValues[id]) / (maxValues[id] - minValues[id]);
            return curveTables[id].lookup(position);
        }

        case typeCode(ParamType::NoteDivision):
            // division clamps the index to 0..15 before the table is read.
            return noteDivisionBeats[floatToInt::division(plain)];

        case typeCode(ParamType::SyncTime):
            if (isTempoSynced(id))
                return noteDivisionBeats[floatToInt::division(plain)];
            return plain;

        case typeCode(ParamType::SyncRate):
            // Synced rates are the reciprocal of the table entry.
            if (isTempoSynced(id))
                return 1.0f / noteDivisionBeats[floatToInt::division(plain)];
            return plain;

        case typeCode(ParamType::SyncTimeNormalised):
            // For this type the plain value is already normalised, so it is scaled by 15 to get an
            // index.
            if (isTempoSynced(id))
                return noteDivisionBeats[floatToInt::division(plain * 15.0f)];
            return (maxValues[id] - minValues[id]) * plain + minValues[id];

        case typeCode(ParamType::SyncRateNormalised):
            if (isTempoSynced(id))
                return 1.0f / noteDivisionBeats[floatToInt::division((1.0f - plain) * 15.0f)];
            return curveTables[id].lookup(plain);

        default:
            return clampToRange(id, plain);
    }
}

//==============================================================================
int vm_paramManager::getNumParameters()
{
    return static_cast<int>(normalisedValues.size());
}

float vm_paramManager::readNormalisedValue(int id)
{
    return normalisedValues[id].load();
}

bool vm_paramManager::queryParameterFlag(int)
{
    // Reports false for every id.
    return false;
}

//==============================================================================
int vm_paramManager::createMemento(const ValueMap& parameters)
{
    Snapshot snapshot;
    snapshot.reserve(parameters.size());

    for (const auto& entry : parameters)
        snapshot.emplace_back(entry.first, normalisedValues[entry.first].load());

    mementos.push_back(snapshot);
    // mementos only grows, so an index once returned stays valid.
    return static_cast<int>(mementos.size()) - 1;
}

void vm_paramManager::updateMemento(int index)
{
    // Only indices that createMemento returned name a snapshot; others are ignored.
    if (index < 0 || static_cast<size_t>(index) >= mementos.size())
        return;

    // Refreshes the same ids that the snapshot was made with.
    for (auto& pair : mementos[static_cast<size_t>(index)])
        pair.second = normalisedValues[pair.first].load();
}

void vm_paramManager::recallMemento(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mementos.size())
        return;

    for (const auto& pair : mementos[static_cast<size_t>(index)])
    {
        normalisedValues[pair.first] = pair.second;
        // Writes the normalised value before deriving the plain one, the same order as
        // setNormalisedValue.
        const float plain = normalisedToPlain(pair.first, pair.second);
        plainValues[pair.first] = plain;
    }
}
