/*
 * Builds a table of a function on 0..1 and reads it back by linear interpolation. init must come
 * first, because fill does nothing and lookup returns 0 until values holds size + 1 points. fill
 * picks a formula by its integer code and writes points 0 .. size - 1 at evenly spaced positions.
 * It then copies the last point into a guard slot, which lets lookup read one past it at position
 * 1. normaliseOnCurve inverts two of the shapes directly instead of through a table.
 */
#include "CurveTable.h"

#include <cmath>
#include <cstddef>

void CurveTable::init()
{
    size = curveTablePoints;
    // A fresh array: every point and the guard point +0.
    values = std::vector<float>(static_cast<std::size_t>(curveTablePoints + 1), 0.0f);
    value = 0.0f;
}

namespace
{
constexpr double pi = 3.141592653589793;

// Whether the table has its size + 1 points to read and write.
bool hasPoints(const CurveTable& table)
{
    // Both checks are needed because size and values are public and can be set apart from init.
    return table.size >= 1 && table.values.size() >= static_cast<std::size_t>(table.size) + 1;
}

// Position of point i, as a single-precision quotient of the two counts.
float positionOf(int i, int size)
{
    // Point 0 sits at 0 and point size - 1 at exactly 1; with 1024 points, point 512 is at 512 /
    // 1023 ≈ 0.5005.
    return static_cast<float>(i) / static_cast<float>(size - 1);
}
} // namespace

void CurveTable::fill(int kind, float a, float b)
{
    if (!hasPoints(*this))
        return;

    switch (kind)
    {
        case static_cast<int>(CurveKind::LogFrequency):
        {
            // The ratio is a float quotient; everything after it is double.
            const double ratio = static_cast<double>(b / a);
            const double logRatio = std::log(ratio);
            const double ln2 = std::log(2.0);
            const double start = static_cast<double>(a);

            for (int i = 0; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                // a * 2^(t * log2(b / a)) equals a * (b / a)^t. With a = 20 and b = 20000, t = 0
                // gives 20, t = 1 gives 20000 and t = 0.5 gives about 632.
                const double exponent = t * logRatio / ln2;
                values[i] = static_cast<float>(std::pow(2.0, exponent) * start);
            }
            break;
        }

        case static_cast<int>(CurveKind::LogTaper):
        {
            // log10(0.1) + 1 is 0 and log10(1) + 1 is 1, so the curve runs from 0 up to the scale;
            // b = 0 uses a scale of 1.
            const double scale = (b == 0.0f) ? 1.0 : static_cast<double>(b);
            values[0] = 0.0f;

            for (int i = 1; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                values[i] = static_cast<float>((std::log10(t * 0.9 + 0.1) + 1.0) * scale);
            }
            break;
        }

        case static_cast<int>(CurveKind::DecibelToGain):
        {
            // All single precision; point 0 is left alone (0 on a fresh table).
            const float c = std::pow(10.0f, a / 20.0f);
            const float d = std::pow(10.0f, b / 20.0f);
            const float e = std::log(d / c);
            const float last = static_cast<float>(size - 1);

            for (int i = 1; i < size; ++i)
            {
                const float product = static_cast<float>(i) * e;
                // Geometric steps from gain c to gain d. With a = -60 and b = 0, c is 0.001, the
                // last point is 1 and the middle point is about 0.0316.
                values[i] = std::exp(product / last) * c;
            }
            break;
        }

        case static_cast<int>(CurveKind::EqualPowerFall):
        case static_cast<int>(CurveKind::EqualPowerRise):
        {
            const bool rise = kind == static_cast<int>(CurveKind::EqualPowerRise);

            for (int i = 0; i < size; ++i)
            {
                const float centred = positionOf(i, size) - 0.5f;
                const float p = static_cast<float>(static_cast<double>(centred) * 1.5707963267948966);
                // p runs from -π/4 to π/4. The fall is then cos(p + π/4), going from 1 down to 0,
                // and the rise is sin(p + π/4), going from 0 up to 1; both are about 0.707 at the
                // centre.
                const float bracket = rise ? std::cos(p) + std::sin(p) : std::cos(p) - std::sin(p);
                values[i] = static_cast<float>(static_cast<double>(bracket) * 0.7071067811865476);
            }
            break;
        }

        case static_cast<int>(CurveKind::DecibelMeter):
        {
            const double span = static_cast<double>(a * b);

            for (int i = 0; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                // With a * b = 60, t = 1 gives 1 and t = 0.1 gives 0.667. At t = 0 the log is
                // minus infinity, which the limits turn into 0 for a positive span.
                double v = 20.0 * std::log10(t) / span + 1.0;

                if (v > 1.0)
                    v = 1.0;
                else if (v < 0.0)
                    v = 0.0;

                values[i] = static_cast<float>(v);
            }
            break;
        }

        case static_cast<int>(CurveKind::SineBipolar):
            for (int i = 0; i < size; ++i)
            {
                const float centred = positionOf(i, size) - 0.5f;
                // Runs from -1 at position 0, through 0 at the centre, to 1 at position 1.
                values[i] = static_cast<float>(std::sin(static_cast<double>(centred) * pi));
            }
            break;

        case static_cast<int>(CurveKind::QuarterSine):
            for (int i = 0; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                values[i] = static_cast<float>(std::sin(t * pi * 0.5));
            }
            break;

        case static_cast<int>(CurveKind::QuarterCosine):
            for (int i = 0; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                values[i] = static_cast<float>(std::cos(t * pi * 0.5));
            }
            break;

        case static_cast<int>(CurveKind::SineSquared):
            for (int i = 0; i < size; ++i)
            {
                const double t = static_cast<double>(positionOf(i, size));
                const float s = static_cast<float>(std::sin(t * pi * 0.5));
                values[i] = s * s;
            }
            break;

        default:
            // Unknown kinds leave the points as they are.
            break;
    }

    // This also runs for unknown kinds. lookup reads this slot at position 1 with a weight of 0.
    values[size] = values[size - 1];
    value = values[0];
}

