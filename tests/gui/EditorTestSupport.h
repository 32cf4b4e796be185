/*
 * Editor tests share these helpers: EditorTestAccess reads and drives the editor's private
 * members, including calling its timer callback and button handlers directly. HostRecorder logs
 * the processor's listener callbacks in the order they arrive. EditorUnderTest builds a processor
 * and its editor, then points the editor's preset folders at temporary folders that live as long
 * as it does.
 */
#pragma once

// Helpers shared by the editor tests: reach into the editor, give it
// temporary preset folders, record what reaches the host, and keep the real
// preset folders clean.

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2AudioProcessorEditor.h"
#include "GuiTestEnvironment.h"
#include "TemporaryFolder.h"
#include "TemporaryPresetFolderBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Friend of the editor: the tests read and drive its members directly.
struct EditorTestAccess
{
    using Editor = Stonemarch2AudioProcessorEditor;

    // Tests use indices 0 to 5.
    static vmSlider& slider(Editor& e, int i) { return e.sliders[i]; }
    static juce::ResizableCornerComponent& resizeCorner(Editor& e) { return *e.resizeCorner; }
    static vmPresetButton& presetNameButton(Editor& e) { return e.presetNameButton; }
    static vmPresetButton& previousPresetButton(Editor& e) { return e.previousPresetButton; }
    static vmPresetButton& nextPresetButton(Editor& e) { return e.nextPresetButton; }
    static vmPresetButton& aboutButton(Editor& e) { return e.aboutButton; }
    static juce::ComponentBoundsConstrainer& sizeConstrainer(Editor& e) { return e.sizeConstrainer; }
    static juce::PopupMenu& presetMenu(Editor& e) { return e.presetMenu; }
    static juce::Array<juce::File>& presetFiles(Editor& e) { return e.presetFiles; }
    static juce::String& clipboardText(Editor& e) { return e.clipboardText; }
    static juce::File& factoryPresetFolder(Editor& e) { return e.factoryPresetFolder; }
    static juce::File& userPresetFolder(Editor& e) { return e.userPresetFolder; }
    static float uiScale(Editor& e) { return e.uiScale; }
    static float displayScale(Editor& e) { return e.displayScale; }
    static int& revealTicks(Editor& e) { return e.revealTicks; }
    static float meterNeedleAngle(Editor& e) { return e.meterNeedleAngle; }
    static bool hasBackgroundShader(Editor& e) { return e.backgroundShader != nullptr; }
    static juce::OpenGLContext& openGLContext(Editor& e) { return e.openGLContext; }
    // Runs one timer callback at once, so tests step timer-driven state without waiting for a
    // message loop.
    static void tick(Editor& e) { e.timerCallback(); }
    // Calls the handler directly, without any mouse events.
    static void click(Editor&, vmPresetButton& b) { b.onClick(); }
    static vmAboutSplash* aboutSplash(Editor& e) { return e.aboutSplash.getComponent(); }
};

// Everything the processor tells its listeners (the host side), in order.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        set,
        end
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // Only value changes carry a value; gesture events record 0.
        events.push_back({ Kind::set, index, value });
    }

    // Counted apart from events, so event order covers only parameter traffic.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({ Kind::begin, index, 0.0f });
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({ Kind::end, index, 0.0f });
    }

    std::vector<Event> events;
    int displayUpdates = 0;
};

// A processor and its editor with temporary preset folders.
struct EditorUnderTest
{
    // The preset folders are replaced only after the editor's constructor has run.
    EditorUnderTest()
        : editor(std::make_unique<Stonemarch2AudioProcessorEditor>(processor))
    {
        EditorTestAccess::userPresetFolder(*editor) = userFolder;
        EditorTestAccess::factoryPresetFolder(*editor) = factoryFolder;
    }

    // Destroys the editor before the processor and the temporary folders.
    ~EditorUnderTest() { editor.reset(); }

    // Declared first so both temporary folders exist before the File members below read their
    // paths.
    stonemarchtest::TemporaryFolder userTemporary { "editor-user" };
    stonemarchtest::TemporaryFolder factoryTemporary { "editor-factory" };
    const juce::File userFolder { userTemporary.path() };
    const juce::File factoryFolder { factoryTemporary.path() };
    // Declared before editor, so it is built first and can be passed to the editor's constructor.
    Stonemarch2AudioProcessor processor;
    std::unique_ptr<Stonemarch2AudioProcessorEditor> editor;
};
