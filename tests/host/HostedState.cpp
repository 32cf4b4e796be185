#include "HostedState.h"

#include "Stonemarch2AudioProcessor.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace hosttest
{
std::unique_ptr<juce::AudioPluginInstance> createBundleInstance(const juce::String& bundle, double sampleRate,
                                                                int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle);

    if (types.size() != 1)
    {
        error = "expected one plug-in in " + bundle + ", found " + juce::String(types.size());
        return nullptr;
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat(new juce::VST3PluginFormat());
    return formats.createPluginInstance(*types[0], sampleRate, blockSize, error);
}

// The processor's own state block, as the bundle's processor writes it for stateValues.
juce::MemoryBlock processorBlock()
{
    Stonemarch2AudioProcessor reference;
    // The index-based parameter interface, which JUCE 7 marks deprecated, is
    // the road the wrapper takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    for (int i = 0; i < 6; ++i)
        reference.setParameter(i, stateValues[i]);
#pragma GCC diagnostic pop

    juce::MemoryBlock block;
    reference.getStateInformation(block);
    return block;
}

juce::MemoryBlock defaultProcessorBlock()
{
    Stonemarch2AudioProcessor reference;
    juce::MemoryBlock block;
    reference.getStateInformation(block);
    return block;
}

// The wrapper's private data: a ValueTree holding the bypass state.
juce::MemoryBlock privateData(bool bypass)
{
    juce::ValueTree tree(privateDataMagic);
    tree.setProperty("Bypass", bypass, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// The section the wrapper appends to the processor's block: eight zero bytes, the
// private data, its size as a little-endian 64-bit number, then the magic string.
juce::MemoryBlock trailer(const juce::MemoryBlock& data, uint64_t declaredSize, const char* magic)
{
    juce::MemoryOutputStream out;
    out.writeInt64(0);
    out.write(data.getData(), data.getSize());
    out.writeInt64(static_cast<juce::int64>(declaredSize));
    out.write(magic, std::strlen(magic));
    return out.getMemoryBlock();
}

juce::MemoryBlock wellFormedTrailer(bool bypass)
{
    const auto data = privateData(bypass);
    return trailer(data, data.getSize());
}

juce::MemoryBlock joined(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    juce::MemoryBlock result(a);
    result.append(b.getData(), b.getSize());
    return result;
}

// The whole state's size for a private data block of dataSize bytes.
size_t stateSize(size_t processorBlockSize, size_t dataSize)
{
    return processorBlockSize + 8 + dataSize + 8 + std::strlen(privateDataMagic);
}

// A state of exactly numBytes bytes: the processor's block for stateValues, then
// a private section that fills the rest. Its private data (a tree that turns
// the bypass on, padded with zeros) is far above the most that is read of it,
// so a state taken in full has the processor's values and the bypass as it was.
juce::MemoryBlock stateOfSize(size_t numBytes)
{
    const auto block = processorBlock();
    auto data = privateData(true);
    const auto paddedSize = numBytes - stateSize(block.getSize(), 0);
    data.setSize(paddedSize, true);
    return joined(block, trailer(data, data.getSize()));
}

Vst::IComponent* componentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

// The component's state as IComponent::getState writes it.
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
{
    MemoryStream stream;
    auto* component = componentOf(instance);
    if (component == nullptr || component->getState(&stream) != kResultTrue)
        return {};
    return { stream.getData(), static_cast<size_t>(stream.getSize()) };
}

tresult setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    HostStream stream(state, true, 1 << 30, Count::honest);
    auto* component = componentOf(instance);
    return component == nullptr ? kInternalError : component->setState(&stream);
}
} // namespace hosttest
