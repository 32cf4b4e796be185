#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

// The bundle's VST3 component state as a host hands it over: the blocks that
// JUCE's wrapper writes, the host's streams that carry them, and the component
// that reads them. No GoogleTest here: the host test and the hosted-state
// benchmark share it.
namespace hosttest
{
using namespace Steinberg;

// Loads a new instance of the bundle at bundle; nullptr (and the reason in
// error) when it cannot be scanned or instantiated.
std::unique_ptr<juce::AudioPluginInstance> createBundleInstance(const juce::String& bundle, double sampleRate,
                                                                int blockSize, juce::String& error);

// Six values that the host state keeps exactly (at most six significant digits).
inline constexpr float stateValues[] = { 0.75f, 0.25f, 0.6f, 0.125f, 0.9f, 0.5f };

inline constexpr char privateDataMagic[] = "JUCEPrivateData";

// The processor's own state block, as the bundle's processor writes it for stateValues.
juce::MemoryBlock processorBlock();

// The processor's own state block at its default values.
juce::MemoryBlock defaultProcessorBlock();

// The wrapper's private data: a ValueTree holding the bypass state.
juce::MemoryBlock privateData(bool bypass);

// The section the wrapper appends to the processor's block: eight zero bytes, the
// private data, its size as a little-endian 64-bit number, then the magic string.
juce::MemoryBlock trailer(const juce::MemoryBlock& data, uint64_t declaredSize, const char* magic = privateDataMagic);

juce::MemoryBlock wellFormedTrailer(bool bypass);

juce::MemoryBlock joined(const juce::MemoryBlock& a, const juce::MemoryBlock& b);

// The whole state's size for a private data block of dataSize bytes.
size_t stateSize(size_t processorBlockSize, size_t dataSize);

// A state of exactly numBytes bytes: the processor's block for stateValues, then
// a private section that fills the rest. Its private data (a tree that turns
// the bypass on, padded with zeros) is far above the most that is read of it,
// so a state taken in full has the processor's values and the bypass as it was.
juce::MemoryBlock stateOfSize(size_t numBytes);

// The instance's VST3 component, or nullptr.
Vst::IComponent* componentOf(juce::AudioPluginInstance& instance);

// The component's state as IComponent::getState writes it (empty when that fails).
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance);

// What the stream tells the reader about each read.
enum class Count
{
    honest,        // the bytes it copied
    moreThanAsked, // far more than the reader asked for
    negative       // -1
};

// A host's stream over a block, optionally without a size (no ISizeableStream),
// delivering at most partSize bytes per read and reporting counts as told. An
// endless one goes on after the block with filler bytes for as long as it is
// read; a sized one may report a size of its own instead of the block's. Its
// counts may be honest up to a byte and told from there on, and its reads may
// fail from a byte on.
class HostStream : public IBStream, public ISizeableStream
{
public:
    HostStream(const juce::MemoryBlock& contents, bool sized, int partSize, Count count)
        : data(contents),
          hasSize(sized),
          part(partSize),
          reporting(count)
    {
    }

    void makeEndless() { endless = true; }
    void reportSize(int64 size) { reportedSize = size; }

    // Reads that hand out the byte at offset, or any after it, report counts as
    // told; those before report what they copied.
    void miscountFrom(int64 offset) { countFrom = offset; }

    // The read that would hand out the byte at offset hands out the bytes
    // before it (none when it starts there) and answers kResultFalse, and so
    // does every read after it.
    void failFrom(int64 offset) { failAt = offset; }

    // The bytes all reads have handed out.
    int64 bytesHandedOut() const { return handedOut; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IBStream*>(this);
            addRef();
            return kResultOk;
        }

        if (hasSize && FUnknownPrivate::iidEqual(iid, ISizeableStream::iid))
        {
            *obj = static_cast<ISizeableStream*>(this);
            addRef();
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the test's stack.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto size = static_cast<int64>(data.getSize());
        const auto left = endless ? int64 { numBytes } : size - position;
        auto n = static_cast<int32>(std::max(int64 { 0 }, std::min({ int64 { numBytes }, int64 { part }, left })));
        const bool fails = failAt >= 0 && (position >= failAt || position + n > failAt);
        if (fails)
            n = static_cast<int32>(std::max(int64 { 0 }, failAt - position));
        const bool miscounts = reporting != Count::honest && position + n > countFrom;
        for (int32 i = 0; i < n; ++i)
            static_cast<char*>(buffer)[i] =
                position + i < size ? static_cast<const char*>(data.getData())[position + i] : 'x';
        position += n;
        handedOut += n;

        if (numBytesRead != nullptr)
        {
            if (n == 0 || !miscounts)
                *numBytesRead = n;
            else if (reporting == Count::moreThanAsked)
                *numBytesRead = numBytes + (1 << 20);
            else
                *numBytesRead = -1;
        }

        return fails ? kResultFalse : kResultOk;
    }

    tresult PLUGIN_API write(void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(data.getSize());
        const int64 target = base + pos;
        if (target < 0 || target > static_cast<int64>(data.getSize()))
            return kInvalidArgument;
        position = target;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize(int64& size) override
    {
        size = reportedSize >= 0 ? reportedSize : static_cast<int64>(data.getSize());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize(int64) override { return kNotImplemented; }

private:
    juce::MemoryBlock data;
    bool hasSize;
    int32 part;
    Count reporting;
    bool endless = false;
    int64 reportedSize = -1;
    int64 countFrom = 0;
    int64 failAt = -1;
    int64 position = 0;
    int64 handedOut = 0;
    uint32 references = 1;
};

// Applies a state through IComponent::setState, in a sized stream that hands it
// out in one read.
tresult setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);
} // namespace hosttest
