// The built VST3 bundle, loaded through JUCE's VST3 hosting as a host would
// load it: its parameters, automation, state, channel layouts and editor, and
// its output against the same processor run in-process.

#include "HostedPlugin.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace hosttest;

namespace
{
constexpr double defaultRate = 48000.0;
constexpr int defaultBlock = 512;

// Indexed like pluginParameters, so parameterNames[i] is the name expected of hosted parameter i
// and the label printed for a failing case.
const char* const parameterNames[] = { "Ratio", "Attack", "Release", "Sensitivity", "Make-Up Gain", "Mix" };

// Sets a hosted parameter as host automation does, then runs one short block
// so that the value reaches the processor inside the bundle.
void automate(juce::AudioPluginInstance& instance, int index, float value)
{
    auto* parameter = pluginParameter(instance, index);
    // A missing parameter has already failed the test inside pluginParameter, so nothing more is
    // done.
    if (parameter == nullptr)
        return;

    parameter->setValue(value);
    // Sized by the instance's output channel count, so the instance must be prepared first; 16
    // samples are enough to carry the new value in.
    juce::AudioBuffer<float> silence(instance.getTotalNumOutputChannels(), 16);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock(silence, midi);
}

std::string describeDifference(const juce::AudioBuffer<float>& hosted, const juce::AudioBuffer<float>& reference)
{
    const long at = firstDifference(hosted, reference);
    if (at < 0)
        return "identical";
    // Splits the channel-major index back apart: with 12000 samples per channel, index 12003 is
    // channel 1, sample 3.
    const int n = hosted.getNumSamples();
    const int ch = static_cast<int>(at / n);
    const int j = static_cast<int>(at % n);
    // std::to_string prints six decimals, so values that differ only beyond that look alike in the
    // message even though their bits differ.
    return "first difference at channel " + std::to_string(ch) + ", sample " + std::to_string(j) + ": hosted "
           + std::to_string(hosted.getSample(ch, j)) + ", in-process " + std::to_string(reference.getSample(ch, j));
}
} // namespace

//==============================================================================
TEST(HostedIdentity, DescribesItselfAsAStereoDynamicsEffectWithoutMidiOrTail)
{
    // Scans the bundle as a host's plug-in scan would, and expects exactly one plug-in type from
    // it.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundlePath());
    ASSERT_EQ(types.size(), 1);

    const auto& description = *types[0];
    EXPECT_EQ(description.name, "Stonemarch2");
    EXPECT_EQ(description.version, "2.0.1");
    EXPECT_EQ(description.category, "Fx|Dynamics");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 2);
    EXPECT_EQ(description.numOutputChannels, 2);

    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "Stonemarch2");
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
}

TEST(HostedParameters, ShowsTheSixNamedParametersBesideTheWrappersBypass)
{
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);

    const auto parameters = pluginParameters(*instance);
    ASSERT_EQ(parameters.size(), 6u);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // A length limit of 100 is far above every expected name, so no name is shortened before
        // comparison.
        EXPECT_EQ(parameters[i]->getName(100), parameterNames[i]) << "parameter " << i;
        EXPECT_TRUE(parameters[i]->isAutomatable()) << "parameter " << i;
    }

    // Any further parameter is the wrapper's bypass, which a host may add.
    EXPECT_LE(instance->getParameters().size(), 7);
}

// One row of expected display text: the parameter's host index, the normalised value to set, and
// the exact text to show, padding spaces included.
struct TextCase
{
    int index;
    float value; // NaN: left at its default
    const char* text;
};

// Lets GoogleTest print a failing case readably.
std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << parameterNames[c.index] << " at " << c.value << " shows \"" << c.text << "\"";
}

class HostedParameterText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(HostedParameterText, ShowsTheValueTextWithItsUnits)
{
    const auto& c = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    // Prepared before automate, whose block of silence needs the layout and rate in place.
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    // NaN is checked with isnan because it never compares equal, not even to atDefault.
    if (!std::isnan(c.value))
        automate(*instance, c.index, c.value);

    const auto* parameter = pluginParameter(*instance, c.index);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->getCurrentValueAsText(), c.text);

    if (!std::isnan(c.value))
    {
        // Requires the value to read back exactly as set, e.g. 0.333 for Mix stays 0.333 while it
        // displays as 33%.
        EXPECT_EQ(parameter->getValue(), c.value);
    }
}

