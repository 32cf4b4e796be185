// The bundle's VST3 component state read through IComponent::setState, the way a
// host hands back a saved project: the private section that JUCE's wrapper writes
// after the processor's own block, with sizes and contents that do not fit;
// streams that deliver the block in parts, report byte counts they did not read,
// fail part-way, reach or pass the most that is read, or never end; and getState
// into streams that do not take the whole state.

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
// The bypass after a state is applied: taken from its private data, or left as it was.
enum class Bypass
{
    off,
    on,
    asBefore
};

struct TrailerCase
{
    const char* name;
    // The bytes appended to the processor's block, given the block's size.
    std::function<juce::MemoryBlock(size_t processorBlockSize)> makeTrailer;
    Bypass bypass;
};

std::ostream& operator<<(std::ostream& out, const TrailerCase& c)
{
    return out << c.name;
}

class HostedStateTrailer : public ::testing::TestWithParam<TrailerCase>
{
};

// The processor's own block leads every state here and is applied whatever the
// section after it says; the bypass is restored only from a section that fits
// and private data that is well-formed, and otherwise stays as it was (on, from
// the state applied before, whose processor's block holds the default values).
TEST_P(HostedStateTrailer, AppliesTheProcessorsBlockAndStaysUsable)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    const auto block = processorBlock();
    const auto earlier = joined(defaultProcessorBlock(), wellFormedTrailer(true));
    ASSERT_NE(defaultProcessorBlock(), block);
    ASSERT_EQ(setComponentState(*instance, earlier), kResultTrue);
    ASSERT_EQ(componentState(*instance), earlier);

    const auto state = joined(block, c.makeTrailer(block.getSize()));
    ASSERT_LE(state.getSize(), maxVst3StateBytes) << "a longer state is refused whole";

    EXPECT_EQ(setComponentState(*instance, state), kResultTrue);
    EXPECT_EQ(componentState(*instance), joined(block, wellFormedTrailer(c.bypass != Bypass::off)));

    expectStillWorking(*instance);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndContents, HostedStateTrailer,
    ::testing::Values(
        TrailerCase { "SizeExactlyRight", [](size_t) { return wellFormedTrailer(false); }, Bypass::off },
        TrailerCase { "SizeZero", [](size_t) { return trailer({}, 0); }, Bypass::asBefore },
        TrailerCase { "MagicMisspelt",
                      [](size_t)
                      {
                          const auto data = privateData(true);
                          return trailer(data, data.getSize(), "JUCEPrivateDatX");
                      },
                      Bypass::asBefore },
        TrailerCase { "SizeReachingIntoTheEightZeroBytes",
                      [](size_t blockSize)
                      {
                          const auto data = privateData(true);
                          return trailer(data, stateSize(blockSize, data.getSize()) - 30);
                      },
                      Bypass::asBefore },
        TrailerCase { "SizeLargerThanTheBlock",
                      [](size_t blockSize)
                      {
                          const auto data = privateData(true);
                          return trailer(data, stateSize(blockSize, data.getSize()) + 1000);
                      },
                      Bypass::asBefore },
        TrailerCase { "Size0x7fffffff", [](size_t) { return trailer(privateData(true), 0x7fffffff); },
                      Bypass::asBefore },
        TrailerCase { "SizeWithAllBitsSet", [](size_t) { return trailer(privateData(true), ~uint64_t { 0 }); },
                      Bypass::asBefore },
        TrailerCase { "PrivateDataWithMoreThanTheBypass",
                      [](size_t)
                      {
                          juce::ValueTree tree(privateDataMagic);
                          tree.setProperty("Other", juce::var(juce::Array<juce::var> { 1, "two", 3.0 }), nullptr);
                          tree.setProperty("Bypass", false, nullptr);
                          tree.setProperty("Data", juce::var(juce::MemoryBlock(40)), nullptr);
                          tree.appendChild(juce::ValueTree("Child").setProperty("n", 7, nullptr), nullptr);
                          juce::MemoryOutputStream out;
                          tree.writeToStream(out);
                          return trailer(out.getMemoryBlock(), out.getDataSize());
                      },
                      Bypass::off },
        TrailerCase { "PrivateDataClaimingHugePropertyCount",
                      [](size_t)
                      {
                          const auto data = handWritten([](auto& out) { out.writeCompressedInt(0x7fffffff); });
                          return trailer(data, data.getSize());
                      },
                      Bypass::asBefore },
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
                      Bypass::asBefore },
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
                      Bypass::asBefore },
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
                      Bypass::asBefore },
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
                      Bypass::asBefore },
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
                      Bypass::asBefore },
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
                      Bypass::asBefore },
        // A space, then a lead byte of three bytes cut by the string's zero byte. JUCE's
        // String::trim decodes the lead byte as a tab, steps over it and the two bytes
        // it announces, and reads past the end of the string's allocation.
        TrailerCase { "PrivateDataWithBypassStringCutInAUtf8Sequence",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  out.writeCompressedInt(1);
                                  out.writeString("Bypass");
                                  out.writeCompressedInt(4);
                                  out.writeByte(5);      // a string
                                  out.write(" \xe9", 3); // with its zero byte
                                  out.writeCompressedInt(0);
                              });
                          return trailer(data, data.getSize());
                      },
                      Bypass::asBefore },
        // Children of at most seven bytes, each claiming nearly as many children as
        // bytes remain after its count and ending that list at once with an empty child:
        // JUCE's reader reserved room for every count, megabytes from 4 KiB.
        TrailerCase { "PrivateDataWithChildListsEndingInAnEmptyChild",
                      [](size_t)
                      {
                          const auto data = handWritten(
                              [](auto& out)
                              {
                                  constexpr int numChildren = 500;
                                  out.writeCompressedInt(0);
                                  out.writeCompressedInt(numChildren);
                                  for (int i = 0; i < numChildren; ++i)
                                  {
                                      out.writeString("c");
                                      out.writeCompressedInt(0);
                                      out.writeCompressedInt(6 * (numChildren - 1 - i) + 1);
                                      out.writeByte(0); // an empty child
                                  }
                              });
                          return trailer(data, data.getSize());
                      },
                      Bypass::asBefore }),
    [](const ::testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.name); });

