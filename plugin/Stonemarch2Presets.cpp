// Preset files, preset text and the preset folders.

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2StateText.h"

#include <cstring>
#include <limits>

namespace
{
const char* const errorLoadingPresetName = "Error Loading Preset";

// Parses a preset document. JUCE's parser hands back an element whose start
// tag was cut short (a file truncated between two attributes, or after the
// tag name) without reporting an error, which would apply a partial preset
// with zeros for the rest; a document that does not end with '>' is refused.
//
// Text that JUCE's parser mishandles is refused as well: clipboard text may
// hold broken UTF-8 (JUCE takes another program's selection as it comes), and
// any text may hold a processing instruction or a DTD that hangs the parser
// (see isParsableXmlText).
std::unique_ptr<juce::XmlElement> parsePresetDocument(const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto numBytes = std::strlen(raw);
    if (numBytes > static_cast<size_t>(std::numeric_limits<int>::max())
        || !stonemarch::isParsableXmlText(raw, static_cast<int>(numBytes)))
        return nullptr;

    if (!text.trimEnd().endsWithChar('>'))
        return nullptr;

    juce::XmlDocument document(text);
    return document.getDocumentElement();
}
}

void Stonemarch2AudioProcessor::writePresetAttributes(juce::XmlElement& element)
{
    element.setAttribute("pluginVersion", JucePlugin_VersionString);
    element.setAttribute("presetName", presetName);

    for (int i = 0; i < numParameters; ++i)
        element.setAttribute(juce::String(i), stonemarch::presetValueText(paramManager->getNormalisedValue(i)));
}

bool Stonemarch2AudioProcessor::savePresetFile(juce::File destination)
{
    presetName = destination.getFileNameWithoutExtension();

    juce::XmlElement element(presetRootTag);
    writePresetAttributes(element);

    parametersChanged.store(true, std::memory_order_relaxed);

    // The declaration, an empty line, the element wrapped after 60 columns,
    // CR LF line ends.
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    juce::MemoryOutputStream text;
    element.writeTo(text, format);

    // A File without a path has no folder to write into.
    if (destination == juce::File())
        return false;

    // Written to a temporary file beside the destination and moved over it,
    // so that an existing preset is replaced whole or not at all. A short
    // write (a full disk, a file-size limit) sets no error on the stream, so
    // the size written is checked before the move.
    juce::TemporaryFile temporary(destination);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        if (!out.write(text.getData(), text.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != static_cast<juce::int64>(text.getDataSize()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

void Stonemarch2AudioProcessor::loadPresetFile(juce::File source)
{
    // The file is read as text first, so a preset cannot pull in other files
    // through external entities.
    std::unique_ptr<juce::XmlElement> element;
    if (source.existsAsFile())
        element = parsePresetDocument(source.loadFileAsString());

    if (element != nullptr && element->hasTagName(presetRootTag))
        applyPresetXml(*element);
    else
        presetName = errorLoadingPresetName;
}

void Stonemarch2AudioProcessor::getPresetAsText(juce::String& out)
{
    juce::XmlElement element(presetRootTag);
    writePresetAttributes(element);

    out = element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void Stonemarch2AudioProcessor::loadPresetFromText(const juce::String& text)
{
    const std::unique_ptr<juce::XmlElement> element = parsePresetDocument(text);

    if (element != nullptr)
        applyPresetXml(*element);
}

void Stonemarch2AudioProcessor::setPresetName(const juce::String& name)
{
    presetName = name;
}

void Stonemarch2AudioProcessor::applyPresetXml(const juce::XmlElement& element)
{
    if (!element.hasTagName(presetRootTag))
        return;

    presetName = element.getStringAttribute("presetName");

    for (int i = 0; i < numParameters; ++i)
    {
        const juce::String name(i);
        double value = 0.0;
        if (element.hasAttribute(name))
            value = stonemarch::readLeadingNumber(element.getStringAttribute(name));
        setParameterNotifyingHost(i, static_cast<float>(value));
    }

    updateHostDisplay();
    parametersChanged.store(true, std::memory_order_relaxed);
}

juce::File getPresetFolder(int kind)
{
    juce::File result;
    const juce::File base = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);

    if (base.getFullPathName().isNotEmpty() && base.exists())
    {
        switch (kind)
        {
            case 0: result = base.getChildFile("Audio Velmora/SM2/Presets/Factory"); break;
            case 1: result = base.getChildFile("Audio Velmora/SM2/Presets/User"); break;
            case 2: result = base; break;
            default: break;
        }
    }

    return result;
}
