/*
 * Defines the six parameters on the generic store and overrides its mapping and value text for
 * some of them. Ratio gets its own exponential curve in both directions, so every read and write
 * through the base's setters follows that curve. Attack and Release are shown on a 1 to 10 scale,
 * and Mix is shown as a whole percent.
 */
#include "ParameterManager.h"

#include "CLocale.h"
#include "FloatToInt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const float ratioCurveLogScale = 1.0f / std::log(12100.0f);

namespace
{
// The Ratio curve: 12100^n * 0.0825688... + 0.9174311..., from 1 at n = 0 through 10 at
// n = 0.5 to 1000 at n = 1. The power is single precision, the rest double.
constexpr double ratioCurveScale = 0.0825688073394494;
constexpr double ratioCurveOffset = 0.9174311926605536;
} // namespace

ParameterManager::ParameterManager()
{
    using namespace ParameterIndex;

    // addParameter runs setPlainValue, which reaches the overrides below from this constructor
    // body. Ratio's default of 2 is therefore stored as normalised ln(13.11) / ln(12100) ≈ 0.274.
    addParameter(Ratio, "Ratio", "Ratio", "", 1.0f, 1000.0f, 2.0f, static_cast<int>(ParamType::Linear));
    addParameter(Attack, "Attack", "Attack", "", 0.01f, 100.0f, 0.01f, static_cast<int>(ParamType::Linear));
    addParameter(Release, "Release", "Release", "", 10.0f, 300.0f, 10.0f, static_cast<int>(ParamType::Linear));
    // min 0 and max -60 make a falling range; the linear mapping puts -20 at normalised 0.333.
    addParameter(Sensitivity, "Sensitivity", "Sense", "dB", 0.0f, -60.0f, -20.0f, static_cast<int>(ParamType::Linear));
    addParameter(MakeUpGain, "Make-Up Gain", "Makeup", "dB", 0.0f, 30.0f, 5.0f, static_cast<int>(ParamType::Linear));
    addParameter(Mix, "Mix", "Mix", "", 0.0f, 100.0f, 100.0f, static_cast<int>(ParamType::Percent));
}

float ParameterManager::getScaledValue(int id)
{
    return vm_paramManager::getScaledValue(id);
}

void ParameterManager::getValueText(int id, char* buffer, int length)
{
    if (buffer == nullptr || length < 1)
        return;

    switch (id)
    {
        case ParameterIndex::Ratio:
        {
            formatValue(id, buffer, plainValues[id].load(), length);

            const int textLength = static_cast<int>(std::strlen(buffer));
            // This needs room for two characters plus the terminator. For example, with length 8
            // and 4 characters of text, 4 < 6 holds and the 6-character result fits.
            if (textLength < length - 2)
                std::strcat(buffer, ":1");
            break;
        }

        case ParameterIndex::Attack:
        case ParameterIndex::Release:
        {
            // A 1.0 to 10.0 scale rather than milliseconds. The text is cut to the buffer's length.
            const float scale = normalisedValues[id].load() * 9.0f + 1.0f;
            // Normalised 0 shows 1.0 and normalised 1 shows 10.0.
            printInCLocale(buffer, static_cast<size_t>(length), "%2.1f", static_cast<double>(scale));
            break;
        }

        case ParameterIndex::Mix:
        {
            const float percent = normalisedValues[id].load() * 100.0f;
            // The value is truncated, so normalised 0.999 shows 99%.
            printInCLocale(buffer, static_cast<size_t>(length), "%d%%", floatToInt::truncate(percent));
            break;
        }

        default:
            formatValue(id, buffer, plainValues[id].load(), length);
            break;
    }
}

float ParameterManager::plainToNormalised(int id, float plainValue)
{
    if (id != ParameterIndex::Ratio)
        return vm_paramManager::plainToNormalised(id, plainValue);

    // Not limited to 0..1: a ratio above 1000 gives more than 1.
    const double shifted = static_cast<double>(plainValue) - ratioCurveOffset;
    // Plain 10 gives (10 - 0.9174) / 0.0826 = 110, and ln 110 / ln 12100 = 0.5 because 12100 is
    // 110 squared. Plain 1 gives ln 1 = 0.
    const float quotient = static_cast<float>(shifted / ratioCurveScale);
    return std::log(quotient) * ratioCurveLogScale;
}

float ParameterManager::normalisedToPlain(int id, float normalisedValue)
{
    if (id != ParameterIndex::Ratio)
        return vm_paramManager::normalisedToPlain(id, normalisedValue);

    // Normalised 0.5 gives 110, and 110 * 0.0826 + 0.9174 = 10.
    const float power = std::pow(12100.0f, normalisedValue);
    return static_cast<float>(static_cast<double>(power) * ratioCurveScale + ratioCurveOffset);
}
