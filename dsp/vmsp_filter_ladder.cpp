/*
 * Two ladder variants. The first clips the input less the scaled last-stage output, then runs it
 * through four equal one-pole stages, each reading the current output of the stage before.
 * updateCoefficients derives the stage constants from the cutoff, and setResonance keeps
 * feedbackGain in step with q. The second only derives a cubic tuning from the cutoff and rate.
 */
#include "vmsp_filter_ladder.h"

vmsp_filter_ladder::vmsp_filter_ladder() noexcept
    : cutoffNormalised(0.0),
      in1(0.0),
      in2(0.0),
      in3(0.0),
      in4(0.0),
      out1(0.0),
      out2(0.0),
      out3(0.0),
      out4(0.0),
      tunedCutoff(0.0),
      feedbackGain(0.0),
      stageFeedback(0.0),
      cutoffPow4(0.0),
      // Far below anything audible, far above double's subnormal range.
      offset(1.0e-20)
{
    // q 0 before the update makes feedbackGain 0.
    q = 0.0f;
    updateCoefficients();
}

vmsp_filter_ladder::~vmsp_filter_ladder() = default;

void vmsp_filter_ladder::reset()
{
    in1 = in2 = in3 = in4 = 0.0;
    out1 = out2 = out3 = out4 = 0.0;
}

float vmsp_filter_ladder::processSample(float x)
{
    const double input = static_cast<double>(x);
    const double resonance = static_cast<double>(q);

    // The input enters twice: with q 0 and no feedback u = 2x, so |x| above 0.495 already clips.
    double u = (input - out4 * feedbackGain) + (resonance * 0.75 + 1.0) * input;

    // Written so that a NaN passes through unclipped.
    if (-0.99 > u)
        u = -0.99;
    else if (0.99 < u)
        u = 0.99;

    const double d = offset;
    offset = -d;

    // Without feedback each stage's gain at 0 Hz is 1.3/p, so p⁴·0.35013 cancels all four:
    // 1.3⁴·0.35013 ≈ 1.0000.
    const double stageInput = (u + d) * (cutoffPow4 * 0.35013);

    const double o1 = (0.3 * in1 + stageInput) + stageFeedback * out1;
    in1 = stageInput;
    out1 = o1;

    // Reads the out1 just written, so a sample passes all four stages in one call.
    const double o2 = (0.3 * in2 + out1) + stageFeedback * out2;
    in2 = out1;
    out2 = o2;

    const double o3 = (0.3 * in3 + out2) + stageFeedback * out3;
    in3 = out2;
    out3 = o3;

    const double o4 = (0.3 * in4 + out3) + stageFeedback * out4;
    in4 = out3;
    out4 = o4;

    return static_cast<float>(out4);
}

void vmsp_filter_ladder::setResonance(float value)
{
    if (vmsp_valueChanged(q, value))
    {
        // Scaled in float: a value of 5 stores q = 2.
        q = (value * 0.1f) * 4.0f;
        const double p = tunedCutoff;
        // 0.15 is the float constant here (0.15000000596...), widened; the
        // coefficient update uses the double constant.
        feedbackGain = (1.0 - (p * static_cast<double>(0.15f)) * p) * static_cast<double>(q);
    }
}

void vmsp_filter_ladder::updateCoefficients()
{
    const double hz = static_cast<double>(frequency);
    // Cutoff as a fraction of half the rate: 1000 Hz at 44100 Hz gives 0.04535, p ≈ 0.05261 and
    // stageFeedback ≈ 0.9474.
    const double fc = (hz + hz) * static_cast<double>(inverseSampleRate);
    cutoffNormalised = fc;

    const double p = fc * 1.16;
    tunedCutoff = p;
    stageFeedback = 1.0 - p;
    feedbackGain = (1.0 - (p * 0.15) * p) * static_cast<double>(q);
    cutoffPow4 = (p * p) * (p * p);
}

vmsp_filter_tuned_ladder::vmsp_filter_tuned_ladder() noexcept
    : tuning(0.0f)
{
    vmsp_filter_tuned_ladder::updateCoefficients();
}

vmsp_filter_tuned_ladder::~vmsp_filter_tuned_ladder() = default;

void vmsp_filter_tuned_ladder::setFrequency(float hz)
{
    frequency = hz;
    vmsp_filter_tuned_ladder::updateCoefficients();
    setQ(q);
}

void vmsp_filter_tuned_ladder::updateCoefficients()
{
    // Single precision, in this order.
    const float hz = frequency;
    // 1000 Hz at 44100 Hz gives tuning ≈ -0.8591.
    const float fc = (hz + hz) * inverseSampleRate;
    const float fc2 = fc * fc;
    const float fc3 = fc2 * fc;
    tuning = fc * 3.2937f - (fc3 * 0.69346f + fc2 * 0.59515f) - 1.0072f;
}
