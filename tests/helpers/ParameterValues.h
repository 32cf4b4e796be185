#pragma once

#include "Stonemarch2AudioProcessor.h"

#include <vector>

// The processor's six normalised parameter values, in index order.
inline std::vector<float> allValues(Stonemarch2AudioProcessor& p)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::vector<float> v;
    for (int i = 0; i < ParameterIndex::count; ++i)
        v.push_back(p.getParameter(i));
    return v;
#pragma GCC diagnostic pop
}
