#include "Stonemarch2AudioProcessorEditor.h"

#include "LookResources.h"
#include "PresetFolderMenu.h"
#include "../resources/DinCondTypefaces.h"

#include "../plugin/Stonemarch2AudioProcessor.h"

#include <array>
#include <cmath>

namespace
{
constexpr const char* versionText = JucePlugin_VersionString;

// The main display's dpi, or 96 when there is no display at all (a headless
// host asking whether an editor exists): JUCE then reports a display whose dpi
// is not set, which would give a meaningless size.
double mainDisplayDpi()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->dpi;

    return 96.0;
}

// Where a slider shows a stored normalised value. The model keeps any float it
// is given, NaN and the infinities included (setParameter limits what a host
// sends, but nothing here relies on it); a slider handed NaN never settles
// (NaN differs from itself, so every value-changed message sets it again and
// sends another) and draws at NaN coordinates. NaN shows at the minimum;
// everything else is limited to the slider's range, which JUCE would do itself
// for any other value.
double sliderValueFor(float normalised)
{
    if (std::isnan(normalised))
        return 0.0;

    return juce::jlimit(0.0, 1.0, static_cast<double>(normalised));
}

// The needle's angle in radians for the processor's gain-reduction fraction
// (0 none, 1 20 dB or more): it turns through 5 radians, from 3.8 to 8.8.
float needleAngleFor(float gainReductionFraction)
{
    const float turn = gainReductionFraction * 5.0f;
    // 3.8 is added in double precision, then the sum is rounded to float.
    return static_cast<float>(static_cast<double>(turn) + 3.8);
}

// The six parameter columns, in design units: a rotary control with its name
// and value text below it. The first starts at 25 and each next one 85 further
// on, with a further 155 for the meter between Release and Sensitivity.
constexpr float firstColumnX = 25.0f;
constexpr float columnStep = 85.0f;
constexpr float meterGap = 155.0f;
constexpr float columnWidth = 70.0f;

// The left edges of the six columns, and last where a seventh would start.
// toPixels scales a design length; the edges are sums of its results, taken in
// column order, so the layout (whole pixels, each term truncated on its own)
// and the painting (floats) walk the same steps.
template <typename Coordinate, typename ToPixels>
std::array<Coordinate, ParameterIndex::count + 1> columnEdges(ToPixels toPixels)
{
    std::array<Coordinate, ParameterIndex::count + 1> edges {};
    edges[0] = toPixels(firstColumnX);
    for (int i = 1; i <= ParameterIndex::count; ++i)
    {
        edges[i] = edges[i - 1] + toPixels(columnStep);
        if (i == ParameterIndex::Sensitivity)
            edges[i] = edges[i] + toPixels(meterGap);
    }
    return edges;
}

// The first count characters of text.
juce::String revealed(const juce::String& text, int count)
{
    return text.substring(0, count);
}
} // namespace

Stonemarch2AudioProcessorEditor::Stonemarch2AudioProcessorEditor(Stonemarch2AudioProcessor& p)
    : juce::AudioProcessorEditor(p),
      processor(p)
{
    setUpSizeAndResizing();
    setUpRendering();
    loadTypefaces();
    setUpSliders();
    createPresetFolders();
    setUpPresetButtons();

    revealTicks = 0;
    shaderTime = 0;
    startTimer(33);
}

Stonemarch2AudioProcessorEditor::~Stonemarch2AudioProcessorEditor()
{
    // An about splash still open goes with the editor, so its timer stops now.
    delete aboutSplash.getComponent();
}

void Stonemarch2AudioProcessorEditor::setUpSizeAndResizing()
{
    displayScale = static_cast<float>(mainDisplayDpi() / 96.0);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent>(this, &sizeConstrainer);
    addAndMakeVisible(resizeCorner.get());

    // From half the design size to three times it, at the design's aspect ratio.
    sizeConstrainer.setSizeLimits(designWidth / 2, designHeight / 2, designWidth * 3, designHeight * 3);
    sizeConstrainer.setFixedAspectRatio(3.181818181818182);

    // Each product is rounded to float and truncated on its own; the
    // constrainer is deliberately not applied to the opening size.
    const float openingWidth = static_cast<float>(processor.editorWidth) * displayScale;
    const float openingHeight = static_cast<float>(processor.editorHeight) * displayScale;
    setSize(static_cast<int>(openingWidth), static_cast<int>(openingHeight));

    uiScale = static_cast<float>(getWidth()) / static_cast<float>(designWidth);
    meterNeedleAngle = 0.0f;
}