constexpr float atDefault = std::numeric_limits<float>::quiet_NaN();

// First the defaults of all six parameters, then values at or between the range ends, e.g. Ratio
// at 0.5 must read "  10:1" with its left padding.
INSTANTIATE_TEST_SUITE_P(DefaultsAndRangeEnds, HostedParameterText,
                         ::testing::Values(TextCase { 0, atDefault, "   2:1" }, TextCase { 1, atDefault, "1.0" },
                                           TextCase { 2, atDefault, "1.0" }, TextCase { 3, atDefault, " -20dB" },
                                           TextCase { 4, atDefault, "   5dB" }, TextCase { 5, atDefault, "100%" },
                                           TextCase { 0, 0.0f, "   1:1" }, TextCase { 0, 0.5f, "  10:1" },
                                           TextCase { 0, 1.0f, "1000:1" }, TextCase { 1, 0.5f, "5.5" },
                                           TextCase { 2, 1.0f, "10.0" }, TextCase { 3, 0.0f, "   0dB" },
                                           TextCase { 3, 1.0f, " -60dB" }, TextCase { 4, 1.0f, "  30dB" },
                                           TextCase { 5, 0.333f, "33%" }, TextCase { 5, 0.0f, "0%" }),
                         [](const ::testing::TestParamInfo<TextCase>& info)
                         {
                             // Builds each case's name from the index and either the value or
                             // AtDefault.
                             return "Index" + numberName(info.param.index)
                                    + (std::isnan(info.param.value) ? std::string("AtDefault")
                                                                    : "At" + numberName(info.param.value));
                         });

//==============================================================================
struct AutomationCase
{
    int index;
    float value;
};

std::ostream& operator<<(std::ostream& out, const AutomationCase& c)
{
    return out << parameterNames[c.index] << " to " << c.value;
}

class HostedAutomation : public ::testing::TestWithParam<AutomationCase>
{
};

// The parameter changes between blocks, part-way through the signal; the
// hosted output must differ from an untouched instance's and equal, sample for
// sample, an in-process processor given the same change before the same block.
TEST_P(HostedAutomation, ChangesTheSoundExactlyAsTheProcessorDoes)
{
    const auto& c = GetParam();
    // With 512-sample blocks, block 6 starts at sample 3072, so the change lands part-way through
    // the 24000-sample signal.
    constexpr int changeBlock = 6;
    const auto input = makeTestSignal(2, 48000 / 2, defaultRate);

    // Three separate objects, so no run carries another's state: an untouched baseline, the
    // automated instance and the in-process reference.
    auto untouched = loadHostedPlugin(defaultRate, defaultBlock);
    auto automated = loadHostedPlugin(defaultRate, defaultBlock);
    auto reference = makeReferenceProcessor();
    ASSERT_NE(untouched, nullptr);
    ASSERT_NE(automated, nullptr);
    ASSERT_TRUE(prepare(*untouched, 2, defaultRate, defaultBlock));
    ASSERT_TRUE(prepare(*automated, 2, defaultRate, defaultBlock));
    ASSERT_TRUE(prepare(*reference, 2, defaultRate, defaultBlock));

    auto* hostedParameter = pluginParameter(*automated, c.index);
    ASSERT_NE(hostedParameter, nullptr);

    // The two lambdas change their parameter at the same block boundary, so hosted and expected
    // differ only if the bundle handles the change differently.
    const auto plain = render(*untouched, input, defaultBlock);
    const auto hosted = render(*automated, input, defaultBlock,
                               [&](int block)
                               {
                                   if (block == changeBlock)
                                       hostedParameter->setValue(c.value);
                               });
    const auto expected = render(*reference, input, defaultBlock,
                                 [&](int block)
                                 {
                                     if (block == changeBlock)
                                         setReferenceParameter(*reference, c.index, c.value);
                                 });

    EXPECT_EQ(hostedParameter->getValue(), c.value);
    // An index of 0 or more means some sample differs, which shows the chosen value is audible at
    // all.
    EXPECT_GE(firstDifference(plain, hosted), 0) << "the change left the output as it was";
    EXPECT_EQ(firstDifference(hosted, expected), -1) << describeDifference(hosted, expected);
}

