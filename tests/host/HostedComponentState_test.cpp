// The bundle's VST3 component state read through IComponent::setState, the way a
// host hands back a saved project: the private section that JUCE's wrapper writes
// after the processor's own block, with sizes and contents that do not fit, and
// streams that deliver the block in parts or report byte counts they did not read.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

using namespace hosttest;
using namespace Steinberg;

namespace
{
constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 512;

// Six values that the host state keeps exactly (at most six significant digits).
const float stateValues[] = { 0.75f, 0.25f, 0.6f, 0.125f, 0.9f, 0.5f };

const char privateDataMagic[] = "JUCEPrivateData";

// The processor's own state block, as the bundle's processor writes it for stateValues.
juce::MemoryBlock processorBlock()
{
    auto reference = makeReferenceProcessor();
    for (int i = 0; i < 6; ++i)
        setReferenceParameter(*reference, i, stateValues[i]);

    juce::MemoryBlock block;
    reference->getStateInformation(block);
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
juce::MemoryBlock trailer(const juce::MemoryBlock& data, uint64_t declaredSize, const char* magic = privateDataMagic)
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

// A private data block built by hand: the tree's type, then whatever follows.
juce::MemoryBlock handWritten(const std::function<void(juce::MemoryOutputStream&)>& body)
{
    juce::MemoryOutputStream out;
    out.writeString(privateDataMagic);
    body(out);
    return out.getMemoryBlock();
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

// What the stream tells the reader about each read.
enum class Count
{
    honest,        // the bytes it copied
    moreThanAsked, // far more than the reader asked for
    negative       // -1
};

// A host's stream over a block, optionally without a size (no ISizeableStream),
// delivering at most partSize bytes per read and reporting counts as told.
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
        const auto left = static_cast<int32>(data.getSize()) - position;
        const auto n = std::max(0, std::min({ numBytes, part, left }));
        std::memcpy(buffer, static_cast<const char*>(data.getData()) + position, static_cast<size_t>(n));
        position += n;

        if (numBytesRead != nullptr)
        {
            if (n == 0)
                *numBytesRead = 0;
            else if (reporting == Count::moreThanAsked)
                *numBytesRead = numBytes + (1 << 20);
            else if (reporting == Count::negative)
                *numBytesRead = -1;
            else
                *numBytesRead = n;
        }

        return kResultOk;
    }

    tresult PLUGIN_API write(void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(data.getSize());
        const int64 target = base + pos;
        if (target < 0 || target > static_cast<int64>(data.getSize()))
            return kInvalidArgument;
        position = static_cast<int32>(target);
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
        size = static_cast<int64>(data.getSize());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize(int64) override { return kNotImplemented; }

private:
    juce::MemoryBlock data;
    bool hasSize;
    int32 part;
    Count reporting;
    int32 position = 0;
    uint32 references = 1;
};

tresult setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state, bool sized = true,
                          int partSize = 1 << 30, Count count = Count::honest)
{
    HostStream stream(state, sized, partSize, count);
    auto* component = componentOf(instance);
    return component == nullptr ? kInternalError : component->setState(&stream);
}

// The instance still processes audio, and a good state applied now is taken in full.
void expectStillWorking(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, defaultBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);

    const auto good = joined(processorBlock(), wellFormedTrailer(true));
    EXPECT_EQ(setComponentState(instance, good), kResultTrue);
    EXPECT_EQ(componentState(instance), good) << "a good state applied afterwards is not taken in full";
}

//==============================================================================
struct TrailerCase
{
    const char* name;
    // The bytes appended to the processor's block, given the block's size.
    std::function<juce::MemoryBlock(size_t processorBlockSize)> makeTrailer;
    bool bypassRestored;
};

std::ostream& operator<<(std::ostream& out, const TrailerCase& c)
{
    return out << c.name;
}

class HostedStateTrailer : public ::testing::TestWithParam<TrailerCase>
{
};

// The processor's own block leads every state here and is applied whatever the
// section after it says; the bypass is restored only from a section that fits.
TEST_P(HostedStateTrailer, AppliesTheProcessorsBlockAndStaysUsable)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    const auto block = processorBlock();
    const auto state = joined(block, c.makeTrailer(block.getSize()));

    // A state of this size takes milliseconds; the limit only catches a frozen host.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ(setComponentState(*instance, state), kResultTrue);
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 2000.0) << "applying the state froze the host";
    EXPECT_EQ(componentState(*instance), joined(block, wellFormedTrailer(c.bypassRestored)));

    expectStillWorking(*instance);
}

