#pragma once

// The processor's audio path written as one plain loop: the same arithmetic in
// the same order and precision as Stonemarch2AudioProcessor::processBlock
// (libm log10f and powf on every sample, the double-precision low-passes, the
// Mix smoother and the meter), with every setting and state held in locals.
// It is the floor that processBlock is measured against: what the arithmetic
// alone costs, without calls, field reloads or per-sample work that only
// changes with a setting. A test checks that it gives processBlock's output
// bit for bit; otherwise the comparison would be between different work.
// The audio-path tests use it as their reference too, taken from DSP blocks
// set up by hand from the parameter values.

#include "Stonemarch2AudioProcessor.h"

#include <cfloat>
#include <cmath>

namespace stonemarch
{
struct FloorLoop
{
    // compressor settings and state
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    float envelope = 1.0f;
    float gainReductionDb = 0.0f;
    // low-passes: coefficients shared, state per channel
    double b0 = 0.0, b1 = 0.0, a1 = 0.0;
    float x1Left = 0.0f, y1Left = 0.0f;
    float x1Right = 0.0f, y1Right = 0.0f;
    // Mix smoother (values stored plus 5)
    float mixCoeff = 0.0f;
    float mixCurrent = 5.0f;
    float mixTarget = 5.0f;
    // meter follower
    float meterRise = 0.0f;
    float meterFall = 0.0f;
    float meterValue = 0.0f;

    // The settings and state of the processor's DSP blocks as they are now:
    // the compressor, the two low-passes, the Mix smoother and the meter.
    static FloorLoop takeFrom(const vmsp_compressor& c, const vmsp_filter_butterworth_first_order_low_pass& lowPassLeft,
                              const vmsp_filter_butterworth_first_order_low_pass& lowPassRight,
                              const vmsp_smoother& mixSmoother, const vmsp_envelope_follower& meterFollower)
    {
        FloorLoop f;
        f.inputGain = c.inputGain;
        f.outputGain = c.outputGain;
        f.attackCoeff = c.attackCoeff;
        f.releaseCoeff = c.releaseCoeff;
        f.thresholdDb = c.detectorThresholdDb;
        f.ratio = c.ratio;
        f.envelope = c.envelope;
        f.gainReductionDb = c.gainReductionDb;
        f.b0 = lowPassLeft.b0;
        f.b1 = lowPassLeft.b1;
        f.a1 = lowPassLeft.a1;
        f.x1Left = lowPassLeft.x1;
        f.y1Left = lowPassLeft.y1;
        f.x1Right = lowPassRight.x1;
        f.y1Right = lowPassRight.y1;
        f.mixCoeff = mixSmoother.riseCoeff;
        f.mixCurrent = mixSmoother.current;
        f.mixTarget = mixSmoother.target;
        f.meterRise = meterFollower.riseCoeff;
        f.meterFall = meterFollower.fallCoeff;
        f.meterValue = meterFollower.value.load(std::memory_order_relaxed);
        return f;
    }

    // The settings and state of a processor whose sample rate and parameters
    // have been taken up (after its first block).
    static FloorLoop takeFrom(const Stonemarch2AudioProcessor& p)
    {
        return takeFrom(p.compressor, p.lowPassLeft, p.lowPassRight, p.mixSmoother, p.meterFollower);
    }

    // The buffer in place, as processBlock runs it: the mono path on a buffer
    // of one channel, the linked-stereo path on channels 0 and 1 otherwise.
    // Never inlined: like processBlock, the floor is one call per block, and
    // its loops are compiled the same wherever it is measured.
    [[gnu::noinline]] void process(juce::AudioBuffer<float>& buffer) noexcept
    {
        const int n = buffer.getNumSamples();
        if (buffer.getNumChannels() == 1)
            run<false>(buffer.getWritePointer(0), nullptr, n);
        else
            run<true>(buffer.getWritePointer(0), buffer.getWritePointer(1), n);
    }

private:
    // One loop for both paths; they differ only in the detector and the order
    // of the gain products, as the compressor's mono and stereo paths do.
    template <bool stereo>
    void run(float* left, float* right, int n) noexcept
    {
        const float slope = (1.0f / ratio) - 1.0f;
        float env = envelope;
        float gr = gainReductionDb;
        float xl1 = x1Left, yl1 = y1Left;
        float xr1 = x1Right, yr1 = y1Right;
        float mix = mixCurrent;
        float meter = meterValue;

        for (int j = 0; j < n; ++j)
        {
            const float xL = left[j];
            const float inL = xL * inputGain;
            float wL = 0.0f;
            float xR = 0.0f;
            float wR = 0.0f;
            if constexpr (stereo)
            {
                xR = right[j];
                const float inR = xR * inputGain;
                const float magL = std::fabs(inL);
                const float magR = std::fabs(inR);
                gr = gainFor(magR > magL ? magR : magL, slope, env);
                const float g = powf(10.0f, gr * 0.05f);
                wL = clamp((g * inL) * outputGain);
                wR = clamp((inR * g) * outputGain);
            }
            else
            {
                gr = gainFor(std::fabs(inL), slope, env);
                const float g = powf(10.0f, gr * 0.05f);
                wL = clamp(g * (inL * outputGain));
            }
            mix = (mix - mixTarget) * mixCoeff + mixTarget;
            const float m = mix - 5.0f;
            const float fL = lowPass(wL, xl1, yl1);
            left[j] = fL * m + (1.0f - m) * xL;
            if constexpr (stereo)
            {
                const float fR = lowPass(wR, xr1, yr1);
                right[j] = fR * m + (1.0f - m) * xR;
            }
            meter = follow(meter, m * gr);
        }

        envelope = env;
        gainReductionDb = gr;
        x1Left = xl1;
        y1Left = yl1;
        x1Right = xr1;
        y1Right = yr1;
        mixCurrent = mix;
        meterValue = meter;
    }

    // Envelope step, level and gain computer; returns the gain change in dB.
    float gainFor(float d, float slope, float& env) const noexcept
    {
        env = env - env * releaseCoeff;
        if (d > env)
            env = (d - env) * attackCoeff + env;
        const float level = env < 0.00001f ? -100.0f : 20.0f * log10f(env);
        return thresholdDb > level ? 0.0f : slope * (level - thresholdDb);
    }

    static float clamp(float w) noexcept
    {
        if (w < -1.0f)
            return -1.0f;
        if (w > 1.0f)
            return 1.0f;
        return w;
    }

    // First-order low-pass in double precision; the stored output state is
    // flushed to +0 when it is zero or subnormal.
    double lowPassY(float w, float x1, float y1) const noexcept
    {
        double y = b0 * static_cast<double>(w) + b1 * static_cast<double>(x1);
        return y - a1 * static_cast<double>(y1);
    }

    float lowPass(float w, float& x1, float& y1) const noexcept
    {
        const float out = static_cast<float>(lowPassY(w, x1, y1));
        x1 = w;
        y1 = std::fabs(out) < FLT_MIN ? 0.0f : out;
        return out;
    }

    float follow(float value, float x) const noexcept
    {
        const float c = x > value ? meterRise : meterFall;
        return (value - x) * c + x;
    }
};
} // namespace stonemarch
