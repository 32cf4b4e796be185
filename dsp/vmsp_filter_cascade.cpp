#include "vmsp_filter_cascade.h"

// A fresh first-order low-pass keeps zero coefficients (and outputs 0) until
// its first coefficient update, so the constructors hand each member the
// cascade's rate once; the members start at 1000 Hz, like the cascade.

vmsp_filter_cascade_three::vmsp_filter_cascade_three() noexcept
{
    vmsp_filter_cascade_three::setSampleRate(sampleRate);
}

vmsp_filter_cascade_three::~vmsp_filter_cascade_three() = default;

float vmsp_filter_cascade_three::processSample(float x)
{
    return first.processSample(second.processSample(third.processSample(x)));
}

void vmsp_filter_cascade_three::setSampleRate(float newSampleRate)
{
    first.setSampleRate(newSampleRate);
    second.setSampleRate(newSampleRate);
    third.setSampleRate(newSampleRate);
}

void vmsp_filter_cascade_three::setFrequency(float hz)
{
    first.setFrequency(hz);
    second.setFrequency(hz);
    third.setFrequency(hz);
}

void vmsp_filter_cascade_three::updateCoefficients()
{
}

vmsp_filter_cascade_two::vmsp_filter_cascade_two() noexcept
{
    vmsp_filter_cascade_two::setSampleRate(sampleRate);
}

vmsp_filter_cascade_two::~vmsp_filter_cascade_two() = default;

float vmsp_filter_cascade_two::processSample(float x)
{
    return first.processSample(second.processSample(x));
}

void vmsp_filter_cascade_two::setSampleRate(float newSampleRate)
{
    first.setSampleRate(newSampleRate);
    second.setSampleRate(newSampleRate);
}

void vmsp_filter_cascade_two::setFrequency(float hz)
{
    first.setFrequency(hz);
    second.setFrequency(hz);
}

void vmsp_filter_cascade_two::updateCoefficients()
{
}
