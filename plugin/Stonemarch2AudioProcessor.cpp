#include "Stonemarch2AudioProcessor.h"

#include "Stonemarch2AudioProcessorEditor.h"
#include "Stonemarch2InputLimits.h"
#include "Stonemarch2StateText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The value texts are asked for with a length of 12, but the Attack, Release
// and Mix texts are printed without a bound; a normalised value far outside
// 0..1 (from a host state or a preset) prints up to 42 characters. The
// buffers are large enough for any float.
constexpr int textBufferSize = 64;
constexpr int textLength = 12;
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Stonemarch2AudioProcessor();
}

Stonemarch2AudioProcessor::Stonemarch2AudioProcessor()
{
    editorWidth = 700;
    editorHeight = 220;

    lastSampleRate = getSampleRate();
    vmsp_sampleRate.store(static_cast<float>(lastSampleRate), std::memory_order_relaxed);

    paramManager = std::make_unique<ParameterManager>();

    parametersChanged.store(true, std::memory_order_relaxed);

    presetName = "DEFAULT";
    presetRootTag = "SM2PresetFile";

    currentPresetIndex = 0;

    lowPassLeft.setSampleRate(static_cast<float>(lastSampleRate));
    lowPassRight.setSampleRate(static_cast<float>(lastSampleRate));
    lowPassLeft.setFrequency(9200.0f);
    lowPassRight.setFrequency(9200.0f);

    meterFollower.init();
    meterFollower.setParameter(EnvelopeParam::RiseTime, 0.2f);
    meterFollower.setParameter(EnvelopeParam::FallTime, 0.09f);

    compressor.setInputGain(0.0f);
    compressor.setThreshold(-10.0f);
    compressor.setAttack(10.0f);
    compressor.setRelease(100.0f);
    compressor.setRatio(2.0f);
    compressor.setOutputGain(0.0f);

    for (int i = 0; i < numParameters; ++i)
    {
        const float plainDefault = paramManager->getDefaultValue(i);
        const float normalisedDefault = paramManager->plainToNormalised(i, plainDefault);
        setParameterNotifyingHost(i, normalisedDefault);
    }

    // No audio thread exists yet: the blocks take the defaults right away.
    applyPendingSettings();
}

Stonemarch2AudioProcessor::~Stonemarch2AudioProcessor()
{
    paramManager.reset();
}

const juce::String Stonemarch2AudioProcessor::getName() const
{
    return "Stonemarch2";
}

void Stonemarch2AudioProcessor::prepareToPlay(double, int)
{
}

void Stonemarch2AudioProcessor::releaseResources()
{
}

double Stonemarch2AudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool Stonemarch2AudioProcessor::acceptsMidi() const
{
    return false;
}

bool Stonemarch2AudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* Stonemarch2AudioProcessor::createEditor()
{
    return new Stonemarch2AudioProcessorEditor(*this);
}

bool Stonemarch2AudioProcessor::hasEditor() const
{
    return true;
}

int Stonemarch2AudioProcessor::getNumParameters()
{
    return numParameters;
}

// Indices outside 0..5 are never asked for by the wrappers or the editor; they
// get neutral answers instead of a new entry in the parameter model's tables.
const juce::String Stonemarch2AudioProcessor::getParameterName(int index)
{
    if (!ParameterIndex::isValid(index))
        return {};

    return juce::String::fromUTF8(paramManager->getName(index).c_str());
}

float Stonemarch2AudioProcessor::getParameter(int index)
{
    if (!ParameterIndex::isValid(index))
        return 0.0f;

    return paramManager->getNormalisedValue(index);
}

const juce::String Stonemarch2AudioProcessor::getParameterText(int index)
{
    if (!ParameterIndex::isValid(index))
        return {};

    char valueText[textBufferSize] = {};
    char unitsText[textBufferSize] = {};
    paramManager->getValueText(index, valueText, textLength);
    paramManager->getUnitsText(index, unitsText, textLength);

    const auto unitsLength = strnlen(unitsText, static_cast<size_t>(textLength));
    return juce::String::fromUTF8(valueText) + juce::String::fromUTF8(unitsText, static_cast<int>(unitsLength));
}