// The whole state's size for a private data block of dataSize bytes.
size_t stateSize(size_t processorBlockSize, size_t dataSize)
{
    return processorBlockSize + 8 + dataSize + 8 + std::strlen(privateDataMagic);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndContents, HostedStateTrailer,
    ::testing::Values(
        TrailerCase { "SizeExactlyRight", [](size_t) { return wellFormedTrailer(true); }, true },
        TrailerCase { "SizeZero", [](size_t) { return trailer({}, 0); }, false },
        TrailerCase { "MagicMisspelt",
                      [](size_t)
                      {
                          const auto data = privateData(true);
                          return trailer(data, data.getSize(), "JUCEPrivateDatX");
                      },
                      false },
        TrailerCase { "SizeReachingIntoTheEightZeroBytes",
                      [](size_t blockSize)
                      {
                          const auto data = privateData(true);
                          return trailer(data, stateSize(blockSize, data.getSize()) - 30);
                      },
                      false },
        TrailerCase { "SizeLargerThanTheBlock",
                      [](size_t blockSize)
                      {
                          const auto data = privateData(true);
                          return trailer(data, stateSize(blockSize, data.getSize()) + 1000);
                      },
                      false },
        TrailerCase { "Size0x7fffffff", [](size_t) { return trailer(privateData(true), 0x7fffffff); }, false },
        TrailerCase { "SizeWithAllBitsSet", [](size_t) { return trailer(privateData(true), ~uint64_t { 0 }); }, false },
        TrailerCase { "PrivateDataWithMoreThanTheBypass",
                      [](size_t)
                      {
                          juce::ValueTree tree(privateDataMagic);
                          tree.setProperty("Other", juce::var(juce::Array<juce::var> { 1, "two", 3.0 }), nullptr);
                          tree.setProperty("Bypass", true, nullptr);
                          tree.setProperty("Data", juce::var(juce::MemoryBlock(40)), nullptr);
                          tree.appendChild(juce::ValueTree("Child").setProperty("n", 7, nullptr), nullptr);
                          juce::MemoryOutputStream out;
                          tree.writeToStream(out);
                          return trailer(out.getMemoryBlock(), out.getDataSize());
                      },
                      true },
        TrailerCase { "PrivateDataClaimingHugePropertyCount",
                      [](size_t)
                      {
                          const auto data = handWritten([](auto& out) { out.writeCompressedInt(0x7fffffff); });
                          return trailer(data, data.getSize());
                      },
                      false },
        TrailerCase { "PrivateDataClaimingHugeChildCount",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  out.writeCompressedInt(0);
                                  out.writeCompressedInt(0x7fffffff);
                              });
                          return trailer(data, data.getSize());
                      },
                      false },
        TrailerCase { "PrivateDataClaimingHugeArray",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  out.writeCompressedInt(1);
                                  out.writeString("Bypass");
                                  out.writeCompressedInt(1);
                                  out.writeByte(7); // an array
                                  out.writeCompressedInt(0x7fffffff);
                              });
                          return trailer(data, data.getSize());
                      },
                      false },
        TrailerCase { "PrivateDataWithVeryManyProperties",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  constexpr int count = 100000;
                                  out.writeCompressedInt(count);
                                  for (int i = 0; i < count - 1; ++i)
                                  {
                                      out.writeString("p" + juce::String(i));
                                      out.writeCompressedInt(1);
                                      out.writeByte(3); // false
                                  }
                                  out.writeString("Bypass");
                                  out.writeCompressedInt(1);
                                  out.writeByte(2); // true
                                  out.writeCompressedInt(0);
                              });
                          return trailer(data, data.getSize());
                      },
                      false },
        TrailerCase { "PrivateDataNestedVeryDeeply",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  constexpr int depth = 200000;
                                  out.writeCompressedInt(0);
                                  for (int i = 0; i < depth; ++i)
                                  {
                                      out.writeCompressedInt(1);
                                      out.writeString("a");
                                      out.writeCompressedInt(0);
                                  }
                                  out.writeCompressedInt(0);
                              });
                          return trailer(data, data.getSize());
                      },
                      false }),
    [](const ::testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.name); });

//==============================================================================
struct StreamCase
{
    const char* name;
    bool sized;
    int partSize;
    Count count;
    bool applied;
};

std::ostream& operator<<(std::ostream& out, const StreamCase& c)
{
    return out << c.name;
}

class HostedStateStream : public ::testing::TestWithParam<StreamCase>
{
};

// A well-formed state (processor block and bypass section) through streams that
// deliver it in parts, with or without a size, or report counts they did not read.
TEST_P(HostedStateStream, ReadsEveryPartOrRefusesTheStream)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    const auto before = componentState(*instance);
    const auto state = joined(processorBlock(), wellFormedTrailer(true));

    EXPECT_EQ(setComponentState(*instance, state, c.sized, c.partSize, c.count),
              c.applied ? kResultTrue : kResultFalse);
    EXPECT_EQ(componentState(*instance), c.applied ? state : before);

    expectStillWorking(*instance);
}

INSTANTIATE_TEST_SUITE_P(
    PartsAndCounts, HostedStateStream,
    ::testing::Values(StreamCase { "SizedInOneRead", true, 1 << 30, Count::honest, true },
                      StreamCase { "SizedInSevenByteParts", true, 7, Count::honest, true },
                      StreamCase { "UnsizedInOneRead", false, 1 << 30, Count::honest, true },
                      StreamCase { "UnsizedInSevenByteParts", false, 7, Count::honest, true },
                      StreamCase { "SizedCountingMoreThanAsked", true, 1 << 30, Count::moreThanAsked, false },
                      StreamCase { "UnsizedCountingMoreThanAsked", false, 1 << 30, Count::moreThanAsked, false },
                      StreamCase { "SizedCountingNegative", true, 1 << 30, Count::negative, false },
                      StreamCase { "UnsizedCountingNegative", false, 1 << 30, Count::negative, false }),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });
} // namespace