float CurveTable::lookup(float position)
{
    if (!hasPoints(*this))
    {
        value = 0.0f;
        return 0.0f;
    }

    // Positions outside 0..1 read the end points; a NaN position gives NaN.
    // Neither may index outside the size + 1 entries.
    if (std::isnan(position))
    {
        // Handled before the cast to int, for which a NaN has no defined result.
        value = position;
        return position;
    }

    if (position < 0.0f)
        position = 0.0f;
    else if (position > 1.0f)
        position = 1.0f;

    const float pos = static_cast<float>(size - 1) * position;
    // With 1024 points, position 0.5 gives pos 511.5, so points 511 and 512 are averaged. Position
    // 1 gives i = 1023 and frac 0, which reads the guard point.
    const int i = static_cast<int>(pos);
    const float frac = pos - static_cast<float>(i);

    // (1 - frac) * values[i] in double, frac * values[i + 1] in single, summed in double.
    const double lower = (1.0 - static_cast<double>(frac)) * static_cast<double>(values[i]);
    const float upper = frac * values[i + 1];
    const float result = static_cast<float>(lower + static_cast<double>(upper));

    value = result;
    return result;
}

float normaliseOnCurve(float value, float min, float max, int curve)
{
    switch (curve)
    {
        case static_cast<int>(NormaliseCurve::Logarithmic):
        {
            const float valueRatio = value / min;
            const float rangeRatio = max / min;
            // Inverse of LogFrequency: min 20, max 20000 and value 632.5 give 0.5.
            return static_cast<float>(std::log(static_cast<double>(valueRatio))
                                      / std::log(static_cast<double>(rangeRatio)));
        }

        case static_cast<int>(NormaliseCurve::LogTaper):
            // Inverse of the LogTaper fill with a scale of max: value max gives (1 - 0.1) / 0.9 =
            // 1, and value 0 gives 0.
            return (std::pow(10.0f, value / max - 1.0f) - 0.1f) / 0.9f;

        default:
            return -999.9f;
    }
}
