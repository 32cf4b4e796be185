#pragma once

#include "vmsp_filter.h"

// Output selection and state of a three-output multimode filter. The library
// defines no per-sample step for it, so processSample passes the input
// through (the block's own step).
class vmsp_filter_multimode : public vmsp_filter
{
public:
    // Cutoff 1000 Hz at 44100 Hz, outputs and state zeroed, first output
    // selected.
    vmsp_filter_multimode() noexcept;
    // A copy selects its own output of the same index, never the original's.
    vmsp_filter_multimode(const vmsp_filter_multimode& other) noexcept;
    vmsp_filter_multimode& operator=(const vmsp_filter_multimode& other) noexcept;
    ~vmsp_filter_multimode() override;

    // Clears the three outputs and the five state values.
    void reset() override;
    // Nothing derived from the cutoff.
    void updateCoefficients() override;
    // 0, 1, 2 select the first, second, third output; other values are ignored.
    virtual void setOutputType(int type);

    float outputs[3];
    float state[5];
    // Points into outputs.
    float* selectedOutput;
};
