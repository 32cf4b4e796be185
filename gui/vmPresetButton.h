#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that draws itself by a style number instead of through the
// look-and-feel: a left or right arrow, its text, nothing, or a ring with a dot.
// The owner sets the public fields directly after construction.
class vmPresetButton : public juce::TextButton
{
public:
    // Values of `style`. Any other value draws nothing, like hiddenStyle.
    static constexpr int leftArrowStyle = 0;
    static constexpr int rightArrowStyle = 1;
    static constexpr int textStyle = 2;
    static constexpr int hiddenStyle = 3;
    static constexpr int toggleStyle = 4;

    // Values of `buttonId`, which names a button's role in the editor. The
    // editor sets it; nothing reads it, each button acts through its onClick.
    static constexpr int aboutButtonId = 7;
    static constexpr int presetMenuButtonId = 8;
    static constexpr int previousPresetButtonId = 9;
    static constexpr int nextPresetButtonId = 10;

    // Empty name and text, the member values below.
    vmPresetButton();
    ~vmPresetButton() override;

    // Draws the button by `style`; isButtonDown is not used.
    void paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    int style = leftArrowStyle;
    int buttonId = 0;
    juce::Colour baseColour { (juce::uint8)255, (juce::uint8)255, (juce::uint8)255, (juce::uint8)255 };
    juce::Colour toggleColour { (juce::uint8)214, (juce::uint8)49, (juce::uint8)49, (juce::uint8)255 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(vmPresetButton)
};