//==============================================================================
// Where a stream's trouble (a count as told, or failing reads) starts in the state:
// at its first byte, in the processor block's header, in its XML, in the private
// data, at the state's end, or, in an endless stream, at the byte beyond the most
// that is read of one without a size.
enum class From
{
    start,
    blockHeader,
    xml,
    privateData,
    end,
    limitByte
};

struct StreamCase
{
    const char* name;
    bool sized;
    int partSize;
    Count count;
    bool applied;
    From from = From::start;
    bool fails = false;
    bool endless = false;
};

// The offset of where in the state, with the processor's block of blockSize bytes.
// A read in seven-byte parts that reaches it also hands out the bytes before it.
int64 offsetOf(From where, size_t blockSize, size_t stateSize)
{
    const auto withBytesBefore = [](size_t offset)
    { return static_cast<int64>(offset % 7 == 0 ? offset + 1 : offset); };

    switch (where)
    {
        case From::start:
            return 0;
        case From::blockHeader:
            return 4;
        case From::xml:
            return withBytesBefore(blockSize / 2);
        case From::privateData:
            return withBytesBefore(blockSize + 8 + 5);
        case From::end:
            return static_cast<int64>(stateSize);
        case From::limitByte:
            return static_cast<int64>(maxUnsizedStreamBytes);
    }
    return 0;
}

std::ostream& operator<<(std::ostream& out, const StreamCase& c)
{
    return out << c.name;
}

class HostedStateStream : public ::testing::TestWithParam<StreamCase>
{
};

