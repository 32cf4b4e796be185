#pragma once

// Hands an input to the processor at one of its XML entrances, as a host, the
// preset menu or a paste would: for the benchmarks and the tests that feed
// the shapes of XmlShapes.h to every entrance.

#include "Stonemarch2AudioProcessor.h"
#include "XmlShapes.h"

#include <string>

namespace stonemarch::xmlshapes
{
// The bytes as a host state block, file (which holds those bytes) as a preset
// file, or text (those bytes decoded) as pasted preset text. The caller makes
// the file and the text beforehand, so that a timed read does only the
// entrance's own work.
inline void readAtEntrance(Stonemarch2AudioProcessor& processor, Entrance entrance, const std::string& bytes,
                           const juce::File& file, const juce::String& text)
{
    switch (entrance)
    {
        case Entrance::stateBlock:
            processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
            break;
        case Entrance::presetFile:
            processor.loadPresetFile(file);
            break;
        case Entrance::presetText:
        default:
            processor.loadPresetFromText(text);
            break;
    }
}
} // namespace stonemarch::xmlshapes
