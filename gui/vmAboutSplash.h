#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about overlay: a translucent panel with swaying lines, the credits and the
// title words. A mouse press anywhere on it deletes it.
//
// Create it with new, add it as a visible child of the editor with the editor's
// bounds; from then on it owns itself. An editor going away while the splash is
// still open must delete it in its destructor, e.g. by keeping a
// juce::Component::SafePointer<vmAboutSplash> and deleting what it still points at,
// so that the splash's timer never outlives the editor.
class vmAboutSplash : public juce::Component, public juce::Timer
{
public:
    // Loads both typefaces and starts the 30 ms animation timer; sets no bounds.
    vmAboutSplash();
    // Stops the timer before anything else goes.
    ~vmAboutSplash() override;

    // Deletes the splash.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    // Repaints and advances the animation phase by 0.03.
    void timerCallback() override;

    // The maker's credits, drawn between the two bands.
    static const char* const creditsText;

    juce::Typeface::Ptr titleTypeface;
    juce::Typeface::Ptr labelTypeface;
    float phase = 0.0f;
    float uiScale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(vmAboutSplash)
};
