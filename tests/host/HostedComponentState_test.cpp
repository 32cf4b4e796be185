// The bundle's VST3 component state read through IComponent::setState, the way a
// host hands back a saved project: the private section that JUCE's wrapper writes
// after the processor's own block, with sizes and contents that do not fit;
// streams that deliver the block in parts, report byte counts they did not read,
// reach or pass the most that is read, or never end; and getState into streams
// that do not take the whole state.

#include "HostedPlugin.h"
#include "HostedState.h"
#include "Stonemarch2InputLimits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

using namespace hosttest;
using namespace Steinberg;
using stonemarch::limits::maxUnsizedStreamBytes;
using stonemarch::limits::maxVst3StateBytes;

namespace
{
constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 512;

// -2^31 as a compressed integer (the sign bit, four bytes, 0x80000000).
const char minusTwoTo31[] = { '\x84', '\x00', '\x00', '\x00', '\x80' };

// A private data block built by hand: the tree's type, then whatever follows.
juce::MemoryBlock handWritten(const std::function<void(juce::MemoryOutputStream&)>& body)
{
    juce::MemoryOutputStream out;
    out.writeString(privateDataMagic);
    body(out);
    return out.getMemoryBlock();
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
    ASSERT_LE(state.getSize(), maxVst3StateBytes) << "a longer state is refused whole";

    EXPECT_EQ(setComponentState(*instance, state), kResultTrue);
    EXPECT_EQ(componentState(*instance), joined(block, wellFormedTrailer(c.bypassRestored)));

    expectStillWorking(*instance);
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
        TrailerCase { "PrivateDataWithMinus2To31AsPropertyCount",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  out.write(minusTwoTo31, 5);
                                  out.writeCompressedInt(0); // no children
                              });
                          return trailer(data, data.getSize());
                      },
                      false },
        TrailerCase { "PrivateDataWithMinus2To31AsArrayCount",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  out.writeCompressedInt(1);
                                  out.writeString("Bypass");
                                  out.writeCompressedInt(6);
                                  out.writeByte(7); // an array
                                  out.write(minusTwoTo31, 5);
                                  out.writeCompressedInt(0);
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
                                  // nine bytes each: as many as a state of at most
                                  // maxVst3StateBytes holds, far more than are read
                                  constexpr int count = 7000;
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
                                  // five bytes each: as deep as a state of at most
                                  // maxVst3StateBytes holds
                                  constexpr int depth = 12000;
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

//==============================================================================
struct LimitCase
{
    const char* label;
    bool sized;
    // The block behind the stream, which an endless stream follows with filler
    // bytes for ever; the size a sized stream reports (-1: the block's).
    std::function<juce::MemoryBlock()> state;
    bool endless;
    int64 reportedSize;
    bool applied;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c)
{
    return out << c.label;
}

class HostedStateLimit : public ::testing::TestWithParam<LimitCase>
{
};

// States at the most the wrapper reads, one byte beyond it and without end: taken
// in full, or refused with the plug-in as it was, and never read further than the
// limit and one read of the wrapper's 4096-byte buffer. (The processor's own limit
// on its block lies behind the wrapper and is not reached here.)
TEST_P(HostedStateLimit, ReadsUpToTheLimitAndRefusesWhatIsLonger)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    const auto before = componentState(*instance);
    HostStream stream(c.state(), c.sized, 1 << 30, Count::honest);
    if (c.endless)
        stream.makeEndless();
    if (c.reportedSize >= 0)
        stream.reportSize(c.reportedSize);

    auto* component = componentOf(*instance);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->setState(&stream), c.applied ? kResultTrue : kResultFalse);
    EXPECT_LE(stream.bytesHandedOut(), static_cast<int64>(maxUnsizedStreamBytes) + 4096);
    EXPECT_EQ(componentState(*instance), c.applied ? joined(processorBlock(), wellFormedTrailer(false)) : before);

    expectStillWorking(*instance);
}

const auto junkSize = int64 { 1 } << 40;

INSTANTIATE_TEST_SUITE_P(
    StateSizes, HostedStateLimit,
    ::testing::Values(
        LimitCase { "unsized at the limit", false, [] { return stateOfSize(maxUnsizedStreamBytes); }, false, -1, true },
        LimitCase { "unsized one byte over", false, [] { return stateOfSize(maxUnsizedStreamBytes + 1); }, false, -1,
                    false },
        LimitCase { "unsized endless", false, [] { return joined(processorBlock(), wellFormedTrailer(true)); }, true,
                    -1, false },
        LimitCase { "sized at the limit", true, [] { return stateOfSize(maxVst3StateBytes); }, false, -1, true },
        LimitCase { "sized one byte over", true, [] { return stateOfSize(maxVst3StateBytes + 1); }, false, -1, false },
        // Read as a stream without a size, as JUCE does for sizes it takes for junk.
        LimitCase { "sized at the limit reporting a junk size", true, [] { return stateOfSize(maxVst3StateBytes); },
                    false, junkSize, true },
        LimitCase { "sized one byte over reporting a junk size", true,
                    [] { return stateOfSize(maxVst3StateBytes + 1); }, false, junkSize, false },
        LimitCase { "sized endless reporting a junk size", true,
                    [] { return joined(processorBlock(), wellFormedTrailer(true)); }, true, junkSize, false }),
    LabelParamName());

//==============================================================================
// How a host's stream takes what getState writes.
enum class Storing
{
    everything,         // all bytes, and says so
    everythingSilently, // all bytes, leaving the count as it was
    threeBytes,         // the first three bytes, and says so
    nothingAndFails     // nothing, and answers kResultFalse
};

class WriteStream : public IBStream
{
public:
    explicit WriteStream(Storing how)
        : storing(how)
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

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the test's stack.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read(void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (storing == Storing::nothingAndFails)
            return kResultFalse;

        const auto n = storing == Storing::threeBytes ? std::min(numBytes, int32 { 3 }) : numBytes;
        stored.append(buffer, static_cast<size_t>(n));

        if (numBytesWritten != nullptr && storing != Storing::everythingSilently)
            *numBytesWritten = n;

        return kResultOk;
    }

    tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell(int64*) override { return kNotImplemented; }

    juce::MemoryBlock stored;

private:
    Storing storing;
    uint32 references = 1;
};

struct WriteCase
{
    const char* label;
    Storing storing;
    bool succeeds;
};

std::ostream& operator<<(std::ostream& out, const WriteCase& c)
{
    return out << c.label;
}

class HostedStateWrite : public ::testing::TestWithParam<WriteCase>
{
};

// getState reports success only when the host's stream took the whole state.
TEST_P(HostedStateWrite, ReportsAStateNotStoredWholeAsAFailure)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(setComponentState(*instance, joined(processorBlock(), wellFormedTrailer(true))), kResultTrue);

    auto* component = componentOf(*instance);
    ASSERT_NE(component, nullptr);
    WriteStream stream(c.storing);
    const auto result = component->getState(&stream);

    if (c.succeeds)
    {
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(stream.stored, componentState(*instance));
    }
    else
    {
        EXPECT_NE(result, kResultOk) << "a cut state was reported as saved (" << stream.stored.getSize() << " bytes)";
    }
}

INSTANTIATE_TEST_SUITE_P(HostStreams, HostedStateWrite,
                         ::testing::Values(WriteCase { "stores everything", Storing::everything, true },
                                           WriteCase { "stores everything without a count", Storing::everythingSilently,
                                                       true },
                                           WriteCase { "stores three bytes", Storing::threeBytes, false },
                                           WriteCase { "write fails", Storing::nothingAndFails, false }),
                         LabelParamName());
} // namespace
