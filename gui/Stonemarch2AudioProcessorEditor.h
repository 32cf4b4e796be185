#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Stonemarch2AudioProcessor;

// The plug-in's editor window.
class Stonemarch2AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit Stonemarch2AudioProcessorEditor(Stonemarch2AudioProcessor& p);
    ~Stonemarch2AudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    Stonemarch2AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Stonemarch2AudioProcessorEditor)
};
