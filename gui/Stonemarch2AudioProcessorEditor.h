#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

#include "CustomLookAndFeel.h"
#include "ParameterIndex.h"
#include "vmAboutSplash.h"
#include "vmPresetButton.h"
#include "vmSlider.h"

class Stonemarch2AudioProcessor;

// The plug-in's editor: six rotary controls, the gain-reduction needle, the
// animated title and the preset controls, drawn through OpenGL over a shader
// background. Everything here runs on the message thread except paint, which
// JUCE's OpenGL render thread calls while it holds the message-manager lock.
class Stonemarch2AudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit Stonemarch2AudioProcessorEditor(Stonemarch2AudioProcessor& p);
    ~Stonemarch2AudioProcessorEditor() override;

    // Draws the background, bands, meter, title and texts.
    void paint(juce::Graphics& g) override;
    // Lays out the children and writes the size back to the processor.
    void resized() override;

    // Reloads the sliders when needed, advances the animation and repaints.
    void timerCallback() override;

    // Builds the preset menu and the preset file list again from both folders.
    void rebuildPresetMenu();
    // Acts on the id the preset menu returned (0: dismissed).
    void handlePresetMenuResult(int itemId);
    // The steps after the save dialog: applies the name rule, saves the preset
    // to the chosen file and rebuilds the menu on success.
    void saveChosenPresetFile(juce::File chosen);

    static constexpr int copyToClipboardItemId = 1;
    static constexpr int pasteFromClipboardItemId = 2;
    static constexpr int saveAsItemId = 3;
    static constexpr int firstPresetItemId = 4;

private:
    friend struct EditorTestAccess;

    Stonemarch2AudioProcessor& processor;

    // The look-and-feel this editor installed as the desktop default; kept alive
    // until the editor goes, and declared before every component drawn with it.
    std::unique_ptr<CustomLookAndFeel> lookAndFeel;

    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    float uiScale = 1.0f;
    float displayScale = 1.0f;
    juce::Typeface::Ptr titleTypeface;
    juce::Typeface::Ptr labelTypeface;
    juce::File factoryPresetFolder;
    juce::File userPresetFolder;
    vmSlider sliders[ParameterIndex::count];
    juce::PopupMenu presetMenu;
    juce::Array<juce::File> presetFiles;
    juce::String clipboardText;
    vmPresetButton presetNameButton;
    vmPresetButton previousPresetButton;
    vmPresetButton nextPresetButton;
    vmPresetButton aboutButton;
    // Everything paint reads, apart from the members below, is declared above,
    // so the context stops rendering before any of it is destroyed.
    juce::OpenGLContext openGLContext;
    std::unique_ptr<juce::OpenGLGraphicsContextCustomShader> backgroundShader;
    juce::OpenGLShaderProgram* shaderProgram = nullptr;
    int revealTicks = 0;
    int shaderTime = 0;
    float meterNeedleAngle = 0.0f;

    // The about splash while it is open; it deletes itself when clicked.
    juce::Component::SafePointer<vmAboutSplash> aboutSplash;

    // Construction, in this order.
    void setUpSizeAndResizing();
    void setUpRendering();
    void loadTypefaces();
    void setUpSliders();
    void createPresetFolders();
    void setUpPresetButtons();

    // Painting, in this order; the bands and the title words are drawn by the
    // look resources' functions the about splash shares.
    void paintBackground(juce::Graphics& g);
    void paintMeter(juce::Graphics& g);
    void paintVersionLine(juce::Graphics& g, int titleCount);
    // Returns where the walk along the six columns ends.
    juce::Point<float> paintParameterTexts(juce::Graphics& g, int textCount);
    void paintCaption(juce::Graphics& g, juce::Point<float> columnsEnd, int textCount);
    void paintPresetName(juce::Graphics& g);

    // Passes the slider's new value to the host as one gesture of its own.
    void sendValueToHost(const vmSlider& slider);

    // What the preset buttons do, after the menu has been rebuilt.
    void showPresetMenu();
    void loadPreviousPreset();
    void loadNextPreset();
    void openAboutSplash();

    void loadCurrentPreset();
    void showPresetName();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Stonemarch2AudioProcessorEditor)
};