// A well-formed state (processor block and bypass section) through streams that
// deliver it in parts, with or without a size, report counts they did not read or
// fail part-way: taken in full, or refused with nothing of it applied, neither the
// processor's values nor the bypass.
TEST_P(HostedStateStream, ReadsEveryPartOrRefusesTheStream)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    const auto before = componentState(*instance);
    const auto block = processorBlock();
    const auto state = joined(block, wellFormedTrailer(true));
    ASSERT_NE(state, before);

    HostStream stream(state, c.sized, c.partSize, c.count);
    const auto offset = offsetOf(c.from, block.getSize(), state.getSize());
    stream.miscountFrom(offset);
    if (c.fails)
        stream.failFrom(offset);
    if (c.endless)
        stream.makeEndless();

    auto* component = componentOf(*instance);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->setState(&stream), c.applied ? kResultTrue : kResultFalse);
    EXPECT_EQ(componentState(*instance), c.applied ? state : before);

    expectStillWorking(*instance);
}

INSTANTIATE_TEST_SUITE_P(
    PartsAndCounts, HostedStateStream,
    ::testing::Values(
        StreamCase { "SizedInOneRead", true, 1 << 30, Count::honest, true },
        StreamCase { "SizedInSevenByteParts", true, 7, Count::honest, true },
        StreamCase { "UnsizedInOneRead", false, 1 << 30, Count::honest, true },
        StreamCase { "UnsizedInSevenByteParts", false, 7, Count::honest, true },
        StreamCase { "SizedCountingMoreThanAsked", true, 1 << 30, Count::moreThanAsked, false },
        StreamCase { "UnsizedCountingMoreThanAsked", false, 1 << 30, Count::moreThanAsked, false },
        StreamCase { "SizedCountingNegative", true, 1 << 30, Count::negative, false },
        StreamCase { "UnsizedCountingNegative", false, 1 << 30, Count::negative, false },
        StreamCase { "SizedFailingInTheBlockHeader", true, 7, Count::honest, false, From::blockHeader, true },
        StreamCase { "SizedFailingInTheXml", true, 7, Count::honest, false, From::xml, true },
        StreamCase { "SizedFailingInThePrivateData", true, 7, Count::honest, false, From::privateData, true },
        StreamCase { "UnsizedFailingInTheBlockHeader", false, 7, Count::honest, false, From::blockHeader, true },
        StreamCase { "UnsizedFailingInTheXml", false, 7, Count::honest, false, From::xml, true },
        StreamCase { "UnsizedFailingInThePrivateData", false, 7, Count::honest, false, From::privateData, true },
        // A read that hands out nothing ends a stream without a size,
        // whatever it answers: hosts may answer the end as a failure.
        StreamCase { "UnsizedAnsweringItsEndAsAFailure", false, 7, Count::honest, true, From::end, true },
        StreamCase { "SizedCountingMoreThanAskedInThePrivateData", true, 7, Count::moreThanAsked, false,
                     From::privateData },
        StreamCase { "UnsizedCountingMoreThanAskedInTheXml", false, 7, Count::moreThanAsked, false, From::xml },
        StreamCase { "SizedCountingNegativeInThePrivateData", true, 7, Count::negative, false, From::privateData },
        StreamCase { "UnsizedCountingNegativeInThePrivateData", false, 7, Count::negative, false, From::privateData },
        StreamCase { "UnsizedEndlessCountingMoreThanAskedAtTheLimitByte", false, 1 << 30, Count::moreThanAsked, false,
                     From::limitByte, false, true }),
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
    halfCountingMinus1, // the first half, and gives -1 as the count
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

        const auto n = storing == Storing::threeBytes           ? std::min(numBytes, int32 { 3 })
                       : storing == Storing::halfCountingMinus1 ? numBytes / 2
                                                                : numBytes;
        stored.append(buffer, static_cast<size_t>(n));

        if (numBytesWritten != nullptr && storing != Storing::everythingSilently)
            *numBytesWritten = storing == Storing::halfCountingMinus1 ? -1 : n;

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

INSTANTIATE_TEST_SUITE_P(
    HostStreams, HostedStateWrite,
    ::testing::Values(WriteCase { "stores everything", Storing::everything, true },
                      WriteCase { "stores everything without a count", Storing::everythingSilently, true },
                      WriteCase { "stores three bytes", Storing::threeBytes, false },
                      WriteCase { "stores half counting minus 1", Storing::halfCountingMinus1, false },
                      WriteCase { "write fails", Storing::nothingAndFails, false }),
    LabelParamName());
} // namespace