void Stonemarch2AudioProcessor::setParameter(int index, float value)
{
    // Limited to 0..1 as it comes in, as restored values are, so that what
    // plays is what is saved and restored; NaN leaves the parameter as it is.
    // A value within 0..1, negative zero included, is stored bit for bit.
    float limited = 0.0f;
    if (ParameterIndex::isValid(index) && stonemarch::limitRestoredValue(value, limited))
    {
        paramManager->setNormalisedValue(index, limited);
        // The DSP setting is derived from the stored value when the audio
        // thread takes it (applyPendingSettings): two threads changing the
        // same parameter at once cannot leave the block on the older value.
        pendingMask.fetch_or(1u << index, std::memory_order_release);
    }

    parametersChanged.store(true, std::memory_order_relaxed);
}

void Stonemarch2AudioProcessor::applyPendingSettings() noexcept
{
    const std::uint32_t mask = pendingMask.exchange(0, std::memory_order_acquire);
    if (mask == 0)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;

        if (i == ParameterIndex::Mix)
        {
            // the smoother glides the normalised value, not the percentage
            mixSmoother.setTarget(paramManager->getNormalisedValue(ParameterIndex::Mix));
            continue;
        }

        const float plain = paramManager->getPlainValue(i);
        switch (i)
        {
            case ParameterIndex::Ratio:
                compressor.setRatio(plain);
                break;
            // milliseconds to seconds, in single precision
            case ParameterIndex::Attack:
                compressor.setAttack(plain * 0.001f);
                break;
            case ParameterIndex::Release:
                compressor.setRelease(plain * 0.001f);
                break;
            case ParameterIndex::Sensitivity:
                compressor.setThreshold(plain);
                break;
            case ParameterIndex::MakeUpGain:
                compressor.setOutputGain(plain);
                break;
            default:
                break;
        }
    }
}

int Stonemarch2AudioProcessor::getNumPrograms()
{
    return 1;
}

int Stonemarch2AudioProcessor::getCurrentProgram()
{
    return 0;
}

void Stonemarch2AudioProcessor::setCurrentProgram(int)
{
}

const juce::String Stonemarch2AudioProcessor::getProgramName(int)
{
    return {};
}

void Stonemarch2AudioProcessor::changeProgramName(int, const juce::String&)
{
}

//==============================================================================
// Audio path

void Stonemarch2AudioProcessor::updateSampleRate()
{
    lastSampleRate = getSampleRate();
    const float rate = static_cast<float>(lastSampleRate);

    vmsp_setSampleRate(rate);
    // From the rate this instance has just set, not from the shared value,
    // which another instance on another audio thread may have changed since.
    meterFollower.updateCoefficientsForRate(rate);

    lowPassLeft.setSampleRate(rate);
    lowPassRight.setSampleRate(rate);
    mixSmoother.setSampleRate(rate);
    compressor.setSampleRate(rate);
}

void Stonemarch2AudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    applyPendingSettings();

    // A rate that is not a number compares unequal and counts as new.
    if (!(getSampleRate() == lastSampleRate))
        updateSampleRate();

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    for (int ch = ins; ch < outs && ch < channels; ++ch)
        buffer.clear(ch, 0, n);

    if (n <= 0 || channels <= 0)
        return;

    // The mix is formed in single precision in this order: the wet product,
    // the dry product, their sum. The dry sample is never clamped; the
    // low-passes see only the clamped wet signal (std::clamp passes a NaN
    // through unchanged, as the reset after the block expects).
    if (outs == 1 || channels == 1)
    {
        float* data = buffer.getWritePointer(0);

        for (int j = 0; j < n; ++j)
        {
            const float x = data[j];
            const float w = std::clamp(compressor.processSample(x), -1.0f, 1.0f);
            const float m = mixSmoother.getNextValue();
            const float f = lowPassLeft.processSample(w);
            const float wet = f * m;
            const float dry = (1.0f - m) * x;
            data[j] = wet + dry;
            meterFollower.process(m * compressor.gainReductionDb);
        }
    }
    else
    {
        float* left = buffer.getWritePointer(0);
        float* right = buffer.getWritePointer(1);

        for (int j = 0; j < n; ++j)
        {
            const float xL = left[j];
            const float xR = right[j];
            float wL = 0.0f;
            float wR = 0.0f;
            compressor.processStereo(xL, xR, &wL, &wR);
            wL = std::clamp(wL, -1.0f, 1.0f);
            wR = std::clamp(wR, -1.0f, 1.0f);
            const float m = mixSmoother.getNextValue();
            const float wetL = lowPassLeft.processSample(wL) * m;
            const float dryL = (1.0f - m) * xL;
            left[j] = wetL + dryL;
            const float wetR = lowPassRight.processSample(wR) * m;
            const float dryR = (1.0f - m) * xR;
            right[j] = wetR + dryR;
            meterFollower.process(m * compressor.gainReductionDb);
        }
    }

    resetNonFiniteStates();
}

