/*
 * Keeps three outputs, five state values and a pointer selecting one output. Copying rebuilds that
 * pointer by index, so it points into the object's own array.
 */
#include "vmsp_filter_multimode.h"

vmsp_filter_multimode::vmsp_filter_multimode() noexcept
    : outputs {},
      state {},
      selectedOutput(&outputs[0])
{
}

vmsp_filter_multimode::vmsp_filter_multimode(const vmsp_filter_multimode& other) noexcept
    : vmsp_filter(other)
{
    *this = other;
}

vmsp_filter_multimode& vmsp_filter_multimode::operator=(const vmsp_filter_multimode& other) noexcept
{
    vmsp_filter::operator=(other);
    for (int i = 0; i < 3; ++i)
        outputs[i] = other.outputs[i];
    for (int i = 0; i < 5; ++i)
        state[i] = other.state[i];
    // The pointer difference is the index, 0 to 2; if other selects outputs[2], this object
    // selects its own outputs[2].
    selectedOutput = &outputs[other.selectedOutput - other.outputs];
    return *this;
}

vmsp_filter_multimode::~vmsp_filter_multimode() = default;

void vmsp_filter_multimode::reset()
{
    for (float& value : outputs)
        value = 0.0f;
    for (float& value : state)
        value = 0.0f;
}

void vmsp_filter_multimode::updateCoefficients()
{
}

void vmsp_filter_multimode::setOutputType(int type)
{
    if (type >= 0 && type < 3)
        selectedOutput = &outputs[type];
}