void Stonemarch2AudioProcessorEditor::setUpRendering()
{
    openGLContext.setComponentPaintingEnabled(true);
    openGLContext.attachTo(*this);

    backgroundShader = std::make_unique<juce::OpenGLGraphicsContextCustomShader>(fragmentShaderCode);

    // The editor owns its look-and-feel; when it goes while still the default,
    // the look-and-feel hands the default on to another open editor's.
    lookAndFeel = std::make_unique<CustomLookAndFeel>();
    juce::Desktop::getInstance().setDefaultLookAndFeel(lookAndFeel.get());
}

void Stonemarch2AudioProcessorEditor::loadTypefaces()
{
    titleTypeface = loadEmbeddedTypeface(dinCondBlackData, static_cast<std::size_t>(dinCondBlackDataSize));
    labelTypeface = loadEmbeddedTypeface(dinCondMediumData, static_cast<std::size_t>(dinCondMediumDataSize));
}

void Stonemarch2AudioProcessorEditor::setUpSliders()
{
    auto& parameters = *processor.paramManager;

    // Slider i controls parameter i.
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        auto& slider = sliders[i];
        addAndMakeVisible(slider);
        slider.setRange(0.0, 1.0, 0.001);
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setAlpha(1.0f);
        slider.setColour(juce::Slider::rotarySliderFillColourId, slateBlueColour);
        slider.setColour(juce::Slider::rotarySliderOutlineColourId, darkGreyFadedColour);
        slider.parameterIndex = i;
        slider.setValue(sliderValueFor(parameters.getNormalisedValue(i)), juce::dontSendNotification);
        const double defaultValue = static_cast<double>(parameters.plainToNormalised(i, parameters.getDefaultValue(i)));
        slider.setDoubleClickReturnValue(true, defaultValue);
        slider.onValueChange = [this, &slider] { sendValueToHost(slider); };
    }
}

void Stonemarch2AudioProcessorEditor::createPresetFolders()
{
    factoryPresetFolder = getPresetFolder(0);
    userPresetFolder = getPresetFolder(1);
    // A folder that cannot be created is left alone: the menu lists what exists.
    if (!userPresetFolder.isDirectory())
        userPresetFolder.createDirectory();
    if (!factoryPresetFolder.isDirectory())
        factoryPresetFolder.createDirectory();
}

void Stonemarch2AudioProcessorEditor::setUpPresetButtons()
{
    // The name is drawn by paint; the button over it paints nothing but takes clicks.
    addAndMakeVisible(presetNameButton);
    presetNameButton.style = vmPresetButton::textStyle;
    presetNameButton.baseColour = darkGreyColour;
    presetNameButton.buttonId = vmPresetButton::presetMenuButtonId;
    presetNameButton.setAlpha(0.0f);
    presetNameButton.setButtonText(processor.presetName);

    addAndMakeVisible(previousPresetButton);
    previousPresetButton.style = vmPresetButton::leftArrowStyle;
    previousPresetButton.baseColour = darkGreyColour;
    previousPresetButton.buttonId = vmPresetButton::previousPresetButtonId;

    addAndMakeVisible(nextPresetButton);
    nextPresetButton.style = vmPresetButton::rightArrowStyle;
    nextPresetButton.baseColour = darkGreyColour;
    nextPresetButton.buttonId = vmPresetButton::nextPresetButtonId;

    addAndMakeVisible(aboutButton);
    aboutButton.style = vmPresetButton::hiddenStyle;
    aboutButton.buttonId = vmPresetButton::aboutButtonId;

    // Every click of any of them lists the preset folders again first, so the
    // menu and the arrows always work on what the folders hold now.
    presetNameButton.onClick = [this]
    {
        rebuildPresetMenu();
        showPresetMenu();
    };
    previousPresetButton.onClick = [this]
    {
        rebuildPresetMenu();
        loadPreviousPreset();
    };
    nextPresetButton.onClick = [this]
    {
        rebuildPresetMenu();
        loadNextPreset();
    };
    aboutButton.onClick = [this]
    {
        rebuildPresetMenu();
        openAboutSplash();
    };
}

