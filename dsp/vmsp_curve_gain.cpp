/*
 * Scales each sample by a gain read off a fixed falling table; the table defined here is the one
 * the header declares. setPosition only stores the position. processSample clamps it, turns it
 * into a table index and a weight, and interpolates on every call. Nothing derived from the
 * position is cached, so updateCoefficients has no work to do. input and output keep the last
 * sample in and out.
 */
#include "vmsp_curve_gain.h"

#include <cmath>

// Strictly falling, written to six significant digits.
const float curveGainTable[199] = {
    0.999969f, 0.990082f, 0.980347f, 0.97076f,  0.961312f, 0.952002f, 0.942826f, 0.933783f, 0.924868f, 0.916081f,
    0.907419f, 0.898879f, 0.890459f, 0.882156f, 0.873969f, 0.865896f, 0.857934f, 0.850081f, 0.842336f, 0.834696f,
    0.827159f, 0.819724f, 0.812389f, 0.805152f, 0.798011f, 0.790965f, 0.784012f, 0.77715f,  0.770377f, 0.763693f,
    0.757096f, 0.750583f, 0.744154f, 0.737808f, 0.731542f, 0.725356f, 0.719248f, 0.713217f, 0.707261f, 0.70138f,
    0.695571f, 0.689835f, 0.684169f, 0.678573f, 0.673045f, 0.667584f, 0.66219f,  0.65686f,  0.651595f, 0.646393f,
    0.641253f, 0.636173f, 0.631154f, 0.626194f, 0.621293f, 0.616448f, 0.61166f,  0.606928f, 0.60225f,  0.597626f,
    0.593056f, 0.588537f, 0.58407f,  0.579654f, 0.575287f, 0.57097f,  0.566701f, 0.56248f,  0.558305f, 0.554177f,
    0.550095f, 0.546058f, 0.542064f, 0.538115f, 0.534208f, 0.530344f, 0.526522f, 0.522741f, 0.519f,    0.5153f,
    0.511639f, 0.508016f, 0.504433f, 0.500886f, 0.497378f, 0.493906f, 0.49047f,  0.487069f, 0.483705f, 0.480374f,
    0.477079f, 0.473816f, 0.470588f, 0.467392f, 0.464228f, 0.461097f, 0.457997f, 0.454929f, 0.451891f, 0.448883f,
    0.445905f, 0.442956f, 0.440037f, 0.437146f, 0.434284f, 0.431449f, 0.428643f, 0.425863f, 0.423111f, 0.420385f,
    0.417686f, 0.415012f, 0.412364f, 0.409741f, 0.407143f, 0.40457f,  0.402021f, 0.399496f, 0.396995f, 0.394517f,
    0.392063f, 0.389631f, 0.387221f, 0.384834f, 0.382469f, 0.380126f, 0.377804f, 0.375504f, 0.373224f, 0.370965f,
    0.368727f, 0.366508f, 0.36431f,  0.362131f, 0.359972f, 0.357832f, 0.355711f, 0.353609f, 0.351526f, 0.349461f,
    0.347414f, 0.345385f, 0.343373f, 0.341379f, 0.339403f, 0.337443f, 0.335501f, 0.333575f, 0.331666f, 0.329773f,
    0.327897f, 0.326037f, 0.324192f, 0.322364f, 0.32055f,  0.318752f, 0.316969f, 0.315201f, 0.313448f, 0.311709f,
    0.309985f, 0.308275f, 0.306579f, 0.304897f, 0.303229f, 0.301574f, 0.299933f, 0.298305f, 0.296691f, 0.29509f,
    0.293501f, 0.291926f, 0.290363f, 0.288812f, 0.287274f, 0.285748f, 0.284234f, 0.282733f, 0.281243f, 0.279765f,
    0.278298f, 0.276843f, 0.2754f,   0.273968f, 0.272546f, 0.271136f, 0.269737f, 0.268349f, 0.266971f, 0.265604f,
    0.264247f, 0.262901f, 0.261565f, 0.260239f, 0.258923f, 0.257617f, 0.256321f, 0.255035f, 0.25375f,
};

vmsp_curve_gain::vmsp_curve_gain() noexcept
    : input(0.0f),
      position(0.0f),
      output(0.0f)
{
}

vmsp_curve_gain::~vmsp_curve_gain() = default;

float vmsp_curve_gain::processSample(float x)
{
    input = x;

    // Never read outside the table, whatever position holds: out-of-range
    // positions are clamped to the ends, and a NaN position reads the middle
    // entries with a NaN weight, so the output is NaN.
    float clamped = position;
    // Both comparisons are false for NaN, so a NaN position passes through unclamped.
    if (clamped < -1.0f)
        clamped = -1.0f;
    else if (clamped > 1.0f)
        clamped = 1.0f;

    // Maps -1..1 onto -99..99, so the entry index k + 99 runs from 0 to 198.
    const float pos = clamped * 99.0f;
    // Converting a NaN to int has no defined result, hence the check. Position -0.5 gives pos
    // -49.5, floor -50, k -50 and frac 0.5. Position 0.5 gives k 49 and frac 0.5.
    int k = std::isnan(pos) ? 0 : static_cast<int>(std::floor(pos));
    // At position 1 the upper neighbour would be one past the end; taking
    // k = 98 with weight 1 gives the same product with entry 198 exactly.
    if (k > 98)
        k = 98;
    const float frac = pos - static_cast<float>(k);

    // The weights 1 - frac and frac sum to 1: with k -50 and frac 0.5 the gain is the mean of
    // entries 49 and 50.
    output = ((1.0f - frac) * curveGainTable[k + 99] + frac * curveGainTable[k + 100]) * x;
    return output;
}

void vmsp_curve_gain::setPosition(float value)
{
    if (vmsp_valueChanged(position, value))
    {
        position = value;
        // Qualified call, so a derived override of updateCoefficients is not run from here.
        vmsp_curve_gain::updateCoefficients();
    }
}

void vmsp_curve_gain::updateCoefficients()
{
}