// Ratio and Sensitivity go to both ends, Mix to zero and halfway, and the rest to the top of their
// range.
INSTANTIATE_TEST_SUITE_P(EachParameter, HostedAutomation,
                         ::testing::Values(AutomationCase { 0, 1.0f }, AutomationCase { 0, 0.0f },
                                           AutomationCase { 1, 1.0f }, AutomationCase { 2, 1.0f },
                                           AutomationCase { 3, 1.0f }, AutomationCase { 3, 0.0f },
                                           AutomationCase { 4, 1.0f }, AutomationCase { 5, 0.0f },
                                           AutomationCase { 5, 0.5f }),
                         [](const ::testing::TestParamInfo<AutomationCase>& info)
                         { return "Index" + numberName(info.param.index) + "To" + numberName(info.param.value); });

//==============================================================================
TEST(HostedState, SavedFromOneInstanceRestoresAnother)
{
    // Values with at most six significant digits come back exactly; the
    // seven-digit Attack value comes back rounded to six.
    const float values[] = { 0.75f, 0.1234567f, 0.6f, 0.125f, 0.9f, 0.25f };
    // What each value should read back as after the round trip; only Attack changes.
    const float restored[] = { 0.75f, 0.123457f, 0.6f, 0.125f, 0.9f, 0.25f };

    juce::MemoryBlock state;
    juce::StringArray savedTexts;
    {
        // The inner scope destroys the source before the target loads, so the values have to
        // travel through the memory block alone.
        auto source = loadHostedPlugin(defaultRate, defaultBlock);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(prepare(*source, 2, defaultRate, defaultBlock));
        for (int i = 0; i < 6; ++i)
            automate(*source, i, values[i]);
        source->getStateInformation(state);
        for (auto* parameter : pluginParameters(*source))
            savedTexts.add(parameter->getCurrentValueAsText());
    }
    ASSERT_GT(state.getSize(), 0u);

    auto target = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(prepare(*target, 2, defaultRate, defaultBlock));
    // Restored on a prepared instance, so the rendering below uses the restored values from its
    // first block.
    target->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const auto parameters = pluginParameters(*target);
    ASSERT_EQ(parameters.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        // Compared against restored rather than values, so Attack's rounding to six digits does
        // not fail the check.
        EXPECT_EQ(parameters[i]->getValue(), restored[i]) << parameterNames[i];
        EXPECT_EQ(parameters[i]->getCurrentValueAsText(), savedTexts[static_cast<int>(i)]) << parameterNames[i];
    }

    // The restored instance sounds like a fresh processor set to those values.
    auto reference = makeReferenceProcessor();
    ASSERT_TRUE(prepare(*reference, 2, defaultRate, defaultBlock));
    // The reference also gets the rounded values, so both processors run with identical settings.
    for (int i = 0; i < 6; ++i)
        setReferenceParameter(*reference, i, restored[i]);

    // 12000 samples, a quarter of a second at 48 kHz.
    const auto input = makeTestSignal(2, 48000 / 4, defaultRate);
    const auto hosted = render(*target, input, defaultBlock);
    const auto expected = render(*reference, input, defaultBlock);
    EXPECT_EQ(firstDifference(hosted, expected), -1) << describeDifference(hosted, expected);
}

TEST(HostedState, ForeignStateBlockChangesNothing)
{
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(prepare(*instance, 2, defaultRate, defaultBlock));

    juce::MemoryBlock before;
    instance->getStateInformation(before);

    const char garbage[] = "not a state block at all";
    // sizeof counts the terminating zero byte, so 25 bytes are passed.
    instance->setStateInformation(garbage, static_cast<int>(sizeof(garbage)));

    juce::MemoryBlock after;
    instance->getStateInformation(after);
    // MemoryBlock equality compares size and bytes, so any change that reaches the saved state
    // shows up here.
    EXPECT_EQ(before, after);
}

