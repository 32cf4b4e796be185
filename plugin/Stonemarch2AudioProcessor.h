#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "ParameterManager.h"
#include "vmsp_compressor.h"
#include "vmsp_envelope_follower.h"
#include "vmsp_filter_butterworth.h"
#include "vmsp_smoother.h"

// The plug-in's audio processor: the DSP chain (compressor, two wet low-passes,
// Mix smoother, meter follower), the parameter model, the host state and the
// preset files. Every parameter value reaches the DSP through setParameter.
//
// Threads: the DSP blocks belong to the audio thread. setParameter may run on
// any thread; it stores the value in the parameter model and marks the
// parameter in pendingMask, and processBlock, before its first sample, hands
// each marked parameter's setting, derived from the stored value, to its
// block. A change thus takes effect at the next block.
class Stonemarch2AudioProcessor : public juce::AudioProcessor
{
public:
    // Six parameters at their defaults; touches no file, window or host.
    Stonemarch2AudioProcessor();
    // Releases the parameter model.
    ~Stonemarch2AudioProcessor() override;

    // "Stonemarch2".
    const juce::String getName() const override;

    // Both do nothing: a new sample rate is noticed at the next block.
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    // Compresses, clamps, low-passes and mixes the buffer in place.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    // 0 seconds.
    double getTailLengthSeconds() const override;
    // No MIDI either way.
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    // A new Stonemarch2AudioProcessorEditor on this processor.
    juce::AudioProcessorEditor* createEditor() override;
    // true.
    bool hasEditor() const override;

    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    // 6.
    int getNumParameters() override;
    // The parameter's full name; empty outside 0..5.
    const juce::String getParameterName(int index) override;
    // The stored normalised value; 0 outside 0..5.
    float getParameter(int index) override;
    // The value text followed directly by the units text; empty outside 0..5.
    const juce::String getParameterText(int index) override;
    // Stores a normalised value, limited to 0..1, and derives its DSP setting
    // (see the class comment); NaN, indices of 6 and above, and negative ones
    // change nothing. Always raises parametersChanged.
    void setParameter(int index, float value) override;

    // One program with an empty name; changing programs does nothing.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    // The six normalised values as a "Root" element in JUCE's XML state block.
    void getStateInformation(juce::MemoryBlock& destData) override;
    // Applies each child of such a block through setParameter; ignores a
    // block that does not hold XML.
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Sets the DSP blocks up for the rate getSampleRate reports now.
    void updateSampleRate();
    // The meter's gain reduction as a fraction of 20 dB (0 none, 1 20 dB or
    // more; a meter that is not a number reads 0). Any thread.
    float getGainReductionMeter() const;

    // Names the preset after the file, writes it and reports whether the file
    // was written and moved into place.
    bool savePresetFile(juce::File destination);
    // Applies the file's preset, or names the preset "Error Loading Preset".
    void loadPresetFile(juce::File source);
    // The current preset as one line of XML.
    void getPresetAsText(juce::String& out);
    // Applies a preset given as XML text; anything else changes nothing.
    void loadPresetFromText(const juce::String& text);
    // presetName := name.
    void setPresetName(const juce::String& name);
    // Applies a preset element whose tag is presetRootTag (ignoring case).
    void applyPresetXml(const juce::XmlElement& element);
    // Sets the eight preset attributes in their order.
    void writePresetAttributes(juce::XmlElement& element);

    // Message thread only after construction (editor and preset functions).
    juce::String presetName;
    juce::String presetRootTag;
    std::unique_ptr<ParameterManager> paramManager;
    int currentPresetIndex = 0;
    int editorWidth = 0;
    int editorHeight = 0;
    // Raised from any thread that changes a parameter, cleared by the editor's
    // timer: atomic, relaxed (a lone flag; the values it announces are read
    // from the parameter model, which is atomic itself).
    std::atomic<bool> parametersChanged { false };
    // Audio thread only after construction.
    double lastSampleRate = 0.0;

    // The DSP chain: audio thread only after construction, except that
    // meterFollower.value is an atomic the editor reads.
    vmsp_filter_butterworth_first_order_low_pass lowPassLeft;
    vmsp_filter_butterworth_first_order_low_pass lowPassRight;
    vmsp_compressor compressor;
    vmsp_envelope_follower meterFollower;
    vmsp_smoother mixSmoother;

    // The number of parameters, ParameterIndex::count under the name callers use.
    static constexpr int numParameters = ParameterIndex::count;

private:
    // Hands the setting of every parameter marked since the last call to its
    // DSP setter, in index order. Audio thread (or the constructor).
    void applyPendingSettings() noexcept;

    // Puts every DSP state that holds NaN or infinity back to its starting
    // value; finite states are left alone. Audio thread, after each block.
    void resetNonFiniteStates() noexcept;

    // One bit per parameter index, set by setParameter after it stored the
    // value in the parameter model and taken by applyPendingSettings, which
    // derives the DSP setting from the model's (atomic) values. Release on
    // setting a bit and acquire on taking it make the stored value visible to
    // the taker.
    std::atomic<std::uint32_t> pendingMask { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Stonemarch2AudioProcessor)
};

// The preset folders: kind 0 the factory folder, 1 the user folder, 2 the
// common application data folder they live in. An empty File when the common
// application data folder does not exist (or kind is none of these); neither
// creates nor checks the factory or user folder returned.
juce::File getPresetFolder(int kind);

// Test seam, for test programs only: getPresetFolder then takes base in place
// of the common application data folder, so that tests which open an editor
// (whose constructor creates the preset folders) never write to the machine's
// own folder. An empty File goes back to the real folder. The plug-in itself
// never calls this, and nothing from outside (no setting, no environment
// variable) can reach it. Message thread only, like getPresetFolder.
void setPresetFolderBaseForTests(const juce::File& base);

namespace stonemarch
{
enum class NewFileResult
{
    written,
    nameTaken,
    failed
};

// Creates the file name in folder (an open descriptor of a folder; name is
// taken relative to it), where nothing of that name may exist yet, writes the
// bytes into it (mode 0644 less the umask) and closes it. nameTaken when
// anything of that name exists, a symbolic link included, which is never
// followed: in a folder that other users can write, such a link could lead
// the write into one of the saving user's own files. failed when the file
// cannot be made or the bytes cannot all be written; the file made is then
// removed again, unless something else has taken its name meanwhile.
//
// On written, held is a second descriptor of the new file, which the
// caller closes once it is done with the name (see removeCreatedFile): while
// it is open, no other file can take the new file's identity.
NewFileResult writeNewFile(int folder, const char* name, const void* data, size_t numBytes, int& held);

// Removes name from folder while it still is the file that held (an open
// descriptor) refers to: one plain unlink, never of a folder, never through
// a link. Whatever else stands there, someone else put there, and it stays.
void removeCreatedFile(int folder, const char* name, int held);
} // namespace stonemarch
