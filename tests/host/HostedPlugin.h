#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Helpers for driving the built Stonemarch2.vst3 bundle through JUCE's VST3
// hosting, and an in-process Stonemarch2AudioProcessor beside it for reference.
// All of them run on the message thread (the test's main thread).
namespace hosttest
{
// The bundle in the build tree (Stonemarch2.vst3).
juce::String bundlePath();

// Loads a new instance of the bundle; fails the current test (and returns
// nullptr) when the bundle cannot be scanned or instantiated.
std::unique_ptr<juce::AudioPluginInstance> loadHostedPlugin(double sampleRate, int blockSize);

// A new in-process processor, compiled from the same sources as the bundle.
std::unique_ptr<juce::AudioProcessor> makeReferenceProcessor();

// The plug-in's own parameters as the host sees them: every parameter except
// the bypass parameter that the VST3 wrapper adds, in host order.
std::vector<juce::AudioProcessorParameter*> pluginParameters(juce::AudioPluginInstance& instance);

// The plug-in's parameter at index (host order, bypass left out); fails the
// current test and returns nullptr when the host shows no such parameter.
juce::AudioProcessorParameter* pluginParameter(juce::AudioPluginInstance& instance, int index);

// A deterministic test signal of numChannels x numSamples: decaying tone
// bursts between quiet and very loud (peaks above full scale), with noise;
// every channel differs.
juce::AudioBuffer<float> makeTestSignal(int numChannels, int numSamples, double sampleRate);

// Sets up the channel layout (numChannels in, numChannels out), the rate and
// the block size, then prepares the processor.
bool prepare(juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize);

// Feeds input through the processor in blocks of blockSize samples and
// returns the output. Before block number b, beforeBlock(b) is called (if
// given), the place to change parameters.
juce::AudioBuffer<float> render(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                const std::function<void(int)>& beforeBlock = {});

// Index of the first sample (over all channels, channel-major) whose bits
// differ between a and b, or -1 when they are identical and of equal shape.
long firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Runs the message loop for the given time.
void runMessageLoop(int milliseconds);

// True when /opt is the private tmpfs that with_private_opt.sh mounts for this
// program, so that whatever the bundle creates there vanishes with it.
bool hasPrivateOptFolder();
} // namespace hosttest

namespace hosttest
{
// Sets a parameter of an in-process processor the way the wrapper does for
// host automation: through the index-based setParameter.
void setReferenceParameter(juce::AudioProcessor& processor, int index, float normalisedValue);
} // namespace hosttest
