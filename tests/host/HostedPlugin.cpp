/*
 * Loads the built bundle through JUCE's VST3 hosting and builds an in-process processor from the
 * same code. It also gives the hosted tests the steps they share: picking out the plug-in's own
 * parameters, making a repeatable signal, preparing a processor for a channel count, rate and
 * block size, rendering block by block with a hook for parameter changes, and finding the first
 * bit-level difference between two outputs. A typical test calls prepare on both processors, sets
 * parameters, renders each with render and compares the results with firstDifference. Two more
 * helpers run the message loop and check whether /opt is the private tmpfs before the editor test
 * writes there.
 */
#include "HostedPlugin.h"
#include "HostedState.h"

#include "Stonemarch2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest
{
juce::String bundlePath()
{
    // The build tree holds the library in Stonemarch2.vst3/Contents/<arch>-linux.
    return juce::File(STONEMARCH_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

// A failure is reported through ADD_FAILURE, which does not stop the test, so callers still have
// to check the returned pointer for nullptr.
std::unique_ptr<juce::AudioPluginInstance> loadHostedPlugin(double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = createBundleInstance(bundlePath(), sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate " << bundlePath() << ": " << error;

    return instance;
}

std::unique_ptr<juce::AudioProcessor> makeReferenceProcessor()
{
    return std::make_unique<Stonemarch2AudioProcessor>();
}

// Filters by pointer identity; when the instance has no bypass parameter, bypass is nullptr and
// every parameter is kept.
std::vector<juce::AudioProcessorParameter*> pluginParameters(juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    const auto* bypass = instance.getBypassParameter();

    for (auto* parameter : instance.getParameters())
        if (parameter != bypass)
            result.push_back(parameter);

    return result;
}

// Builds the filtered list afresh on each call, so the index refers to the host's current order
// with bypass left out.
juce::AudioProcessorParameter* pluginParameter(juce::AudioPluginInstance& instance, int index)
{
    const auto parameters = pluginParameters(instance);

    // Rejects both negative indices and indices at or past the count, e.g. index 6 when six
    // parameters are shown.
    if (index < 0 || static_cast<size_t>(index) >= parameters.size())
    {
        ADD_FAILURE() << "the host shows no parameter " << index << " (" << parameters.size() << " in all)";
        return nullptr;
    }

    return parameters[static_cast<size_t>(index)];
}

juce::AudioBuffer<float> makeTestSignal(int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal(numChannels, numSamples);
    // A fixed seed gives the same samples on every call; the generator runs on through all
    // channels, so each channel gets different noise.
    juce::Random random(0x5703);

    // Bursts of 40 ms whose level steps through quiet, moderate, loud and far
    // beyond full scale, so that the compressor attacks and releases, the
    // make-up gain can push the wet signal into the clamp, and silence between
    // the bursts lets the envelope recover.
    const float levels[] = { 0.05f, 0.3f, 0.9f, 2.5f, 0.6f, 0.0f, 1.4f, 0.15f };
    const int burstLength = static_cast<int>(sampleRate * 0.04);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = signal.getWritePointer(ch);
        // At 48 kHz each burst lasts 1920 samples; channel 0 rings at 257 Hz and channel 1 at 477
        // Hz, and channel 1 reads the level table one step ahead, so its bursts come one burst
        // earlier.
        const double frequency = 220.0 * (ch + 1) + 37.0;

        for (int j = 0; j < numSamples; ++j)
        {
            const int burst = j / burstLength;
            const float level = levels[(burst + ch) % 8];
            const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * j / sampleRate;
            // The envelope restarts at 1 at the start of each burst and falls towards exp(-3),
            // about 0.05, by its end.
            const float decay = std::exp(-3.0f * static_cast<float>(j % burstLength) / static_cast<float>(burstLength));
            const float tone = static_cast<float>(std::sin(phase));
            const float noise = random.nextFloat() * 2.0f - 1.0f;
            // The tone and noise weights sum to 1, so a sample's magnitude never exceeds the burst
            // level, e.g. at most 2.5 in the loudest burst.
            data[j] = level * decay * (0.8f * tone + 0.2f * noise);
        }
    }

    return signal;
}

// Returns false when the layout is refused or the resulting channel counts differ from
// numChannels; calling it again on a processor that has already run re-prepares it at the new
// rate.
bool prepare(juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet(numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);

    // Stops the processor first, so the layout and rate change apply to a processor that is not
    // prepared.
    processor.releaseResources();

    if (!processor.setBusesLayout(layout))
        return false;

    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    return processor.getTotalNumInputChannels() == numChannels && processor.getTotalNumOutputChannels() == numChannels;
}

juce::AudioBuffer<float> render(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                const std::function<void(int)>& beforeBlock)
{
    // Processing runs in place on a copy of input, so the input buffer stays untouched and can be
    // fed to several processors.
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    int block = 0;

    for (int start = 0; start < output.getNumSamples(); start += blockSize, ++block)
    {
        if (beforeBlock)
            beforeBlock(block);

        const int length = std::min(blockSize, output.getNumSamples() - start);
        // The view points into output's channels at offset start without copying, so processBlock
        // writes straight into the result; the last block may be shorter, e.g. 24000 samples in
        // blocks of 512 end with one of 448.
        juce::AudioBuffer<float> view(output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock(view, midi);
    }

    return output;
}

// Compares bit patterns with memcmp rather than ==, so +0.0 and -0.0 count as different and
// identical NaNs as equal; a shape mismatch returns 0, which callers read as a difference.
long firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    const int n = a.getNumSamples();

    // The result is channel-major: with 24000 samples per channel, channel 1, sample 5 gives
    // 24005.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int j = 0; j < n; ++j)
            if (std::memcmp(a.getReadPointer(ch) + j, b.getReadPointer(ch) + j, sizeof(float)) != 0)
                return static_cast<long>(ch) * n + j;

    return -1;
}

void runMessageLoop(int milliseconds)
{
    // Blocks the calling thread for the given time while it dispatches pending messages.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool hasPrivateOptFolder()
{
    // Each line of mountinfo: id, parent id, device, root, mount point,
    // options, optional fields, "-", file system type, source, options. Of
    // several mounts on /opt the last one is the one seen.
    std::ifstream mounts("/proc/self/mountinfo");
    // Each /opt line overwrites the result, so the last mount on /opt decides; if the file cannot
    // be read, the loop never runs and the result is false.
    bool isPrivate = false;
    std::string line;
    while (std::getline(mounts, line))
    {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        if (mountPoint != "/opt")
            continue;

        // The search for the separator skips the variable number of optional fields that come
        // before the file system type.
        const auto separator = line.find(" - ");
        if (separator == std::string::npos)
            continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string type, source;
        tail >> type >> source;
        isPrivate = type == "tmpfs" && source == "stonemarch-test-opt";
    }
    return isPrivate;
}
} // namespace hosttest

namespace hosttest
{
// The index is the processor's own parameter index, which the tests treat as the same as the
// hosted order from pluginParameters.
void setReferenceParameter(juce::AudioProcessor& processor, int index, float normalisedValue)
{
    // The processor implements JUCE's index-based parameter interface, which
    // JUCE 7 marks deprecated; it is the road the wrapper takes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    processor.setParameter(index, normalisedValue);
#pragma GCC diagnostic pop
}
} // namespace hosttest