void Stonemarch2AudioProcessor::resetNonFiniteStates() noexcept
{
    // A NaN or infinite input sample, a non-finite setting or a block run
    // before the host has a sample rate (the low-pass coefficients are NaN at
    // rate 0) leaves NaN or infinity in a recursion, and no recursion ever
    // leaves it again by itself. Checked once per block, after the last
    // sample, so that the sample loops pay nothing: a state that is no longer
    // finite goes back to its starting value, and the next block with finite
    // input and settings is finite again. Finite states are never touched, so
    // finite input and settings give the same bits as without this check.
    compressor.resetNonFiniteState();
    lowPassLeft.resetNonFiniteState();
    lowPassRight.resetNonFiniteState();
    mixSmoother.resetNonFiniteState();
    meterFollower.resetNonFiniteState();
}

float Stonemarch2AudioProcessor::getGainReductionMeter() const
{
    // The gain reduction that reads 1, the most the meter shows.
    constexpr float fullScaleDb = 20.0f;

    const float v = meterFollower.value.load(std::memory_order_relaxed);
    // A meter that is not a number shows no gain reduction (fmin would take
    // the full scale and show the most); the infinities count as full scale.
    if (std::isnan(v))
        return 0.0f;

    return std::fmin(std::fabs(v), fullScaleDb) / fullScaleDb;
}

//==============================================================================
// Host state

void Stonemarch2AudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement root("Root");

    for (int i = 0; i < numParameters; ++i)
    {
        auto* child = root.createNewChildElement(juce::String(i));
        child->addTextElement(stonemarch::stateValueText(paramManager->getNormalisedValue(i)));
    }

    // JUCE's XML state block: the magic number, the length of the text, the
    // element on one line, a zero byte. JUCE 7's copyXmlToBinary would put an
    // XML declaration before the element; the block keeps the form that
    // saved projects already hold, which getXmlFromBinary reads either way.
    {
        juce::MemoryOutputStream out(destData, false);
        out.writeInt(static_cast<int>(stonemarch::stateBlockMagic));
        out.writeInt(0);
        root.writeTo(out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte(0);
    }

    const auto textLength = static_cast<juce::uint32>(destData.getSize() - 9);
    juce::uint8 lengthBytes[4];
    for (int i = 0; i < 4; ++i)
        lengthBytes[i] = static_cast<juce::uint8>(textLength >> (8 * i));
    destData.copyFrom(lengthBytes, 4, sizeof(lengthBytes));
}

void Stonemarch2AudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The names read here, and those of whatever the wrapper has read just
    // before (the VST3 wrapper's private data), leave JUCE's string pool when
    // this returns.
    const stonemarch::ScopedPooledNameRelease releaseNames;

    // A block larger than any state is not one, and JUCE's XML parser takes
    // time in the square of some shapes of text: it is ignored. So is text
    // that the parser mishandles (broken UTF-8, deep nesting, a reference cut
    // short, a processing instruction inside an element, a DTD), like XML
    // that does not parse.
    if (data == nullptr || sizeInBytes < 0 || static_cast<size_t>(sizeInBytes) > stonemarch::limits::maxStateBlockBytes
        || !stonemarch::stateBlockIsParsable(data, sizeInBytes))
        return;

    const std::unique_ptr<juce::XmlElement> root = getXmlFromBinary(data, sizeInBytes);
    if (root == nullptr)
        return;

    // Every child node counts, text nodes directly in the root included (their
    // tag is empty and reads as index 0). The children are walked along their
    // list: looking each one up by its position would make a block with many
    // children take time in the square of their number.
    for (const juce::XmlElement* child : root->getChildIterator())
    {
        float value = 0.0f;
        if (!stonemarch::limitRestoredValue(stonemarch::readLeadingNumber(child->getAllSubText()), value))
            continue;

        const int index = stonemarch::readLeadingInt(child->getTagName());
        setParameter(index, value);
    }

    parametersChanged.store(true, std::memory_order_relaxed);
}
