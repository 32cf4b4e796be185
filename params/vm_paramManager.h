#pragma once

#include "CurveTable.h"
#include "RelaxedAtomic.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

/** Type codes of a parameter; they decide how normalised, plain and scaled values map and how values are shown. */
enum class ParamType : int
{
    Linear = 0,
    OnOff = 1,
    Percent = 2,
    LinearAutoPrecision = 3,
    Logarithmic = 4,
    DecibelGain = 5,
    Integer = 6,
    NoteDivision = 7,
    SyncTime = 8,
    SyncRate = 9,
    SyncTimeNormalised = 10,
    SyncRateNormalised = 11,
    MidiNote = 12
};

/** Length in beats of each note-division index 0..15. */
extern const float noteDivisionBeats[16];

/** Display names of the note divisions, five characters each. */
extern const char* const noteDivisionNames[16];

/** Names the parser accepts for the note divisions 0..14. */
extern const char* const noteDivisionParseNames[15];

/** Note names for MIDI note texts. */
extern const char* const noteNames[12];

/** A parameter store keyed by parameter id: normalised and plain values, ranges, defaults,
    names, units, types, curve tables, tempo sync and snapshots.

    Every operation is virtual so that a derived manager can change single parameters.
    Any access with an id that a map lacks inserts a zero entry there, as std::map's
    operator[] does.

    Threads: values of ids that have been added (normalised and plain values, tempo-sync
    and randomisable flags) may be read and written from any thread at the same time.
    Adding parameters, and touching an id that was never added, changes the maps'
    structure: the owner must do that only while no other thread uses the store.
*/
class vm_paramManager
{
public:
    using ValueMap = std::map<int, RelaxedAtomic<float>>;
    using Snapshot = std::vector<std::pair<int, float>>;

    /** Snapshots of normalised values, kept in the same shape as the manager's own. */
    class paramMemento
    {
    public:
        virtual ~paramMemento() = default;

        std::vector<Snapshot> snapshots;
    };

    /** Releases the maps, the curve tables with their points and the snapshots. A copy copies every
        table, the curve tables' points included. */
    virtual ~vm_paramManager() = default;

    /** Defines or redefines a parameter and sets it to its default. */
    virtual void addParameter(int id, const char* name, const char* shortName, const char* units, float min, float max,
                              float defaultValue, int type);
    /** The stored normalised value. */
    virtual float getNormalisedValue(int id);
    /** Stores the normalised value unchanged and derives the plain value. */
    virtual void setNormalisedValue(int id, float value);
    /** The stored plain value. */
    virtual float getPlainValue(int id);
    /** Stores the plain value unchanged and derives the normalised value. */
    virtual void setPlainValue(int id, float value);
    /** One step up. */
    virtual void incrementValue(int id);
    /** One step down. */
    virtual void decrementValue(int id);
    /** Stores the tempo-sync value as given, for any type. */
    virtual void setTempoSyncFlag(int id, int value);
    /** Switches tempo sync of a sync type and derives the plain value again. */
    virtual void setTempoSync(int id, bool on);
    /** Allows or forbids randomise for the parameter. */
    virtual void setRandomisable(int id, bool canBeRandomised);
    /** Whether randomise may change the parameter. */
    virtual bool isRandomisable(int id);
    /** Sets a random normalised value. */
    virtual void randomise(int id);
    /** The value in the unit the signal processing consumes. */
    virtual float getScaledValue(int id);
    /** The scaled value at the normalised value plus delta; stores nothing. */
    virtual float getScaledValueAtOffset(int id, float delta);
    /** The plain default. */
    virtual float getDefaultValue(int id);
    /** The plain value at normalised 0. */
    virtual float getMinValue(int id);
    /** The plain value at normalised 1. */
    virtual float getMaxValue(int id);
    /** The stored tempo-sync value. */
    virtual int getTempoSyncFlag(int id);
    /** True for a sync type whose tempo-sync value is non-zero. */
    virtual bool isTempoSynced(int id);
    /** The ParamType code. */
    virtual int getType(int id);
    /** A copy of the full name. */
    virtual std::string getName(int id);
    /** The short name for a length of 8 or less, else the full name; terminated at buffer[length]. */
    virtual void getNameText(int id, char* buffer, int length);
    /** The units text; terminated at buffer[length] or after a fixed text. */
    virtual void getUnitsText(int id, char* buffer, int length);
    /** Text of the current plain value in length bytes. */
    virtual void getValueText(int id, char* buffer, int length);
    /** Text of plainValue in length bytes (at most length - 1 characters). */
    virtual void formatValue(int id, char* buffer, float plainValue, int length);
    /** Text of the plain value that normalisedValue maps to, in 8 bytes whatever length says. */
    virtual void formatNormalisedValue(int id, char* buffer, float normalisedValue, int length);
    /** The current normalised value as "%f", at most 8 characters (9 bytes). */
    virtual void getNormalisedValueText(int id, char* buffer);
    /** The value text without blanks. */
    virtual void getValueTextCompact(int id, char* buffer, int length);
    /** Plain to normalised by type, limited to 0..1. */
    virtual float plainToNormalised(int id, float plain);
    /** Normalised to plain by type. */
    virtual float normalisedToPlain(int id, float normalised);
    /** Plain to scaled by type. */
    virtual float plainToScaled(int id, float plain);
    /** Reads a value from text into plainValue and clamps it to the range; false when nothing was read. */
    virtual bool parseValueText(int id, const char* text, float* plainValue);
    /** The number of entries in normalisedValues. */
    virtual int getNumParameters();
    /** The stored normalised value. */
    virtual float readNormalisedValue(int id);
    /** False for every id. */
    virtual bool queryParameterFlag(int id);
    /** The texts of an integer parameter's values; other types leave texts alone. */
    virtual void getChoiceTexts(int id, std::vector<std::string>& texts);
    /** Snapshots the normalised values of the map's keys; returns the snapshot's index. */
    virtual int createMemento(const ValueMap& parameters);
    /** Refreshes a snapshot from the current normalised values. */
    virtual void updateMemento(int index);
    /** Makes a snapshot's values current again. */
    virtual void recallMemento(int index);
    /** A frequency as hertz or kilohertz text; terminated at buffer[length]. */
    virtual void formatFrequency(char* buffer, float hz, int length);
    /** The division index whose name matches the first six characters of text (blanks dropped). */
    virtual bool parseNoteDivision(const char* text, int* index);

    std::vector<Snapshot> mementos;
    ValueMap normalisedValues;
    ValueMap plainValues;
    std::map<int, float> minValues;
    std::map<int, float> maxValues;
    std::map<int, float> defaultValues;
    std::map<int, std::string> names;
    std::map<int, std::string> shortNames;
    std::map<int, std::string> units;
    std::map<int, int> types;
    std::map<int, CurveTable> curveTables;
    std::map<int, RelaxedAtomic<int>> tempoSync;
    std::map<int, RelaxedAtomic<bool>> randomisable;

private:
    float clampToRange(int id, float plain);
};
