/*
 * Tests vmsp_block, the base class of the DSP blocks, and the process-wide sample-rate pair
 * vmsp_sampleRate and vmsp_inverseSampleRate. A fresh block runs at 44100 Hz, and setSampleRate
 * stores the rate, its reciprocal and rate x 0.001f with exactly the bits each table row gives;
 * zero, negative and NaN rates are stored as they come. The base processSample returns its input
 * bit for bit. processBlock calls the derived processSample once per sample, in order, so calling
 * a derived block in chunks gives the same bits as calling it one sample at a time. Setting the
 * shared pair changes no block, whether it was built before or after.
 */
#include "vmsp_block.h"
#include "vmsp_compressor.h"
#include "vmsp_filter_butterworth.h"
#include "vmsp_smoother.h"

#include "FloatBits.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts the process-wide pair back to its load-time values after a test.
struct SharedRateGuard
{
    // Runs when the test's scope ends, also after a failed ASSERT returns early, so StartsAt44100
    // holds whatever order the tests run in.
    ~SharedRateGuard() { vmsp_setSampleRate(44100.0f); }
};

// A test signal with loud, quiet, silent and sign-changing stretches.
std::vector<float> testSignal(int length)
{
    std::vector<float> signal(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        // The envelope repeats every 192 samples, 64 samples each at 0.9, 0.01 and 0.0; sample 130
        // gives (130 / 64) % 3 = 2, which is silence.
        const float envelope = (i / 64) % 3 == 0 ? 0.9f : ((i / 64) % 3 == 1 ? 0.01f : 0.0f);
        signal[static_cast<size_t>(i)] = envelope * std::sin(0.05f * static_cast<float>(i) + 0.3f);
    }
    return signal;
}
} // namespace

TEST(BlockBase, FreshBlockRunsAt44100)
{
    vmsp_block block;
    EXPECT_EQ(block.sampleRate, 44100.0f);
    // The reciprocal of 44100 and the product 44100 x 0.001f, each rounded to float.
    EXPECT_EQ(block.inverseSampleRate, 2.2675737e-5f);
    EXPECT_EQ(block.samplesPerMillisecond, 44.100002f);
}

struct RateRow
{
    float rate;
    float inverse;
    float perMillisecond;
};

class BlockSampleRate : public ::testing::TestWithParam<RateRow>
{
};

TEST_P(BlockSampleRate, StoresRateReciprocalAndSamplesPerMillisecond)
{
    const RateRow row = GetParam();
    vmsp_block block;
    block.setSampleRate(row.rate);
    // Compared as bits, so a result one rounding step away, or one with the other sign of zero,
    // fails.
    EXPECT_EQ(bitsOf(block.sampleRate), bitsOf(row.rate));
    EXPECT_EQ(bitsOf(block.inverseSampleRate), bitsOf(row.inverse));
    EXPECT_EQ(bitsOf(block.samplesPerMillisecond), bitsOf(row.perMillisecond));
}

// Rates are stored with no clamping: 0 gives an infinite reciprocal and 0 samples per millisecond,
// and a negative rate carries its sign into both derived values.
INSTANTIATE_TEST_SUITE_P(
    Rates, BlockSampleRate,
    ::testing::Values(
        // 48000 x 0.001f is 48.000004, not the 48 a division would give.
        RateRow { 48000.0f, 2.0833333e-5f, 48.000004f }, RateRow { 44100.0f, 2.2675737e-5f, 44.100002f },
        RateRow { 96000.0f, 1.0416667e-5f, 96.000008f }, RateRow { 0.0f, std::numeric_limits<float>::infinity(), 0.0f },
        RateRow { -44100.0f, -2.2675737e-5f, -44.100002f }),
    [](const ::testing::TestParamInfo<RateRow>& info) { return numberName(info.param.rate) + "Hz"; });

TEST(BlockBase, NaNRateIsStoredAndSpreads)
{
    vmsp_block block;
    // A NaN rate is not refused; both derived values come out NaN.
    block.setSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(block.sampleRate));
    EXPECT_TRUE(std::isnan(block.inverseSampleRate));
    EXPECT_TRUE(std::isnan(block.samplesPerMillisecond));
}