void Stonemarch2AudioProcessorEditor::resized()
{
    const float s = static_cast<float>(getWidth()) / static_cast<float>(designWidth);
    uiScale = s;

    const int width = getWidth();
    const int height = getHeight();

    const float c = s * 15.0f;
    resizeCorner->setBounds(static_cast<int>(static_cast<float>(width) - c),
                            static_cast<int>(static_cast<float>(height) - c), static_cast<int>(c), static_cast<int>(c));

    // The reciprocal is taken in float first, then multiplied.
    const float toDesignUnits = 1.0f / displayScale;
    processor.editorHeight = static_cast<int>(toDesignUnits * static_cast<float>(height));
    processor.editorWidth = static_cast<int>(toDesignUnits * static_cast<float>(width));

    // Every product is truncated on its own; positions are sums of truncated terms.
    const auto toPixels = [s](float length) { return static_cast<int>(length * s); };
    const auto columnX = columnEdges<int>(toPixels);
    const int sliderY = toPixels(75.0f);
    const int sliderSize = toPixels(columnWidth);
    for (int i = 0; i < ParameterIndex::count; ++i)
        sliders[i].setBounds(columnX[i], sliderY, sliderSize, sliderSize);

    presetNameButton.setBounds(static_cast<int>(275.0f * s), static_cast<int>(13.0f * s), static_cast<int>(150.0f * s),
                               static_cast<int>(20.0f * s));
    previousPresetButton.setBounds(static_cast<int>(260.0f * s), static_cast<int>(18.0f * s),
                                   static_cast<int>(10.0f * s), static_cast<int>(10.0f * s));
    nextPresetButton.setBounds(static_cast<int>(175.0f * s) + static_cast<int>(260.0f * s), static_cast<int>(18.0f * s),
                               static_cast<int>(10.0f * s), static_cast<int>(10.0f * s));
    aboutButton.setBounds(static_cast<int>(550.0f * s), 0, static_cast<int>(150.0f * s), static_cast<int>(45.0f * s));
}

void Stonemarch2AudioProcessorEditor::timerCallback()
{
    // Clear the flag before reading, so that a change arriving during the
    // reload raises it again and is picked up by the next tick.
    if (processor.parametersChanged.exchange(false))
    {
        for (int i = 0; i < ParameterIndex::count; ++i)
            sliders[i].setValue(sliderValueFor(processor.paramManager->getNormalisedValue(i)),
                                juce::dontSendNotification);
    }

    revealTicks += 1;
    shaderTime += 1;
    meterNeedleAngle = needleAngleFor(processor.getGainReductionMeter());

    repaint();
}

void Stonemarch2AudioProcessorEditor::sendValueToHost(const vmSlider& slider)
{
    const int index = slider.parameterIndex;
    const float value = static_cast<float>(slider.getValue());

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    processor.beginParameterChangeGesture(index);
    processor.setParameterNotifyingHost(index, value);
    processor.endParameterChangeGesture(index);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void Stonemarch2AudioProcessorEditor::paint(juce::Graphics& g)
{
    const float s = uiScale;
    // The title and the version line gain a character every third tick, the
    // other texts one every second tick.
    const int titleCount = revealTicks / 3;
    const int textCount = revealTicks / 2;

    paintBackground(g);
    drawPaleBands(g, static_cast<float>(getWidth()), static_cast<float>(getHeight()), s);
    paintMeter(g);
    drawTitleWords(g, s, titleTypeface, labelTypeface, titleCount);
    paintVersionLine(g, titleCount);
    const auto columnsEnd = paintParameterTexts(g, textCount);
    paintCaption(g, columnsEnd, textCount);
    paintPresetName(g);
}

void Stonemarch2AudioProcessorEditor::paintBackground(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::black);

    // A shader that fails its check is dropped for good and the black fill stays.
    auto& lowLevel = g.getInternalContext();
    if (backgroundShader != nullptr && backgroundShader->checkCompilation(lowLevel).failed())
        backgroundShader.reset();

    if (backgroundShader == nullptr)
        return;

    shaderProgram = backgroundShader->getProgram(lowLevel);
    if (shaderProgram == nullptr)
        return;

    shaderProgram->use();
    // The height term is formed in double precision, then rounded.
    const float resolutionX = static_cast<float>(getWidth()) * displayScale;
    const double tallHeight = static_cast<double>(static_cast<float>(getHeight())) * 1.1;
    const float resolutionY = static_cast<float>(tallHeight * static_cast<double>(displayScale));
    shaderProgram->setUniform("resolution", resolutionX, resolutionY);
    shaderProgram->setUniform("time", static_cast<float>(shaderTime));
    backgroundShader->fillRect(lowLevel, getLocalBounds());
}

