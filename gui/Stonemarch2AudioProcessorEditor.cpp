#include "Stonemarch2AudioProcessorEditor.h"

#include "../plugin/Stonemarch2AudioProcessor.h"

Stonemarch2AudioProcessorEditor::Stonemarch2AudioProcessorEditor(Stonemarch2AudioProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p)
{
    setSize(700, 220);
}

Stonemarch2AudioProcessorEditor::~Stonemarch2AudioProcessorEditor() = default;

void Stonemarch2AudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
