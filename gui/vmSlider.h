#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary control that knows which parameter it drives.
class vmSlider : public juce::Slider
{
public:
    vmSlider() = default;
    ~vmSlider() override = default;

    // Index of the parameter this slider controls.
    int parameterIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(vmSlider)
};
