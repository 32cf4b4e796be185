#pragma once

#include "vmsp_block.h"

#include <cmath>
#include <complex>

// Frequency response of a linear block, measured through its own
// processSample: the block (in its current state, normally zeroed) is fed a
// unit impulse followed by silence, and the impulse response is summed against
// e^(-j w n). Long enough for every decaying filter used in these tests.
inline std::complex<double> responseAt(vmsp_block& block, double hz, double sampleRate, int numSamples = 32768)
{
    const double w = 2.0 * 3.141592653589793 * hz / sampleRate;
    std::complex<double> sum = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        const double h = static_cast<double>(block.processSample(n == 0 ? 1.0f : 0.0f));
        sum += h * std::polar(1.0, -w * static_cast<double>(n));
    }
    return sum;
}

inline double magnitudeAt(vmsp_block& block, double hz, double sampleRate)
{
    return std::abs(responseAt(block, hz, sampleRate));
}

inline double decibels(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Response of b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 at hz.
inline std::complex<double> sectionResponse(double b0, double b1, double b2, double a1, double a2, double hz,
                                            double sampleRate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * 3.141592653589793 * hz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}
