/*
 * Runs samples through a second-order recursion on two stored intermediate values, with
 * coefficients the owner writes directly; reset clears only those values.
 */
#include "vmsp_filter_second_order_section.h"

vmsp_filter_second_order_section::vmsp_filter_second_order_section() noexcept
    : feedback1(0.0f),
      feedback2(0.0f),
      outCoeff0(0.0f),
      outCoeff1(0.0f),
      inputCoeff(0.0f),
      s1(0.0f),
      s2(0.0f)
{
}

vmsp_filter_second_order_section::~vmsp_filter_second_order_section() = default;

void vmsp_filter_second_order_section::reset()
{
    s1 = 0.0f;
    s2 = 0.0f;
}

float vmsp_filter_second_order_section::processSample(float x)
{
    const float w = (feedback1 * s1 + inputCoeff * x) + feedback2 * s2;
    const float y = (outCoeff1 * s1 + outCoeff0 * w) + s2;
    // y reads the old s1 and s2, so the shift must come after it.
    s2 = s1;
    s1 = w;
    return y;
}

void vmsp_filter_second_order_section::updateCoefficients()
{
}