TEST(BlockBase, ProcessSampleReturnsInputBitForBit)
{
    // Checked as bits because a NaN never equals itself under ==, and because NaN payloads and the
    // sign of zero must also come back unchanged.
    const std::vector<std::uint32_t> inputs {
        0x00000000u, 0x80000000u, 0x3f800000u, 0xbf800000u,
        0x00000001u, 0x807fffffu, 0x00800000u, // subnormals and the smallest normal
        0x7f800000u, 0xff800000u,              // infinities
        0x7fc00000u, 0x7fa12345u, 0xffc0beefu, // NaNs with payloads
    };
    vmsp_block block;
    for (std::uint32_t bits : inputs)
        EXPECT_EQ(bitsOf(block.processSample(fromBits(bits))), bits) << std::hex << bits;
}

TEST(BlockBase, BaseOperationsChangeNothing)
{
    vmsp_block block;
    // On the base class, reset, setParameter and setBypass change neither the rate nor what
    // processSample returns.
    block.reset();
    block.setParameter(0, 1.0f);
    block.setBypass(true);
    EXPECT_EQ(block.sampleRate, 44100.0f);
    EXPECT_EQ(block.processSample(0.25f), 0.25f);
}

namespace
{
// Returns input plus twice the previous input: shows the order of the calls
// and whether an input is read before its output slot is written.
class HistoryBlock : public vmsp_block
{
public:
    // Output n is input[n] + 2 x input[n-1], so a call that is skipped, repeated or made out of
    // order changes the values that follow it.
    float processSample(float input) override
    {
        const float out = input + 2.0f * previous;
        previous = input;
        return out;
    }
    float previous = 0.0f;
};
} // namespace

TEST(BlockProcessBlock, ZeroSamplesWritesNothing)
{
    HistoryBlock block;
    const float input[2] = { 1.0f, 2.0f };
    float output[2] = { -7.0f, -7.0f };
    // With a count of zero, processSample is never called (previous stays 0) and no output slot is
    // written.
    block.processBlock(input, output, 0);
    EXPECT_EQ(output[0], -7.0f);
    EXPECT_EQ(output[1], -7.0f);
    EXPECT_EQ(block.previous, 0.0f);
}