void Stonemarch2AudioProcessorEditor::paintMeter(juce::Graphics& g)
{
    const float s = uiScale;

    g.setColour(slateBlueColour.withAlpha(0.75f));
    g.fillEllipse(juce::Rectangle<float>(295.0f * s, 60.0f * s, 110.0f * s, 110.0f * s));

    // The needle points straight up before it turns about the disc's centre.
    juce::Path needle;
    needle.startNewSubPath(350.0f * s, 95.0f * s);
    needle.lineTo(350.0f * s, 67.0f * s);
    g.setColour(darkGreyFadedColour);
    needle.applyTransform(juce::AffineTransform::rotation(meterNeedleAngle, 350.0f * s, 115.0f * s));
    g.strokePath(needle, juce::PathStrokeType(5.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void Stonemarch2AudioProcessorEditor::paintVersionLine(juce::Graphics& g, int titleCount)
{
    const float s = uiScale;
    const float H = static_cast<float>(getHeight());

    // The font height is formed in double precision.
    g.setFont(juce::Font(labelTypeface));
    g.setFont(static_cast<float>(12.5 * static_cast<double>(s)));
    g.setColour(darkGreyColour);
    const juce::String versionLine = titleWords[4] + juce::String(versionText).substring(0, 8);
    g.drawText(revealed(versionLine, titleCount),
               juce::Rectangle<float>(20.0f * s, H - 33.0f * s, 200.0f * s, 35.0f * s),
               juce::Justification::centredLeft, true);
}

juce::Point<float> Stonemarch2AudioProcessorEditor::paintParameterTexts(juce::Graphics& g, int textCount)
{
    const float s = uiScale;

    // Under each control its name, and 13s below that the value text; y goes
    // down and back up again in float for each column, and the caption starts
    // from where it ends.
    g.setFont(juce::Font(labelTypeface));
    g.setFont(15.0f * s);
    const auto columnX = columnEdges<float>([s](float length) { return length * s; });
    const float width = columnWidth * s;
    float y = 140.0f * s;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const float x = columnX[i];
        g.setColour(darkGreyColour);
        g.drawText(revealed(processor.getParameterName(i), textCount), juce::Rectangle<float>(x, y, width, 25.0f * s),
                   juce::Justification::centred, true);
        y = y + 13.0f * s;
        g.setColour(darkGreyFadedColour);
        g.drawText(revealed(processor.getParameterText(i), textCount), juce::Rectangle<float>(x, y, width, 25.0f * s),
                   juce::Justification::centred, true);
        y = y - 13.0f * s;
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    return { columnX.back(), y };
}

void Stonemarch2AudioProcessorEditor::paintCaption(juce::Graphics& g, juce::Point<float> columnsEnd, int textCount)
{
    const float s = uiScale;

    // Stepped back from where the columns end, in float like the columns, to
    // sit under the meter; the font and colour are still the value texts'.
    const float x = columnsEnd.x - 375.0f * s;
    const float y = columnsEnd.y + 26.0f * s;
    g.drawText(revealed("Gain Reduction", textCount), juce::Rectangle<float>(x, y, columnWidth * s, 25.0f * s),
               juce::Justification::centred, true);
}

void Stonemarch2AudioProcessorEditor::paintPresetName(juce::Graphics& g)
{
    // Always whole, where the transparent button sits.
    g.setFont(15.0f * uiScale);
    g.drawText(processor.presetName, presetNameButton.getBounds().toFloat(), juce::Justification::centred, true);
}

void Stonemarch2AudioProcessorEditor::rebuildPresetMenu()
{
    presetMenu.clear();
    presetFiles.clear();

    // Ids count menu items only: these three, then one per preset file, so a
    // preset's id is 4 plus its index in presetFiles.
    presetMenu.addItem(copyToClipboardItemId, "Copy to clipboard", true, false);
    presetMenu.addItem(pasteFromClipboardItemId, "Paste from clipboard", true, false);
    presetMenu.addItem(saveAsItemId, "Save as...", true, false);

    // Each folder's listing is bounded on its own, so the factory presets are
    // listed whatever the user folder holds.
    presetMenu.addSeparator();
    presetMenu.addSectionHeader("USER PRESETS:");
    PresetFolderMenu::addFolder(userPresetFolder, presetMenu, presetFiles, firstPresetItemId);

    presetMenu.addSeparator();
    presetMenu.addSectionHeader("FACTORY PRESETS:");
    PresetFolderMenu::addFolder(factoryPresetFolder, presetMenu, presetFiles, firstPresetItemId);
}

void Stonemarch2AudioProcessorEditor::showPresetName()
{
    presetNameButton.setButtonText(processor.presetName);
    presetNameButton.repaint();
}

void Stonemarch2AudioProcessorEditor::loadCurrentPreset()
{
    // An index outside the list gives an empty file, whose load fails visibly.
    processor.loadPresetFile(presetFiles[processor.currentPresetIndex]);
    showPresetName();
}

void Stonemarch2AudioProcessorEditor::openAboutSplash()
{
    // One splash at a time: a click that still reaches the button (from the
    // keyboard) replaces the open one. The splash deletes itself when clicked;
    // the editor's destructor deletes one still open.
    delete aboutSplash.getComponent();
    aboutSplash = new vmAboutSplash();
    addAndMakeVisible(aboutSplash.getComponent(), -1);
    aboutSplash->setBounds(getBoundsInParent());
    aboutSplash->setVisible(true);
}

void Stonemarch2AudioProcessorEditor::showPresetMenu()
{
    // The menu runs a modal loop, in which the host may close the editor; a
    // choice made then is dropped.
    juce::Component::SafePointer<Stonemarch2AudioProcessorEditor> self(this);
    const int itemId = presetMenu.show();
    if (self != nullptr)
        handlePresetMenuResult(itemId);
}

void Stonemarch2AudioProcessorEditor::loadPreviousPreset()
{
    processor.currentPresetIndex = processor.currentPresetIndex - 1;
    if (processor.currentPresetIndex < 0)
        processor.currentPresetIndex = presetFiles.size() - 1;
    loadCurrentPreset();
}

void Stonemarch2AudioProcessorEditor::loadNextPreset()
{
    processor.currentPresetIndex = processor.currentPresetIndex + 1;
    if (processor.currentPresetIndex > presetFiles.size() - 1)
        processor.currentPresetIndex = 0;
    loadCurrentPreset();
}

void Stonemarch2AudioProcessorEditor::handlePresetMenuResult(int itemId)
{
    switch (itemId)
    {
        case 0:
            break;

        case copyToClipboardItemId:
            processor.getPresetAsText(clipboardText);
            juce::SystemClipboard::copyTextToClipboard(clipboardText);
            break;

        case pasteFromClipboardItemId:
            clipboardText = juce::SystemClipboard::getTextFromClipboard();
            processor.loadPresetFromText(clipboardText);
            presetNameButton.setButtonText(processor.presetName);
            processor.updateHostDisplay();
            break;

        case saveAsItemId:
        {
            juce::FileChooser chooser("Save preset as...", userPresetFolder, "*.vmpreset");
            const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting;
            // As with the menu, the editor may be closed while the dialog is open.
            juce::Component::SafePointer<Stonemarch2AudioProcessorEditor> self(this);
            if (chooser.showDialog(flags, nullptr) && self != nullptr)
                saveChosenPresetFile(chooser.getResult());
            break;
        }

        default:
            if (itemId < firstPresetItemId)
                break;
            processor.currentPresetIndex = itemId - firstPresetItemId;
            processor.loadPresetFile(presetFiles[itemId - firstPresetItemId]);
            showPresetName();
            break;
    }
}

namespace
{
// Tells the user that a preset was not saved, and why, in an alert drawn with
// the editor's look-and-feel. It does not block the caller: the alert is shown
// and this returns at once; the alert closes itself when its button is clicked.
void showPresetNotSaved(juce::Component& editor, const juce::String& reason, const juce::File& file)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("Preset not saved")
                                     .withMessage(reason + "\n" + file.getFullPathName())
                                     .withButton("OK")
                                     .withAssociatedComponent(&editor),
                                 nullptr);
}
} // namespace

void Stonemarch2AudioProcessorEditor::saveChosenPresetFile(juce::File chosen)
{
    // A file name may hold 40 characters: 31 for the name and 9 for
    // ".vmpreset". A longer name is cut to 30 characters.
    juce::String name = chosen.getFileNameWithoutExtension();
    const bool nameWasCut = name.length() > 31;
    if (nameWasCut)
    {
        name = name.substring(0, 30);
        chosen = chosen.getParentDirectory().getChildFile(name + ".vmpreset");
    }

    const juce::File destination = chosen.withFileExtension(".vmpreset");

    // The dialog asked before replacing the file named as typed, not the one
    // under the cut name, so a cut name never replaces what is there.
    if (nameWasCut && destination.exists())
    {
        showPresetNotSaved(*this, "The name was shortened to \"" + name + "\", and that name is taken:", destination);
        return;
    }

    const juce::String previousName = processor.presetName;
    processor.presetName = name;
    presetNameButton.setButtonText(name);
    presetNameButton.repaint();

    const bool saved = processor.savePresetFile(destination);
    if (saved)
    {
        rebuildPresetMenu();
        processor.updateHostDisplay();
    }
    else
    {
        // Nothing was saved under the new name, so the preset keeps its old one.
        processor.presetName = previousName;
        presetNameButton.setButtonText(previousName);
        presetNameButton.repaint();
        showPresetNotSaved(*this, "The preset could not be written to", destination);
    }
}
