#pragma once

#include "RelaxedAtomic.h"

#include <vector>

/** The formulas a CurveTable can be filled with. */
enum class CurveKind : int
{
    LogFrequency = 800,
    LogTaper = 810,
    DecibelToGain = 812,
    EqualPowerFall = 820,
    EqualPowerRise = 821,
    DecibelMeter = 830,
    SineBipolar = 840,
    QuarterSine = 842,
    QuarterCosine = 843,
    SineSquared = 845
};

/** The analytic inverses understood by normaliseOnCurve. */
enum class NormaliseCurve : int
{
    Logarithmic = 0,
    LogTaper = 10
};

/** Number of points of a made table. */
constexpr int curveTablePoints = 1024;

/** A 1024-point function of a position 0..1, filled once and read by linear interpolation.

    A value: the table owns its points, and a copy gets points of its own.
*/
struct CurveTable
{
    /** Makes the table: 1024 points, all 0, and value 0. */
    void init();

    /** Computes the points for kind (a CurveKind code) from a and b, then the guard point and value. */
    void fill(int kind, float a, float b);

    /** The interpolated value at position (0..1); also kept in value. */
    float lookup(float position);

    int size = 0;
    std::vector<float> values;  // size + 1 floats, the last repeating the one before it; empty before init
    RelaxedAtomic<float> value; // last lookup result; lookups may run on several threads at once
};

/** The position at which curve (a NormaliseCurve code) from min to max reaches value; -999.9 for an unknown curve. */
float normaliseOnCurve(float value, float min, float max, int curve);