TEST(BlockProcessBlock, CallsDerivedProcessSampleInOrder)
{
    HistoryBlock block;
    const float input[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float output[4] = {};
    block.processBlock(input, output, 4);
    // 1 + 2 x 0, 2 + 2 x 1, 3 + 2 x 2, 4 + 2 x 3: each result needs the previous call's input, so
    // these values show the calls went in order through the derived override.
    EXPECT_EQ(output[0], 1.0f);
    EXPECT_EQ(output[1], 4.0f);
    EXPECT_EQ(output[2], 7.0f);
    EXPECT_EQ(output[3], 10.0f);
}

TEST(BlockProcessBlock, ProcessesInPlace)
{
    HistoryBlock block;
    float buffer[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    // The same values as with separate buffers show that each input is read before its slot is
    // overwritten.
    block.processBlock(buffer, buffer, 4);
    EXPECT_EQ(buffer[0], 1.0f);
    EXPECT_EQ(buffer[1], 4.0f);
    EXPECT_EQ(buffer[2], 7.0f);
    EXPECT_EQ(buffer[3], 10.0f);
}

struct DerivedBlockRow
{
    std::string name;
    std::function<std::unique_ptr<vmsp_block>()> make;
};

class DerivedThroughBase : public ::testing::TestWithParam<DerivedBlockRow>
{
};

// Two blocks come from the same factory. One runs through the base class's processBlock, the other
// one sample at a time, and their outputs must agree bit for bit.
TEST_P(DerivedThroughBase, ProcessBlockGivesTheSamplesOfProcessSample)
{
    const auto signal = testSignal(1024);
    auto viaBlock = GetParam().make();
    auto viaSample = GetParam().make();

    std::vector<float> blockOut(signal.size());
    vmsp_block& base = *viaBlock;
    // Uneven chunks, so that state carries across calls.
    size_t start = 0;
    // The chunks add up to the signal's 1024 samples and include a call of length zero, which must
    // neither skip nor repeat a sample.
    for (int chunk : { 1, 127, 300, 0, 596 })
    {
        base.processBlock(signal.data() + start, blockOut.data() + start, chunk);
        start += static_cast<size_t>(chunk);
    }
    ASSERT_EQ(start, signal.size());

    for (size_t i = 0; i < signal.size(); ++i)
        ASSERT_EQ(bitsOf(blockOut[i]), bitsOf(viaSample->processSample(signal[i]))) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DerivedThroughBase,
    ::testing::Values(DerivedBlockRow { "Compressor",
                                        []
                                        {
                                            auto c = std::make_unique<vmsp_compressor>();
                                            c->setSampleRate(48000.0f);
                                            c->setRatio(4.0f);
                                            c->setThreshold(-20.0f);
                                            c->setAttack(0.001f);
                                            c->setRelease(0.05f);
                                            c->setOutputGain(3.0f);
                                            return std::unique_ptr<vmsp_block>(std::move(c));
                                        } },
                      DerivedBlockRow { "LowPass",
                                        []
                                        {
                                            auto f = std::make_unique<vmsp_filter_butterworth_first_order_low_pass>();
                                            f->setFrequency(9200.0f);
                                            return std::unique_ptr<vmsp_block>(std::move(f));
                                        } },
                      DerivedBlockRow { "Smoother",
                                        []
                                        {
                                            auto s = std::make_unique<vmsp_smoother>();
                                            s->setSmoothingTime(0.002f);
                                            return std::unique_ptr<vmsp_block>(std::move(s));
                                        } },
                      DerivedBlockRow { "LagProcessor",
                                        []
                                        {
                                            auto s = std::make_unique<vmsp_smoother_lag_processor>();
                                            s->setRiseTime(0.0005f);
                                            s->setFallTime(0.01f);
                                            return std::unique_ptr<vmsp_block>(std::move(s));
                                        } }),
    [](const ::testing::TestParamInfo<DerivedBlockRow>& info) { return info.param.name; });

TEST(SharedSampleRate, StartsAt44100)
{
    // This holds only while every test that sets the pair puts it back, as SharedRateGuard does.
    EXPECT_EQ(vmsp_sampleRate.load(), 44100.0f);
    EXPECT_EQ(vmsp_inverseSampleRate.load(), 2.2675737e-5f);
}

TEST(SharedSampleRate, SetStoresRateAndReciprocal)
{
    SharedRateGuard guard;
    // The per-millisecond column is unused here: the shared pair holds only the rate and its
    // reciprocal.
    const std::vector<RateRow> rows {
        { 96000.0f, 1.0416667e-5f, 0.0f },
        { 48000.0f, 2.0833333e-5f, 0.0f },
        { 0.0f, std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const auto& row : rows)
    {
        vmsp_setSampleRate(row.rate);
        EXPECT_EQ(vmsp_sampleRate.load(), row.rate);
        EXPECT_EQ(vmsp_inverseSampleRate.load(), row.inverse) << row.rate;
    }
}

TEST(SharedSampleRate, LeavesBlocksAlone)
{
    SharedRateGuard guard;
    vmsp_block block;
    vmsp_compressor compressor;
    vmsp_filter_butterworth_first_order_low_pass lowPass;
    lowPass.setFrequency(9200.0f);
    const float attackBefore = compressor.attackCoeff;
    const double b0Before = lowPass.b0;

    // Only the shared pair changes. Blocks built before keep their rate and coefficients, and a
    // block built after still starts at 44100 Hz, so none of them takes its rate from the pair.
    vmsp_setSampleRate(96000.0f);

    EXPECT_EQ(block.sampleRate, 44100.0f);
    EXPECT_EQ(compressor.sampleRate, 44100.0f);
    EXPECT_EQ(compressor.attackCoeff, attackBefore);
    EXPECT_EQ(lowPass.sampleRate, 44100.0f);
    EXPECT_EQ(lowPass.b0, b0Before);
    // A block constructed afterwards still starts at 44100 Hz.
    vmsp_block later;
    EXPECT_EQ(later.sampleRate, 44100.0f);
}
