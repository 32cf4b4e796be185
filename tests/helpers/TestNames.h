#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

// A number as a part of a GoogleTest name (letters, digits and '_' only):
// 44100 -> "44100", 0.5 -> "0_5", -2.5 -> "Minus2_5", 1e-05 -> "1em05",
// -0 -> "Minus0", NaN -> "NaN", -inf -> "MinusInf". Floating-point values
// keep nine significant digits, enough to tell any two floats apart;
// integers keep all their digits.
template <typename Number>
std::string numberName(Number value)
{
    if constexpr (std::is_integral_v<Number>)
    {
        const std::string digits = std::to_string(value);
        return digits[0] == '-' ? "Minus" + digits.substr(1) : digits;
    }
    else
    {
        if (std::isnan(value))
            return "NaN";
        std::string name = std::signbit(value) ? "Minus" : "";
        if (std::isinf(value))
            return name + "Inf";

        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::setprecision(9) << std::fabs(static_cast<double>(value));
        for (const char c : text.str())
        {
            if (c == '.')
                name += '_';
            else if (c == '-')
                name += 'm';
            else if (c != '+')
                name += c;
        }
        return name;
    }
}

// Name generator for suites whose parameter is a plain number, with an
// optional unit or word before and after it ("Id529", "12dB").
struct NumberParamName
{
    explicit NumberParamName(const char* before = "", const char* after = "")
        : prefix(before),
          suffix(after)
    {
    }

    const char* prefix;
    const char* suffix;

    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return prefix + numberName(info.param) + suffix;
    }
};

// A label such as "linear rounds half even" or "on/off" as a GoogleTest name:
// "LinearRoundsHalfEven", "OnOff". Characters other than letters and digits
// separate the words.
inline std::string labelName(const std::string& label)
{
    std::string name;
    bool wordStart = true;
    for (const char c : label)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
        {
            wordStart = true;
            continue;
        }
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name;
}

// Name generator for suites whose parameter has a `label` text.
struct LabelParamName
{
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return labelName(info.param.label);
    }
};