//==============================================================================
TEST(HostedLayouts, StereoIsTheDefault)
{
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);

    // Read straight after loading, without prepare, to see the layout the plug-in starts with.
    EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(instance->getBusesLayout().getMainInputChannelSet(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(instance->getBusesLayout().getMainOutputChannelSet(), juce::AudioChannelSet::stereo());
}

struct LayoutRequest
{
    int ins;
    int outs;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const LayoutRequest& r)
{
    return out << r.ins << " in, " << r.outs << " out";
}

class HostedLayoutRequest : public ::testing::TestWithParam<LayoutRequest>
{
};

TEST_P(HostedLayoutRequest, AcceptsOneInOneOutOrTwoInTwoOutOnly)
{
    const auto& r = GetParam();
    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(r.ins));
    layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(r.outs));

    // A request counts as applied only if setBusesLayout returns true and the channel counts
    // really become the requested ones.
    const bool applied = instance->setBusesLayout(layout) && instance->getTotalNumInputChannels() == r.ins
                         && instance->getTotalNumOutputChannels() == r.outs;
    EXPECT_EQ(applied, r.accepted);
}

// Mono and stereo are accepted only as matched pairs; mixed counts and six channels are refused.
INSTANTIATE_TEST_SUITE_P(Requests, HostedLayoutRequest,
                         ::testing::Values(LayoutRequest { 1, 1, true }, LayoutRequest { 2, 2, true },
                                           LayoutRequest { 1, 2, false }, LayoutRequest { 2, 1, false },
                                           LayoutRequest { 6, 6, false }),
                         [](const ::testing::TestParamInfo<LayoutRequest>& info)
                         { return numberName(info.param.ins) + "In" + numberName(info.param.outs) + "Out"; });

struct ProcessingCase
{
    int channels;
    double sampleRate;
    int blockSize;
};

std::ostream& operator<<(std::ostream& out, const ProcessingCase& c)
{
    return out << c.channels << " channel(s) at " << c.sampleRate << " Hz in blocks of " << c.blockSize;
}

class HostedProcessing : public ::testing::TestWithParam<ProcessingCase>
{
};

