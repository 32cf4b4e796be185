// The audio thread's calls allocate nothing: processBlock (first block with
// its sample-rate set-up, later blocks, blocks after parameter changes, a rate
// change) and setParameter, which VST3 hosts call on the audio thread.
//
// This binary replaces the global operator new and delete and counts the
// allocations made by a thread while it has counting switched on.

#include "Stonemarch2AudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// Counting is per thread, so allocations made by other threads of the test binary while a counter
// is active are not counted.
thread_local bool countingOnThisThread = false;
// Incremented with relaxed ordering. count() reads it on the same thread that did the counting, so
// no ordering between threads is needed.
std::atomic<long> allocationsCounted { 0 };

// A zero size is raised to 1, so a zero-size new still gets its own non-null block from malloc. A
// failed malloc throws bad_alloc, as the throwing forms of operator new must.
void* allocate(std::size_t size)
{
    if (countingOnThisThread)
        allocationsCounted.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 10
// bytes at alignment 64 gives (10 + 63) / 64 * 64 = 64. The block is later released with free, as
// every replaced delete does.
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        allocationsCounted.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}

// Counts the allocations of the calling thread while it lives.
class AllocationCounter
{
public:
    // Resets the shared count before switching counting on, so allocations counted by an earlier
    // counter do not carry over.
    AllocationCounter()
    {
        allocationsCounted.store(0);
        countingOnThisThread = true;
    }
    ~AllocationCounter() { countingOnThisThread = false; }
    long count() const { return allocationsCounted.load(); }
};
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The nothrow forms are counted through allocate like the others; a bad_alloc from it becomes
// nullptr instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
// Every delete form calls free, which releases both malloc and aligned_alloc blocks; the size and
// alignment arguments are not needed for that.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace
{
class AudioThreadAllocations : public ::testing::TestWithParam<int>
{
protected:
    // A square wave with period 7: three samples at +level, then four at -level.
    void fill(juce::AudioBuffer<float>& buffer, float level)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(ch, i, (i % 7 < 3 ? level : -level));
    }
};
} // namespace

// Proves the counter counts at all, so a zero in the test below means no allocation rather than a
// counter that sees nothing.
TEST(AllocationCounting, SeesAnAllocationOfTheCountingThread)
{
    AllocationCounter counter;
    auto* p = new int(3);
    delete p;
    EXPECT_EQ(counter.count(), 1);
}

TEST_P(AudioThreadAllocations, ProcessBlockAndSetParameterAllocateNothing)
{
    const int channels = GetParam();
    Stonemarch2AudioProcessor p;
    p.setPlayConfigDetails(channels, channels, 44100.0, 512);
    juce::AudioBuffer<float> buffer(channels, 512);
    juce::MidiBuffer midi;

    {
        // The first block sets the blocks up for the host's rate.
        fill(buffer, 0.9f);
        // Created after fill, so only processBlock's own allocations are counted.
        AllocationCounter counter;
        p.processBlock(buffer, midi);
        EXPECT_EQ(counter.count(), 0) << "first block";
    }

    for (int block = 0; block < 20; ++block)
    {
        AllocationCounter counter;
        // Values step 0.05 per block and 0.01 per index; the largest, block 19 and index 5, is
        // 0.95 + 0.05 = 1.0, so each stays within 0..1.
        for (int i = 0; i < 6; ++i)
            p.setParameter(i, 0.05f * static_cast<float>(block % 20) + 0.01f * static_cast<float>(i));
        // Indices 6 and -1 lie outside the six parameters. Out-of-range calls are counted too and
        // must not allocate either.
        p.setParameter(6, 0.5f);
        p.setParameter(-1, 0.5f);
        // Alternating loud (1.5) and quiet (0.01) blocks move the compressor in and out of gain
        // reduction from block to block.
        fill(buffer, block % 2 == 0 ? 1.5f : 0.01f);
        p.processBlock(buffer, midi);
        EXPECT_EQ(counter.count(), 0) << "block " << block;
    }

    // The rate changes outside any counter. The set-up for 96000 then happens in the next
    // processBlock, inside the counted scope.
    p.setRateAndBufferSizeDetails(96000.0, 512);
    {
        fill(buffer, 0.5f);
        AllocationCounter counter;
        p.processBlock(buffer, midi);
        // The editor's meter read is counted together with the block.
        const float meter = p.getGainReductionMeter();
        EXPECT_EQ(counter.count(), 0) << "rate change";
        EXPECT_GE(meter, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, AudioThreadAllocations, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Mono" : "Stereo"; });
