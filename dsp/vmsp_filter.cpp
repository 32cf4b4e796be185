/*
 * Implements the filter base: the setters store a changed cutoff or Q and then call the derived
 * class's updateCoefficients.
 */
#include "vmsp_filter.h"

vmsp_filter::vmsp_filter() noexcept
    : vmsp_filter(1000.0f)
{
}

// No updateCoefficients call here: during this constructor it would reach the pure virtual, so the
// derived constructors make it.
vmsp_filter::vmsp_filter(float hz) noexcept
    : frequency(hz),
      q(0.70710677f)
{
}

vmsp_filter::~vmsp_filter() = default;

void vmsp_filter::setSampleRate(float newSampleRate)
{
    vmsp_block::setSampleRate(newSampleRate);
    updateCoefficients();
}

void vmsp_filter::setFrequency(float hz)
{
    if (vmsp_valueChanged(frequency, hz))
    {
        frequency = hz;
        updateCoefficients();
    }
}

void vmsp_filter::setQ(float newQ)
{
    if (vmsp_valueChanged(q, newQ))
    {
        q = newQ;
        updateCoefficients();
    }
}

float vmsp_filter::getFrequency()
{
    return frequency;
}

float vmsp_filter::getQ()
{
    return q;
}

void vmsp_filter::setResonance(float value)
{
    // This class's own compare-and-update, whatever a derived setQ does.
    vmsp_filter::setQ(value);
}