// At the defaults and under a parameter set that drives the wet signal into the
// clamp, the bundle's output equals the in-process processor's bit for bit.
TEST_P(HostedProcessing, MatchesTheInProcessProcessorSampleForSample)
{
    const auto& c = GetParam();
    // Half a second of signal: 22050 samples at 44.1 kHz end in a 34-sample block with blocks of
    // 512, while 96 kHz in blocks of 100 gives exactly 480 full blocks.
    const auto input = makeTestSignal(c.channels, static_cast<int>(c.sampleRate / 2), c.sampleRate);

    // Each pass loads its own instance and reference, so the loud pass starts from a fresh DSP
    // state.
    for (const bool loud : { false, true })
    {
        SCOPED_TRACE(loud ? "ratio 1000:1, -60 dB, +30 dB, attack and release at their ends" : "defaults");

        auto instance = loadHostedPlugin(c.sampleRate, c.blockSize);
        auto reference = makeReferenceProcessor();
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(prepare(*instance, c.channels, c.sampleRate, c.blockSize));
        ASSERT_TRUE(prepare(*reference, c.channels, c.sampleRate, c.blockSize));

        if (loud)
        {
            // In the order Ratio, Attack, Release, Sensitivity, Make-Up Gain, Mix: every parameter
            // at the top of its range except Release at the bottom.
            const float settings[] = { 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f };
            for (int i = 0; i < 6; ++i)
            {
                auto* parameter = pluginParameter(*instance, i);
                ASSERT_NE(parameter, nullptr);
                // Set directly rather than through automate, because both processors get the same
                // values before their first block.
                parameter->setValue(settings[i]);
                setReferenceParameter(*reference, i, settings[i]);
            }
        }

        const auto hosted = render(*instance, input, c.blockSize);
        const auto expected = render(*reference, input, c.blockSize);

        ASSERT_EQ(hosted.getNumChannels(), c.channels);
        // Makes sure the output is not just the input again, so the match below is not two
        // pass-throughs agreeing.
        EXPECT_GE(firstDifference(hosted, input), 0) << "the plug-in passed its input through unchanged";
        EXPECT_EQ(firstDifference(hosted, expected), -1) << describeDifference(hosted, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, HostedProcessing,
                         ::testing::Values(ProcessingCase { 2, 44100.0, 512 }, ProcessingCase { 1, 44100.0, 512 },
                                           ProcessingCase { 2, 48000.0, 64 }, ProcessingCase { 1, 96000.0, 100 }),
                         [](const ::testing::TestParamInfo<ProcessingCase>& info)
                         {
                             // Builds the name from Mono or Stereo, the rate and the block size.
                             return std::string(info.param.channels == 1 ? "Mono" : "Stereo") + "At"
                                    + numberName(info.param.sampleRate) + "InBlocksOf"
                                    + numberName(info.param.blockSize);
                         });

// A host that changes its sample rate stops, re-prepares and goes on with the
// same instance: the DSP state carries over and the new rate applies from the
// next block, in the bundle as in the processor.
TEST(HostedProcessingAcrossARateChange, MatchesTheInProcessProcessorSampleForSample)
{
    // Goes up from 44.1 kHz to 96 kHz and then down to 48 kHz, so a change in each direction is
    // covered.
    const double rates[] = { 44100.0, 96000.0, 48000.0 };
    // The instance and the reference are each kept for all three rates, so from the second rate on
    // every prepare re-prepares a processor that has already run.
    auto instance = loadHostedPlugin(rates[0], defaultBlock);
    auto reference = makeReferenceProcessor();
    ASSERT_NE(instance, nullptr);

    for (const double rate : rates)
    {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(prepare(*instance, 2, rate, defaultBlock));
        ASSERT_TRUE(prepare(*reference, 2, rate, defaultBlock));

        // A fifth of a second at each rate: 8820, 19200 and 9600 samples.
        const auto input = makeTestSignal(2, static_cast<int>(rate / 5), rate);
        const auto hosted = render(*instance, input, defaultBlock);
        const auto expected = render(*reference, input, defaultBlock);
        EXPECT_EQ(firstDifference(hosted, expected), -1) << describeDifference(hosted, expected);
    }
}

//==============================================================================
TEST(HostedEditor, OpensThePluginsOwnEditorAt700By220)
{
    // The editor scales its 700 x 220 design by the display's dpi / 96. The
    // virtual display is set up for exactly 96 dpi (see CMakeLists.txt).
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Fails rather than skips when there is no display, because the test needs one to open the
    // editor window.
    ASSERT_NE(display, nullptr) << "no display: run the test under Xvfb";
    ASSERT_EQ(display->dpi, 96.0) << "the virtual display is not at 96 dpi";

    // The editor creates its preset folders under /opt. The bundle carries
    // its own copy of the plug-in's code, out of the test's reach, so the
    // editor opens only where /opt is this program's own private one.
    if (!hasPrivateOptFolder())
        GTEST_SKIP()
            << "no private /opt (run through with_private_opt.sh): the editor would create folders in the real one";

    auto instance = loadHostedPlugin(defaultRate, defaultBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());

    // The test owns the editor through the unique_ptr and deletes it itself before the final
    // check.
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    // The host builds a generic editor only for plug-ins without one of their own.
    EXPECT_EQ(dynamic_cast<juce::GenericAudioProcessorEditor*>(editor.get()), nullptr);

    // A plain component sized to the editor stands in for the host's window around it.
    juce::Component window;
    window.setSize(editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible(*editor);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);

    // Handles queued messages for 400 ms, so the window is shown and the editor has run on the
    // message thread before the checks.
    runMessageLoop(400);

    EXPECT_EQ(editor->getWidth(), 700);
    EXPECT_EQ(editor->getHeight(), 220);
    EXPECT_EQ(instance->getActiveEditor(), editor.get());
    // The bundle's editor made its folders in the private /opt.
    EXPECT_TRUE(juce::File("/opt/Audio Velmora/SM2/Presets/Factory").isDirectory());
    EXPECT_TRUE(juce::File("/opt/Audio Velmora/SM2/Presets/User").isDirectory());

    // The editor is detached from the window before it is deleted, and the window leaves the
    // desktop only after that.
    window.removeChildComponent(editor.get());
    editor.reset();
    window.removeFromDesktop();
    // A short loop lets the messages from closing the window be handled before the last check.
    runMessageLoop(100);

    // Deleting the editor clears the instance's active editor, so nullptr here shows the instance
    // has let go of it.
    EXPECT_EQ(instance->getActiveEditor(), nullptr);
}
