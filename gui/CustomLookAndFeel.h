#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's look: every font in the embedded "DINCond-Medium" face, light
// grey popup menus with an orange highlight, rotary sliders as a dark disc with a
// wedge pointer inside two arcs, linear sliders as three lines.
//
// Lifetime: the editor owns its instance (by value or std::unique_ptr) and installs
// it with juce::Desktop::setDefaultLookAndFeel. When an instance that is still the
// desktop default is destroyed, it hands the default on to the most recently built
// instance still alive (another open editor's), or back to JUCE's own when none is
// left, so the desktop never points at a dead look-and-feel. Build, install and
// destroy instances on the message thread only.
class CustomLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // Loads the "DINCond-Medium" typeface and sets the popup-menu colours.
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    // The embedded typeface, for every font whatever its name, style or height.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // A plain font of height 16 scaled by the main display's dpi / 96.
    juce::Font getPopupMenuFont() override;

    // Three lines: a vertical and a horizontal cross and the value line.
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // Draws nothing.
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;

    // Dark disc and pointer, then the range arc and the value arc.
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Typeface::Ptr typeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel)
};
