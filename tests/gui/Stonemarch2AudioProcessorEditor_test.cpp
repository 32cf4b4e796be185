// The editor's behaviour as a user sees it: layout, timer, needle, text
// reveal, slider gestures, preset menu, navigation, clipboard, saving and the
// lifetimes of its look-and-feel and about splash. Runs under a 96-dpi virtual
// display.

#include "EditorTestSupport.h"

#include "LookResources.h"
#include "../../resources/DinCondTypefaces.h"
#include "RecordingGraphicsContext.h"
#include "vmAboutSplash.h"

#include "FolderPlan.h"
#include "PresetFolderMenu.h"
#include "SpecialFiles.h"
#include "TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <csignal>
#include <functional>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Access = EditorTestAccess;

// Kept typed so tests can ask the environment for the temporary folder that stands in for the
// common application data folder. gtest takes ownership of the environment.
const auto* const folderBase =
    static_cast<TemporaryPresetFolderBase*>(::testing::AddGlobalTestEnvironment(new TemporaryPresetFolderBase()));

struct Bounds
{
    const char* child;
    juce::Rectangle<int> expected;
};

// The order here must match the expected lists in expectLayout: six sliders, preset name, previous
// and next arrows, about area, then the resize corner.
std::vector<std::pair<const char*, juce::Rectangle<int>>> childBounds(Stonemarch2AudioProcessorEditor& e)
{
    std::vector<std::pair<const char*, juce::Rectangle<int>>> result;
    const char* sliderNames[] = { "slider 0", "slider 1", "slider 2", "slider 3", "slider 4", "slider 5" };
    for (int i = 0; i < 6; ++i)
        result.emplace_back(sliderNames[i], Access::slider(e, i).getBounds());
    result.emplace_back("presetNameButton", Access::presetNameButton(e).getBounds());
    result.emplace_back("previousPresetButton", Access::previousPresetButton(e).getBounds());
    result.emplace_back("nextPresetButton", Access::nextPresetButton(e).getBounds());
    result.emplace_back("aboutButton", Access::aboutButton(e).getBounds());
    result.emplace_back("resizeCorner", Access::resizeCorner(e).getBounds());
    return result;
}

void expectLayout(Stonemarch2AudioProcessorEditor& e, const std::vector<juce::Rectangle<int>>& expected)
{
    const auto actual = childBounds(e);
    // A count mismatch stops the check before either list is indexed out of range.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].second, expected[i]) << actual[i].first;
}

// Writes a preset file with the given name and Mix value through the processor.
juce::File writePreset(const juce::File& folder, const juce::String& fileName, float mix)
{
    // A new processor writes the file, so every parameter except Mix (index 5) keeps the value a
    // new processor starts with.
    Stonemarch2AudioProcessor writer;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    writer.setParameter(5, mix);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    const auto file = folder.getChildFile(fileName);
    // Creates the sub-folder for names such as Drums/Kick.vmpreset before the save.
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE(writer.savePresetFile(file));
    return file;
}

bool isOnThousandthGrid(float value)
{
    // True when the value equals its own rounding to three decimals after the same float
    // conversion. For example, 0.274f passes; 0.2745f becomes 274.5, rounds to 275 and fails.
    const double scaled = static_cast<double>(value) * 1000.0;
    return static_cast<float>(std::round(scaled) / 1000.0) == value;
}
} // namespace

// ---------------------------------------------------------------- layout

TEST(EditorLayout, OpensAtTheStoredSizeWithTheDesignRectanglesAt96Dpi)
{
    EditorUnderTest t;
    auto& e = *t.editor;

    // At 96 dpi the display scale is 1, so the rectangles below are the unscaled design values.
    EXPECT_EQ(Access::displayScale(e), 1.0f);
    EXPECT_EQ(e.getWidth(), 700);
    EXPECT_EQ(e.getHeight(), 220);
    EXPECT_EQ(Access::uiScale(e), 1.0f);
    // In childBounds order. The six sliders step by 85 in two groups of three, leaving the middle
    // free for the meter. Then come the preset name, the two arrows, the about area and the resize
    // corner.
    expectLayout(e, { { 25, 75, 70, 70 },
                      { 110, 75, 70, 70 },
                      { 195, 75, 70, 70 },
                      { 435, 75, 70, 70 },
                      { 520, 75, 70, 70 },
                      { 605, 75, 70, 70 },
                      { 275, 13, 150, 20 },
                      { 260, 18, 10, 10 },
                      { 435, 18, 10, 10 },
                      { 550, 0, 150, 45 },
                      { 685, 205, 15, 15 } });
    // Opening the editor writes its size back to the processor.
    EXPECT_EQ(t.processor.editorWidth, 700);
    EXPECT_EQ(t.processor.editorHeight, 220);
}

TEST(EditorLayout, ResizingTruncatesEachScaledTermAndStoresTheSize)
{
    EditorUnderTest t;
    auto& e = *t.editor;

    // s = 1.5: every term of the layout is truncated on its own.
    e.setSize(1050, 330);
    EXPECT_EQ(Access::uiScale(e), 1.5f);
    expectLayout(e, { { 37, 112, 105, 105 },
                      { 164, 112, 105, 105 },
                      { 291, 112, 105, 105 },
                      { 650, 112, 105, 105 },
                      { 777, 112, 105, 105 },
                      { 904, 112, 105, 105 },
                      { 412, 19, 225, 30 },
                      { 390, 27, 15, 15 },
                      { 652, 27, 15, 15 },
                      { 825, 0, 225, 67 },
                      { 1027, 307, 22, 22 } });
    EXPECT_EQ(t.processor.editorWidth, 1050);
    EXPECT_EQ(t.processor.editorHeight, 330);

    // The smallest size the corner allows: s = 0.5.
    e.setSize(350, 110);
    expectLayout(e, { { 12, 37, 35, 35 },
                      { 54, 37, 35, 35 },
                      { 96, 37, 35, 35 },
                      { 215, 37, 35, 35 },
                      { 257, 37, 35, 35 },
                      { 299, 37, 35, 35 },
                      { 137, 6, 75, 10 },
                      { 130, 9, 5, 5 },
                      { 217, 9, 5, 5 },
                      { 275, 0, 75, 22 },
                      { 342, 102, 7, 7 } });
}

TEST(EditorLayout, ANewEditorOpensAtTheSizeTheLastOneLeft)
{
    // The size is stored in the processor, so it outlives the first editor and is used by the
    // second.
    Stonemarch2AudioProcessor processor;
    {
        Stonemarch2AudioProcessorEditor first(processor);
        first.setSize(1050, 330);
    }
    Stonemarch2AudioProcessorEditor second(processor);
    EXPECT_EQ(second.getWidth(), 1050);
    EXPECT_EQ(second.getHeight(), 330);
}

TEST(EditorLayout, TheCornerKeepsTheAspectRatioWithinTheSizeLimits)
{
    EditorUnderTest t;
    auto& constrainer = Access::sizeConstrainer(*t.editor);

    struct Row
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> expected;
    };
    // A request that is too small rises to the minimum, 350 x 110. One that is too large falls to
    // the maximum, 2100 x 660. Both keep the 700:220 ratio, and 1400 x 440 already fits.
    const Row rows[] = {
        { { 0, 0, 100, 30 }, { 0, 0, 350, 110 } },
        { { 0, 0, 5000, 1600 }, { 0, 0, 2100, 660 } },
        { { 0, 0, 1400, 440 }, { 0, 0, 1400, 440 } },
    };
    for (const auto& row : rows)
    {
        auto bounds = row.asked;
        // The last two flags say the bottom and right edges are being moved, as in a drag of the
        // resize corner.
        constrainer.checkBounds(bounds, { 0, 0, 700, 220 }, {}, false, false, true, true);
        EXPECT_EQ(bounds, row.expected) << row.asked.toString();
    }
}

TEST(EditorPresetFolders, OpeningTheEditorCreatesBothPresetFolders)
{
    // Under the temporary folder that stands in for the common application
    // data folder (the environment above), where nothing exists beforehand.
    const auto factory = folderBase->get().getChildFile("Audio Velmora/SM2/Presets/Factory");
    const auto user = folderBase->get().getChildFile("Audio Velmora/SM2/Presets/User");
    // Deletes the folder three levels above Factory, so the editor must create both folders itself
    // instead of finding them from an earlier test.
    factory.getParentDirectory().getParentDirectory().getParentDirectory().deleteRecursively();
    ASSERT_FALSE(factory.exists());
    ASSERT_FALSE(user.exists());

    Stonemarch2AudioProcessor processor;
    Stonemarch2AudioProcessorEditor editor(processor);
    EXPECT_EQ(Access::factoryPresetFolder(editor), factory);
    EXPECT_EQ(Access::userPresetFolder(editor), user);
    EXPECT_TRUE(factory.isDirectory());
    EXPECT_TRUE(user.isDirectory());
}

// ---------------------------------------------------------------- timer

TEST(EditorTimer, NeedleTurnsFiveRadiansOverTwentyDecibelsOfGainReduction)
{
    struct Row
    {
        float meterDb;
        float angle;
    };
    // The rows fit angle = 3.8 + 0.25 * min(|dB|, 20). For example, -5 dB gives 3.8 + 1.25 = 5.05,
    // and +10 dB gives 6.3, the same as -10 dB. Comparisons are exact, so the editor's float
    // arithmetic must land on these values.
    const Row rows[] = {
        { 0.0f, 3.8f },
        { -10.0f, 6.3f },
        { -20.0f, 8.8f },
        { -45.0f, 8.8f },
        { 10.0f, 6.3f },
        { -5.0f, 5.05f },
        // A meter that is not a number shows no gain reduction; infinities count as 20 dB or more.
        { std::numeric_limits<float>::quiet_NaN(), 3.8f },
        { -std::numeric_limits<float>::infinity(), 8.8f },
        { std::numeric_limits<float>::infinity(), 8.8f },
    };

    EditorUnderTest t;
    for (const auto& row : rows)
    {
        // One tick per row with exact equality shows that the angle follows the current meter
        // value at once, with no carry-over from the previous row.
        t.processor.meterFollower.value.store(row.meterDb);
        Access::tick(*t.editor);
        EXPECT_EQ(Access::meterNeedleAngle(*t.editor), row.angle) << row.meterDb << " dB";
    }
}

TEST(EditorTimer, ReloadsTheSlidersOnlyWhenTheProcessorRaisedItsFlagAndTellsTheHostNothing)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    HostRecorder host;

    // The processor raises the flag at its construction: the first tick reloads.
    EXPECT_TRUE(t.processor.parametersChanged.load());
    Access::tick(e);
    EXPECT_FALSE(t.processor.parametersChanged.load());

    t.processor.addListener(&host);
    // This change goes through the parameter manager only and raises no flag, so the next tick
    // must leave slider 5 at the 1.0 loaded by the first tick.
    t.processor.paramManager->setNormalisedValue(5, 0.25f);
    Access::tick(e);
    EXPECT_EQ(Access::slider(e, 5).getValue(), 1.0) << "moved without the flag";

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    t.processor.setParameter(0, 0.5f);
    t.processor.setParameter(3, 0.1234f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    Access::tick(e);
    EXPECT_EQ(Access::slider(e, 5).getValue(), 0.25);
    EXPECT_EQ(Access::slider(e, 0).getValue(), 0.5);
    // 0.1234 is shown as 0.123 because the slider's interval is 0.001.
    EXPECT_EQ(Access::slider(e, 3).getValue(), 0.123) << "snapped to the slider's 0.001 grid";
    EXPECT_FALSE(t.processor.parametersChanged.load());
    // The reload sets the sliders without reaching host listeners, so the recorder sees nothing.
    EXPECT_TRUE(host.events.empty());
    t.processor.removeListener(&host);
}

// ---------------------------------------------------------------- values a host may send

// The parameter model holds any float it is given: NaN, infinities, values
// outside 0..1. setParameter keeps what a host sends within 0..1, but the
// editor does not rely on that: it must show each at a defined place, settle,
// and draw with finite coordinates.
struct HostValueCase
{
    const char* name;
    float value;
    double shownAt; // the slider's value
};

// shownAt: NaN of either sign is shown at 0, anything at or above 1 at 1, and anything below 0 at
// 0. Only an in-range value is shown as it is.
const HostValueCase hostValueCases[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0 },
    { "NegativeNaN", -std::numeric_limits<float>::quiet_NaN(), 0.0 },
    { "PlusInfinity", std::numeric_limits<float>::infinity(), 1.0 },
    { "MinusInfinity", -std::numeric_limits<float>::infinity(), 0.0 },
    { "LargestFloat", std::numeric_limits<float>::max(), 1.0 },
    { "AboveOne", 2.5f, 1.0 },
    { "BelowZero", -3.0f, 0.0 },
    { "InRange", 0.25f, 0.25 },
};

enum class Arrival
{
    beforeTheEditorOpens,
    whileItIsOpen
};

class EditorWithHostValue : public ::testing::TestWithParam<std::tuple<HostValueCase, Arrival>>
{
};

// Counts the changes a slider's value object announces.
struct ValueChangeCounter : juce::Value::Listener
{
    void valueChanged(juce::Value&) override { ++changes; }
    int changes = 0;
};

bool isFinite(juce::Rectangle<float> r)
{
    return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getWidth())
           && std::isfinite(r.getHeight());
}

// Every point of every path, rectangle and glyph position the context was given.
void expectFiniteCoordinates(const RecordingGraphicsContext& recorder, const char* what)
{
    using Kind = RecordingGraphicsContext::Operation::Kind;
    for (const auto& op : recorder.operations)
    {
        if (op.kind == Kind::glyph)
        {
            EXPECT_TRUE(std::isfinite(op.origin.x) && std::isfinite(op.origin.y)) << what << ": glyph";
            continue;
        }
        EXPECT_TRUE(isFinite(op.rectangle)) << what << ": " << op.rectangle.toString();
        for (juce::Path::Iterator it(op.path); it.next();)
            EXPECT_TRUE(std::isfinite(it.x1) && std::isfinite(it.y1) && std::isfinite(it.x2) && std::isfinite(it.y2)
                        && std::isfinite(it.x3) && std::isfinite(it.y3))
                << what << ": path point";
    }
}

TEST_P(EditorWithHostValue, ShowsItAtADefinedPlaceSettlesAndDrawsFinitely)
{
    const auto& c = std::get<0>(GetParam());
    const auto arrival = std::get<1>(GetParam());
    EditorUnderTest t;
    // Stores the raw value in all six parameters through the parameter manager, then raises the
    // flag by hand, so setParameter's clamping to 0..1 never applies.
    auto setAll = [&]
    {
        for (int i = 0; i < 6; ++i)
            t.processor.paramManager->setNormalisedValue(i, c.value);
        t.processor.parametersChanged = true;
    };

    if (arrival == Arrival::beforeTheEditorOpens)
    {
        // Closing the editor first means the new editor's constructor and its first tick meet the
        // stored value.
        t.editor.reset();
        setAll();
        t.editor = std::make_unique<Stonemarch2AudioProcessorEditor>(t.processor);
    }
    else
    {
        // A first tick clears the flag raised at construction, so the next tick reloads only what
        // setAll stored.
        Access::tick(*t.editor);
        setAll();
    }
    auto& e = *t.editor;
    HostRecorder host;
    t.processor.addListener(&host);
    Access::tick(e); // the timer's reload

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Access::slider(e, i).getValue(), c.shownAt) << "slider " << i;

    // Once pending notifications have run, nothing keeps changing: neither
    // the notifications those post nor the timer's next ticks.
    ASSERT_TRUE(runMessagesPostedSoFar());
    // Listeners are attached only after pending notifications have run, so only changes caused by
    // the three later ticks are counted.
    ValueChangeCounter counter;
    std::vector<juce::Value> observed;
    for (int i = 0; i < 6; ++i)
        observed.emplace_back(Access::slider(e, i).getValueObject());
    for (auto& v : observed)
        v.addListener(&counter);
    for (int tick = 0; tick < 3; ++tick)
    {
        Access::tick(e);
        ASSERT_TRUE(runMessagesPostedSoFar());
    }
    EXPECT_EQ(counter.changes, 0) << "the sliders' value notifications never settle";
    for (auto& v : observed)
        v.removeListener(&counter);

    t.processor.removeListener(&host);
    EXPECT_TRUE(host.events.empty()) << "showing a value sends nothing back to the host";
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    for (int i = 0; i < 6; ++i)
    {
        const float stored = t.processor.getParameter(i);
        // Compared bit by bit, because a NaN never equals itself with ==.
        EXPECT_TRUE(std::memcmp(&stored, &c.value, sizeof(float)) == 0) << "showing a value leaves it as stored";
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    Access::revealTicks(e) = 200;
    {
        RecordingGraphicsContext recorder;
        juce::Graphics g(recorder);
        e.paint(g);
        expectFiniteCoordinates(recorder, "editor");
    }
    for (int i = 0; i < 6; ++i)
    {
        RecordingGraphicsContext recorder;
        juce::Graphics g(recorder);
        Access::slider(e, i).paint(g);
        // Without this check, a slider that recorded nothing would pass the finiteness test
        // trivially.
        ASSERT_FALSE(recorder.operations.empty());
        expectFiniteCoordinates(recorder, "slider");
    }
}

// Eight values, each arriving before the editor opens and while it is open: sixteen instances in
// all.
INSTANTIATE_TEST_SUITE_P(Values, EditorWithHostValue,
                         ::testing::Combine(::testing::ValuesIn(hostValueCases),
                                            ::testing::Values(Arrival::beforeTheEditorOpens, Arrival::whileItIsOpen)),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Arrival::beforeTheEditorOpens ? "BeforeTheEditorOpens"
                                                                                                : "WhileItIsOpen");
                         });

// ---------------------------------------------------------------- slider to host

TEST(EditorSliders, StartAtTheParameterValuesWithTheDefaultsOnDoubleClick)
{
    EditorUnderTest t;
    for (int i = 0; i < 6; ++i)
    {
        auto& slider = Access::slider(*t.editor, i);
        EXPECT_EQ(slider.parameterIndex, i);
        EXPECT_EQ(slider.getMinimum(), 0.0);
        EXPECT_EQ(slider.getMaximum(), 1.0);
        EXPECT_EQ(slider.getInterval(), 0.001);
        EXPECT_EQ(slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        // The default comes in the plain range and is converted to 0..1, the range the slider
        // works in.
        const auto defaultValue =
            t.processor.paramManager->plainToNormalised(i, t.processor.paramManager->getDefaultValue(i));
        EXPECT_EQ(slider.getDoubleClickReturnValue(), static_cast<double>(defaultValue)) << i;
        EXPECT_EQ(slider.findColour(juce::Slider::rotarySliderFillColourId), slateBlueColour);
        EXPECT_EQ(slider.findColour(juce::Slider::rotarySliderOutlineColourId), darkGreyFadedColour);
    }
}

// Builds a left-button event for component c at position, with the press at downAt. The last
// argument marks the event as dragged whenever the two points differ.
juce::MouseEvent mouseEventAt(juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, downAt, now, clicks, position != downAt);
}

TEST(EditorSliders, DoubleClickResetsRatioAndSendsOneGestureWithTheSnappedDefault)
{
    EditorUnderTest t;
    auto& ratio = Access::slider(*t.editor, 0);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    t.processor.setParameter(0, 0.9f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    Access::tick(*t.editor);

    HostRecorder host;
    t.processor.addListener(&host);
    const juce::Point<float> centre { 35.0f, 35.0f };
    // The double-click alone must send the whole begin/set/end gesture.
    ratio.mouseDoubleClick(mouseEventAt(ratio, centre, centre, 2));
    t.processor.removeListener(&host);

    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].kind, HostRecorder::Kind::begin);
    EXPECT_EQ(host.events[1].kind, HostRecorder::Kind::set);
    // 0.274 is ratio's default snapped to the 0.001 grid; the processor then holds exactly that
    // float.
    EXPECT_EQ(host.events[1].value, 0.274f);
    EXPECT_EQ(host.events[2].kind, HostRecorder::Kind::end);
    for (const auto& event : host.events)
        EXPECT_EQ(event.index, 0);
    EXPECT_EQ(t.processor.getParameter(0), 0.274f);
}

TEST(EditorSliders, DraggingSendsOneBeginSetEndTriplePerValueStep)
{
    EditorUnderTest t;
    auto& attack = Access::slider(*t.editor, 1);
    // A tick first loads the sliders from the processor, so start is the real current value.
    Access::tick(*t.editor);
    const double start = attack.getValue();

    HostRecorder host;
    t.processor.addListener(&host);
    const juce::Point<float> down { 35.0f, 35.0f };
    attack.mouseDown(mouseEventAt(attack, down, down, 1));
    // Four upward moves of one pixel each, every one changing the value.
    for (float y : { 34.0f, 33.0f, 32.0f, 31.0f })
        attack.mouseDrag(mouseEventAt(attack, { 35.0f, y }, down, 1));
    attack.mouseUp(mouseEventAt(attack, { 35.0f, 31.0f }, down, 1));
    t.processor.removeListener(&host);

    // Each step is a gesture of its own, not one gesture wrapped around the whole drag.
    ASSERT_EQ(host.events.size(), 12u) << "four steps, one gesture each";
    float previous = static_cast<float>(start);
    for (size_t step = 0; step < 4; ++step)
    {
        const auto& begin = host.events[step * 3];
        const auto& set = host.events[step * 3 + 1];
        const auto& end = host.events[step * 3 + 2];
        EXPECT_EQ(begin.kind, HostRecorder::Kind::begin);
        EXPECT_EQ(set.kind, HostRecorder::Kind::set);
        EXPECT_EQ(end.kind, HostRecorder::Kind::end);
        EXPECT_EQ(begin.index, 1);
        EXPECT_EQ(set.index, 1);
        EXPECT_EQ(end.index, 1);
        EXPECT_TRUE(isOnThousandthGrid(set.value)) << set.value;
        // Dragging upward raises the value, so each set value must be strictly above the previous
        // one.
        EXPECT_GT(set.value, previous);
        previous = set.value;
    }
    EXPECT_EQ(t.processor.getParameter(1), previous);
}

// ---------------------------------------------------------------- painting

// A software renderer that also records the characters it draws: the
// embedded typefaces number their glyphs by character code.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder(const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer(image)
    {
    }

    void drawGlyph(int glyphNumber, const juce::AffineTransform& t) override
    {
        // The glyph number is taken as the character code, as the embedded faces number their
        // glyphs.
        drawn += juce::String::charToString(static_cast<juce::juce_wchar>(glyphNumber));
        // Still renders the glyph, so the image receives the same pixels as without the recorder.
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, t);
    }

    juce::String drawn;
};

// The characters drawText shows for text in a line of the given width:
// without blanks, and ending in an ellipsis when the text does not fit.
juce::String shownInLine(const juce::String& text, const juce::Typeface::Ptr& typeface, float height, float width)
{
    juce::GlyphArrangement line;
    // With the last argument true, addCurtailedLineOfText ends the line in an ellipsis when the
    // text overflows width.
    line.addCurtailedLineOfText(juce::Font(typeface).withHeight(height), text, 0.0f, 0.0f, width, true);
    juce::String shown;
    for (int i = 0; i < line.getNumGlyphs(); ++i)
        if (!line.getGlyph(i).isWhitespace())
            shown += juce::String::charToString(line.getGlyph(i).getCharacter());
    return shown;
}

TEST(EditorPainting, RevealsTitleEveryThirdTickAndTextsEverySecondTick)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    const auto title = loadEmbeddedTypeface(dinCondBlackData, static_cast<std::size_t>(dinCondBlackDataSize));
    const auto label = loadEmbeddedTypeface(dinCondMediumData, static_cast<std::size_t>(dinCondMediumDataSize));

    // Everything paint draws, in its order, as the user sees it after `ticks`.
    auto expectedAt = [&](int ticks)
    {
        // Title words gain one letter every third tick, every other text one letter every second
        // tick. For example, after 9 ticks a title shows 3 letters and a label shows 4.
        const int titleCount = ticks / 3;
        const int textCount = ticks / 2;
        juce::String s;
        for (int w = 0; w < 3; ++w)
            s += shownInLine(titleWords[w].substring(0, titleCount), title, 25.0f, 200.0f);
        // VELMORA reveals with the title words but uses the label face.
        s += shownInLine(titleWords[3].substring(0, titleCount), label, 25.0f, 200.0f);
        // The version line reveals with the titles, at half their height.
        s += shownInLine((titleWords[4] + "2.0.1").substring(0, titleCount), label, 12.5f, 200.0f);
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        for (int i = 0; i < 6; ++i)
        {
            s += shownInLine(t.processor.getParameterName(i).substring(0, textCount), label, 15.0f, 70.0f);
            s += shownInLine(t.processor.getParameterText(i).substring(0, textCount), label, 15.0f, 70.0f);
        }
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        s += shownInLine(juce::String("Gain Reduction").substring(0, textCount), label, 15.0f, 70.0f);
        // The preset name is drawn whole at every tick.
        s += shownInLine(t.processor.presetName, label, 15.0f, 150.0f);
        return s;
    };

    // Spot checks that do not lean on the line fitting.
    EXPECT_EQ(expectedAt(0), "DEFAULT");
    // At 2 ticks each label shows one letter and the titles none, since 2 / 3 = 0. The first name
    // begins with R, and the caption's G comes just before DEFAULT.
    EXPECT_TRUE(expectedAt(2).startsWith("R") && expectedAt(2).endsWith("GDEFAULT"))
        << "first letters of the names, value texts and caption: " << expectedAt(2);
    // At 3 ticks each title word and the version line show one letter: S, 2, A, V, V.
    EXPECT_TRUE(expectedAt(3).startsWith("S2AVV")) << "first letter of each title word and the version";

    // Tick counts on both sides of the step boundaries, plus 200, which is past every text's
    // length.
    for (int ticks : { 0, 1, 2, 3, 4, 5, 6, 9, 29, 30, 41, 42, 200 })
    {
        Access::revealTicks(e) = ticks;
        // A new transparent image and recorder for each count, so each drawn string holds one
        // paint only.
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        GlyphRecorder recorder(image);
        juce::Graphics g(recorder);
        e.paint(g);
        EXPECT_EQ(recorder.drawn, expectedAt(ticks)) << ticks << " ticks";
    }
}

TEST(EditorPainting, ShowsOnlyThePresetNameBeforeTheSecondTick)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    for (int ticks : { 0, 1 })
    {
        Access::revealTicks(e) = ticks;
        juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        GlyphRecorder recorder(image);
        juce::Graphics g(recorder);
        e.paint(g);
        EXPECT_EQ(recorder.drawn, "DEFAULT") << ticks;
    }
}

TEST(EditorPainting, AContextWithoutOpenGLDropsTheShaderAndPaintsOnBlack)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    // A new editor starts with the shader available.
    ASSERT_TRUE(Access::hasBackgroundShader(e));

    juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g(image);
        // An image context has no OpenGL, so this paint makes hasBackgroundShader report false
        // afterwards.
        e.paint(g);
    }
    EXPECT_FALSE(Access::hasBackgroundShader(e));
    // A background point away from bands, controls and texts stays black.
    EXPECT_EQ(image.getPixelAt(280, 100), juce::Colour(0xff000000));
    // The meter disc: slate blue at alpha 191 over black.
    const auto disc = image.getPixelAt(350, 115);
    // Slate blue at alpha 191 over black: 127 * 191 / 255 = 95 in integer arithmetic, and green
    // and blue likewise give 110 and 116. A tolerance of 1 covers rounding.
    EXPECT_NEAR(disc.getRed(), 127 * 191 / 255, 1);
    EXPECT_NEAR(disc.getGreen(), 147 * 191 / 255, 1);
    EXPECT_NEAR(disc.getBlue(), 156 * 191 / 255, 1);
}

// Every glyph drawText shows for text in area, in drawing order (the embedded
// typefaces number their glyphs by character code).
struct ExpectedGlyph
{
    int glyph;
    juce::Point<float> origin;
    juce::String typeface;
    float height;
    juce::Colour colour;
};

void addExpectedText(std::vector<ExpectedGlyph>& out, const juce::String& text, const juce::Typeface::Ptr& typeface,
                     float height, juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
{
    juce::GlyphArrangement line;
    // Same layout as drawText: a curtailed line at the area's width, then justified inside the
    // area. Blanks are left out of the expected list.
    line.addCurtailedLineOfText(juce::Font(typeface).withHeight(height), text, 0.0f, 0.0f, area.getWidth(), true);
    line.justifyGlyphs(0, line.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       justification);
    for (int i = 0; i < line.getNumGlyphs(); ++i)
    {
        const auto& g = line.getGlyph(i);
        if (!g.isWhitespace())
            out.push_back({ static_cast<int>(g.getCharacter()),
                            { g.getLeft(), g.getBaselineY() },
                            typeface->getName(),
                            height,
                            colour });
    }
}

struct PaintGeometryCase
{
    int width;
    int height;
    float meterDb;
    float needleAngle;
};

TEST(EditorPainting, DrawsBandsMeterNeedleAndTextsAtTheirScaledPlaces)
{
    // Three sizes, each paired with a meter level whose needle angle the timer test already fixes.
    const PaintGeometryCase cases[] = {
        { 700, 220, 0.0f, 3.8f },
        { 350, 110, -20.0f, 8.8f },
        { 1050, 330, -10.0f, 6.3f },
    };
    const auto title = loadEmbeddedTypeface(dinCondBlackData, static_cast<std::size_t>(dinCondBlackDataSize));
    const auto label = loadEmbeddedTypeface(dinCondMediumData, static_cast<std::size_t>(dinCondMediumDataSize));
    using Kind = RecordingGraphicsContext::Operation::Kind;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        EditorUnderTest t;
        auto& e = *t.editor;
        e.setSize(c.width, c.height);
        t.processor.meterFollower.value.store(c.meterDb);
        Access::tick(e);
        ASSERT_EQ(Access::meterNeedleAngle(e), c.needleAngle);
        Access::revealTicks(e) = 200;

        // The scale comes from the width alone; the constrainer keeps the height at the same
        // ratio.
        const float s = static_cast<float>(c.width) / 700.0f;
        const float W = static_cast<float>(c.width);
        const float H = static_cast<float>(c.height);

        RecordingGraphicsContext recorder;
        {
            juce::Graphics g(recorder);
            e.paint(g);
        }

        // Black fill, then the two bands of white at alpha 25: the lower one
        // reaches 10s below the bottom edge.
        const auto rectangles = recorder.ofKind(Kind::rectangle);
        // Exactly three rectangles: the black fill and the two bands. The disc and the needle
        // arrive as paths.
        ASSERT_EQ(rectangles.size(), 3u);
        EXPECT_EQ(rectangles[0].colour, juce::Colours::black);
        const auto band = juce::Colour(static_cast<juce::uint8>(255), 255, 255, static_cast<juce::uint8>(25));
        EXPECT_EQ(rectangles[1].colour, band);
        EXPECT_EQ(rectangles[1].rectangle, juce::Rectangle<float>(0.0f, 5.0f * s, W, 40.0f * s));
        EXPECT_EQ(rectangles[2].colour, band);
        // The lower band starts at H - 30s and is 40s tall, so it ends 10s below the editor's
        // bottom edge.
        EXPECT_EQ(rectangles[2].rectangle, juce::Rectangle<float>(0.0f, H - 30.0f * s, W, 40.0f * s));

        // The disc, then the needle: 20s to 48s from the disc's centre, turned
        // clockwise by the needle angle, 5s thick with round ends.
        const auto paths = recorder.ofKind(Kind::path);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0].colour,
                  juce::Colour(static_cast<juce::uint8>(127), 147, 156, static_cast<juce::uint8>(191)));
        // The disc is 110s wide, centred at (350s, 115s): its left edge is 350 - 55 = 295 and its
        // top is 115 - 55 = 60, both times s.
        const auto disc = paths[0].rectangle;
        EXPECT_NEAR(disc.getX(), 295.0f * s, 1.0e-3f);
        EXPECT_NEAR(disc.getY(), 60.0f * s, 1.0e-3f);
        EXPECT_NEAR(disc.getWidth(), 110.0f * s, 1.0e-3f);
        EXPECT_NEAR(disc.getHeight(), 110.0f * s, 1.0e-3f);

        EXPECT_EQ(paths[1].colour, darkGreyFadedColour);
        const double a = c.needleAngle;
        // r is half the 5s thickness. The round ends push the outline out by r beyond each end
        // point.
        const double cx = 350.0 * s, cy = 115.0 * s, r = 2.5 * s;
        // Angles turn clockwise from straight up: x grows with sin, and y falls with cos because
        // screen y points down.
        const double nearX = cx + 20.0 * s * std::sin(a), nearY = cy - 20.0 * s * std::cos(a);
        const double farX = cx + 48.0 * s * std::sin(a), farY = cy - 48.0 * s * std::cos(a);
        // The outline's extent, from points on its curves (the bounds of a path
        // include the control points of its round ends).
        juce::Rectangle<float> needle;
        {
            // Flattening at a tolerance of 1e-3 gives points on the curves themselves, so their
            // minimum and maximum are the true extent.
            juce::PathFlatteningIterator it(paths[1].path, {}, 1.0e-3f);
            float x0 = 1.0e9f, y0 = 1.0e9f, x1 = -1.0e9f, y1 = -1.0e9f;
            while (it.next())
            {
                x0 = std::min(x0, it.x2);
                y0 = std::min(y0, it.y2);
                x1 = std::max(x1, it.x2);
                y1 = std::max(y1, it.y2);
            }
            needle = juce::Rectangle<float>::leftTopRightBottom(x0, y0, x1, y1);
        }
        // The tolerance scales with s, so every size is held to the same relative accuracy.
        const double tolerance = 0.02 * s;
        EXPECT_NEAR(needle.getX(), std::min(nearX, farX) - r, tolerance);
        EXPECT_NEAR(needle.getRight(), std::max(nearX, farX) + r, tolerance);
        EXPECT_NEAR(needle.getY(), std::min(nearY, farY) - r, tolerance);
        EXPECT_NEAR(needle.getBottom(), std::max(nearY, farY) + r, tolerance);

        // Every text in its area, font and colour, in drawing order.
        std::vector<ExpectedGlyph> expected;
        const auto left = juce::Justification::centredLeft;
        const auto centred = juce::Justification::centred;
        // Every title area starts 5s down and is 200s wide and 35s tall; only its left edge
        // differs.
        auto titleArea = [s](float x) { return juce::Rectangle<float>(x * s, 5.0f * s, 200.0f * s, 35.0f * s); };
        addExpectedText(expected, "STONEMARCH", title, 25.0f * s, darkGreyColour, titleArea(20.0f), left);
        addExpectedText(expected, "2", title, 25.0f * s, darkGreyFadedColour, titleArea(120.0f), left);
        addExpectedText(expected, "AUDIO", title, 25.0f * s, darkGreyColour, titleArea(570.0f), left);
        addExpectedText(expected, "VELMORA", label, 25.0f * s, darkGreyColour, titleArea(617.0f), left);
        // The version line's area starts 33s above the bottom edge.
        addExpectedText(expected, "VERSION: 2.0.1", label, 12.5f * s, darkGreyColour,
                        { 20.0f * s, H - 33.0f * s, 200.0f * s, 35.0f * s }, left);
        const float columns[] = { 25.0f, 110.0f, 195.0f, 435.0f, 520.0f, 605.0f };
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        for (int i = 0; i < 6; ++i)
        {
            const float x = columns[i] * s;
            addExpectedText(expected, t.processor.getParameterName(i), label, 15.0f * s, darkGreyColour,
                            { x, 140.0f * s, 70.0f * s, 25.0f * s }, centred);
            addExpectedText(expected, t.processor.getParameterText(i), label, 15.0f * s, darkGreyFadedColour,
                            { x, 153.0f * s, 70.0f * s, 25.0f * s }, centred);
        }
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        addExpectedText(expected, "Gain Reduction", label, 15.0f * s, darkGreyFadedColour,
                        { 315.0f * s, 166.0f * s, 70.0f * s, 25.0f * s }, centred);
        // The preset name is drawn inside the preset button's own bounds.
        addExpectedText(expected, "DEFAULT", label, 15.0f * s, darkGreyFadedColour,
                        Access::presetNameButton(e).getBounds().toFloat(), centred);

        const auto glyphs = recorder.ofKind(Kind::glyph);
        // The counts must match first, so the loop below compares glyphs pair by pair in drawing
        // order.
        ASSERT_EQ(glyphs.size(), expected.size());
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const auto& want = expected[i];
            const auto& got = glyphs[i];
            const auto what = juce::String::charToString(static_cast<juce::juce_wchar>(want.glyph)) + " (glyph "
                              + juce::String(static_cast<int>(i)) + ")";
            EXPECT_EQ(got.glyphNumber, want.glyph) << what;
            EXPECT_NEAR(got.origin.x, want.origin.x, 1.0e-3f) << what;
            EXPECT_NEAR(got.origin.y, want.origin.y, 1.0e-3f) << what;
            EXPECT_EQ(got.font.getTypefaceName(), want.typeface) << what;
            // The height is compared exactly, as it is the scaled design height.
            EXPECT_EQ(got.font.getHeight(), want.height) << what;
            EXPECT_EQ(got.colour, want.colour) << what;
        }
    }
}

// ---------------------------------------------------------------- preset menu

struct MenuEntry
{
    int id;
    juce::String text;
    bool isSubMenu;
    bool isSeparator;
    bool isHeader;
};

std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // Without a recursive search, the iterator walks only the top level, so sub-menu items are not
    // included here.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back({ item.itemID, item.text, item.subMenu != nullptr, item.isSeparator, item.isSectionHeader });
    }
    return entries;
}

TEST(EditorPresetMenu, ListsPresetFilesAndOneLevelOfSubFoldersWithContinuousIds)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    const auto user = t.userFolder;
    writePreset(user, "A.vmpreset", 0.1f);
    user.getChildFile("notes.txt").replaceWithText("not a preset");
    // Only .vmpreset names count, in any letter case (Snare.VMPRESET counts), and only one level
    // of sub-folders, so Deeper/Hidden and notes.txt are left out.
    writePreset(user, "Drums/Kick.vmpreset", 0.2f);
    writePreset(user, "Drums/Snare.VMPRESET", 0.3f);
    user.getChildFile("Drums/Deeper").createDirectory();
    writePreset(user, "Drums/Deeper/Hidden.vmpreset", 0.4f);

    e.rebuildPresetMenu();

    const auto entries = entriesOf(Access::presetMenu(e));
    auto& files = Access::presetFiles(e);
    // Three files: A, Kick and Snare.
    ASSERT_EQ(files.size(), 3);

    // Fixed part: the three items, then the user section.
    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(entries[0].text, "Copy to clipboard");
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].text, "Paste from clipboard");
    EXPECT_EQ(entries[2].id, 3);
    EXPECT_EQ(entries[2].text, "Save as...");
    EXPECT_TRUE(entries[3].isSeparator);
    EXPECT_TRUE(entries[4].isHeader);
    EXPECT_EQ(entries[4].text, "USER PRESETS:");

    // The user entries come in the folder listing's order: A, and the Drums
    // sub-menu holding Kick and Snare; the factory section follows, empty.
    ASSERT_EQ(entries.size(), 9u);
    const auto& last = entries.back();
    EXPECT_TRUE(last.isHeader);
    EXPECT_EQ(last.text, "FACTORY PRESETS:");
    EXPECT_TRUE(entries[7].isSeparator);

    // The folder listing may put Drums before or after A, so both positions are accepted.
    int drumsAt = entries[5].isSubMenu ? 5 : 6;
    int presetAAt = drumsAt == 5 ? 6 : 5;
    EXPECT_EQ(entries[presetAAt].text, "A");
    EXPECT_EQ(entries[drumsAt].text, "Drums");
    ASSERT_TRUE(entries[drumsAt].isSubMenu);

    const juce::PopupMenu* drums = nullptr;
    for (juce::PopupMenu::MenuItemIterator it(Access::presetMenu(e)); it.next();)
        if (it.getItem().subMenu != nullptr)
            drums = it.getItem().subMenu.get();
    ASSERT_NE(drums, nullptr);
    const auto drumEntries = entriesOf(*drums);
    ASSERT_EQ(drumEntries.size(), 2u) << "the deeper folder is not shown";

    // Every preset item's id is 4 plus the index of its file, with no gap.
    std::vector<MenuEntry> presetItems { entries[presetAAt] };
    // Drums' items are placed before or after A to match the menu's order, which is also the order
    // of the file list.
    presetItems.insert(drumsAt < presetAAt ? presetItems.begin() : presetItems.end(), drumEntries.begin(),
                       drumEntries.end());
    for (size_t k = 0; k < presetItems.size(); ++k)
    {
        // Ids start at 4, straight after the three fixed items.
        EXPECT_EQ(presetItems[k].id, 4 + static_cast<int>(k));
        EXPECT_EQ(files[static_cast<int>(k)].getFileNameWithoutExtension(), presetItems[k].text);
    }

    // Choosing Snare loads its file and makes it the current preset.
    int snareId = 0;
    for (const auto& item : drumEntries)
        if (item.text == "Snare")
            snareId = item.id;
    ASSERT_NE(snareId, 0);
    e.handlePresetMenuResult(snareId);
    // The current preset index is the file's position in the list, that is, the id minus 4.
    EXPECT_EQ(t.processor.currentPresetIndex, snareId - 4);
    EXPECT_EQ(t.processor.presetName, "Snare");
    // Snare was written with Mix 0.3, so loading it sets parameter 5 to that value.
    EXPECT_EQ(t.processor.getParameter(5), 0.3f);
    EXPECT_EQ(Access::presetNameButton(e).getButtonText(), "Snare");
}

// A folder given by its full path and a name read from it, joined as they are
// (getChildFile would take a name starting with '~' as a path of its own).
juce::File childOf(const juce::File& folder, const juce::String& name)
{
    // Plain string joining keeps a name such as ~.d inside the folder.
    return juce::File(folder.getFullPathName() + "/" + name);
}

// One preset item or the disabled last item of a listing cut short, as a line
// of sectionLines; checks the item's id and file on the way.
void addItemLine(const juce::PopupMenu::Item& item, const juce::File& folder, const std::string& prefix,
                 const juce::Array<juce::File>& files, int& nextId, std::vector<std::string>& lines)
{
    // The disabled overflow item has an id of its own, names no file and ends its listing.
    if (!item.isEnabled && item.text == PresetFolderMenu::moreNotShownText)
    {
        EXPECT_EQ(item.itemID, PresetFolderMenu::moreNotShownItemId) << prefix;
        lines.push_back(prefix + "+more");
        return;
    }
    EXPECT_TRUE(item.isEnabled) << prefix << item.text;
    EXPECT_EQ(item.itemID, nextId) << prefix << item.text;
    // The id minus firstPresetItemId indexes presetFiles, which ties each item to exactly one
    // file.
    EXPECT_EQ(files[item.itemID - Stonemarch2AudioProcessorEditor::firstPresetItemId],
              childOf(folder, item.text + ".vmpreset"))
        << "item " << prefix << item.text;
    ++nextId;
    lines.push_back(prefix + item.text.toStdString());
}

// What one folder's section of the preset menu shows, one line per entry in
// menu order: "Name" for a preset item, "Title/" for a sub-menu followed by
// "Title/Name" for each of its items, and "+more" (or "Title/+more") for the
// disabled item that ends a listing cut short. On the way it checks that each
// preset item has the next id, starting from nextId, and the file of its name
// in folder or in folder's sub-folder Title, and that "+more" comes last.
std::vector<std::string> sectionLines(Stonemarch2AudioProcessorEditor& e, const juce::String& header,
                                      const juce::File& folder, int& nextId)
{
    const auto& files = Access::presetFiles(e);
    std::vector<std::string> lines;
    bool inSection = false;
    bool cutShort = false;
    for (juce::PopupMenu::MenuItemIterator it(Access::presetMenu(e)); it.next();)
    {
        const auto& item = it.getItem();
        // A header or separator is a section boundary, so the walk stops at the first boundary
        // after the wanted header.
        if (item.isSectionHeader || item.isSeparator)
        {
            if (inSection)
                break;
            // Only the wanted header opens a section; a separator before it leaves inSection
            // false.
            inSection = item.isSectionHeader && item.text == header;
            continue;
        }
        if (!inSection)
            continue;

        EXPECT_FALSE(cutShort) << "an entry after the last item of a listing cut short: " << item.text;
        if (item.subMenu == nullptr)
        {
            addItemLine(item, folder, "", files, nextId, lines);
            // After "+more" nothing else may follow in the top level of this section.
            cutShort = lines.back() == "+more";
            continue;
        }

        const std::string title = item.text.toStdString() + "/";
        lines.push_back(title);
        bool subMenuCutShort = false;
        for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
        {
            EXPECT_FALSE(subMenuCutShort) << "an entry after the last item of " << title;
            // Items in a sub-menu must name files in that sub-folder.
            addItemLine(sub.getItem(), childOf(folder, item.text), title, files, nextId, lines);
            subMenuCutShort = lines.back() == title + "+more";
        }
    }
    return lines;
}

std::vector<std::string> sorted(std::vector<std::string> lines)
{
    // Folder listing order is not fixed, so the lines are compared after sorting.
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(EditorPresetMenu, NamesSubMenusByTheirWholeNamesAndContinuesIdsIntoTheFactoryFolder)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    const auto user = t.userFolder;
    const auto factory = t.factoryFolder;
    // Empty holds no presets but must still appear, as an empty sub-menu.
    user.getChildFile("Empty").createDirectory();
    user.getChildFile("Vol.2").createDirectory();
    writePreset(user, "Vol.2/Inside.vmpreset", 0.5f);
    writePreset(factory, "Vol.3/Own.vmpreset", 0.5f);
    writePreset(factory, "Vol/Listed.vmpreset", 0.6f);
    writePreset(factory, "F.vmpreset", 0.7f);

    e.rebuildPresetMenu();

    // Each sub-folder is listed from its own entry, under its whole name:
    // "Empty" as an empty sub-menu, "Vol.2" and "Vol.3" with their own presets
    // whether a "Vol" is beside them or not. Ids run on into the factory folder.
    int nextId = Stonemarch2AudioProcessorEditor::firstPresetItemId;
    // nextId runs on from the user section into the factory section, checking that ids continue
    // without a gap.
    EXPECT_EQ(sorted(sectionLines(e, "USER PRESETS:", user, nextId)),
              (std::vector<std::string> { "Empty/", "Vol.2/", "Vol.2/Inside" }));
    EXPECT_EQ(sorted(sectionLines(e, "FACTORY PRESETS:", factory, nextId)),
              (std::vector<std::string> { "F", "Vol.3/", "Vol.3/Own", "Vol/", "Vol/Listed" }));
    // Inside, Own, Listed and F: four files in one list shared by both sections.
    EXPECT_EQ(Access::presetFiles(e).size(), 4);
}

TEST(EditorPresetMenu, DismissingTheMenuChangesNothing)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    writePreset(t.userFolder, "A.vmpreset", 0.1f);
    e.rebuildPresetMenu();
    const float before = t.processor.getParameter(5);
    // 0 is the result of a dismissed menu.
    e.handlePresetMenuResult(0);
    EXPECT_EQ(t.processor.presetName, "DEFAULT");
    EXPECT_EQ(t.processor.currentPresetIndex, 0);
    EXPECT_EQ(t.processor.getParameter(5), before);
}

// ---------------------------------------------------------------- preset menu: shared user folder

// Who makes the entries of the user folder: the user whose editor lists them,
// or another user of the machine (run as "nobody"; only possible as root).
enum class Planter
{
    thisUser,
    anotherUser
};

// An editor whose user folder is open to every user (mode 1777) as the real
// one is, and whose factory folder holds F1 and Fsub/F2.
struct EditorOnSharedUserFolder
{
    EditorOnSharedUserFolder()
    {
        // Mode 01777 lets every user write in the folder, and the sticky bit stops users from
        // removing one another's entries.
        EXPECT_EQ(::chmod(user.path().c_str(), 01777), 0);
        EXPECT_EQ(stonemarchtest::FolderPlan()
                      .file("F1.vmpreset")
                      .folder("Fsub")
                      .file("Fsub/F2.vmpreset")
                      .makeIn(factory.path()),
                  0);
        // The editor is pointed at the temporary folders after construction, and
        // rebuildAndListUserSection lists from them.
        Access::userPresetFolder(*editor) = userFolder();
        Access::factoryPresetFolder(*editor) = factoryFolder();
    }

    juce::File userFolder() const { return juce::File(user.path()); }
    juce::File factoryFolder() const { return juce::File(factory.path()); }

    // Makes plan in the user folder; 0, an errno, or FolderPlan::notPossible.
    int plant(const stonemarchtest::FolderPlan& plan, Planter planter) const
    {
        return planter == Planter::thisUser ? plan.makeIn(user.path()) : plan.makeInAs(user.path(), "nobody");
    }

    // Rebuilds the menu; returns the user section's lines and checks that the
    // factory section follows it whole, its ids running on.
    std::vector<std::string> rebuildAndListUserSection()
    {
        editor->rebuildPresetMenu();
        int nextId = Stonemarch2AudioProcessorEditor::firstPresetItemId;
        auto userLines = sectionLines(*editor, "USER PRESETS:", userFolder(), nextId);
        EXPECT_EQ(sorted(sectionLines(*editor, "FACTORY PRESETS:", factoryFolder(), nextId)),
                  (std::vector<std::string> { "F1", "Fsub/", "Fsub/F2" }))
            << "the factory folder is listed whatever the user folder holds";
        // Every file in the list belongs to exactly one listed item: the ids ran from
        // firstPresetItemId to nextId without a gap.
        EXPECT_EQ(Access::presetFiles(*editor).size(), nextId - Stonemarch2AudioProcessorEditor::firstPresetItemId);
        return userLines;
    }

    // Members are destroyed in reverse order, so the editor goes first, then the processor, then
    // both folders.
    stonemarchtest::TemporaryFolder user { "menu-user" };
    stonemarchtest::TemporaryFolder factory { "menu-factory" };
    Stonemarch2AudioProcessor processor;
    std::unique_ptr<Stonemarch2AudioProcessorEditor> editor =
        std::make_unique<Stonemarch2AudioProcessorEditor>(processor);
};

std::string planterName(Planter planter)
{
    return planter == Planter::thisUser ? "ByThisUser" : "ByAnotherUser";
}

// gtest prints the parameter through this in test names and failure messages.
void PrintTo(Planter planter, std::ostream* os)
{
    *os << planterName(planter);
}

// A table's case planted in the shared user folder of an editor, by this user
// or by another. A case has a name and plan, a function that fills a
// FolderPlan. Skips the test where the planting cannot be done for reasons of
// the machine, not of the menu: no second user to be, or a temporary folder
// that user cannot reach.
template <typename Case>
class EditorWithPlantedUserFolder : public ::testing::TestWithParam<std::tuple<Case, Planter>>
{
protected:
    void SetUp() override
    {
        const Planter planter = std::get<1>(this->GetParam());
        stonemarchtest::FolderPlan plan;
        testCase().plan(plan);
        const int error = folders.plant(plan, planter);
        // notPossible comes back when there is no way to act as another user; the test is skipped
        // instead of failed.
        if (error == stonemarchtest::FolderPlan::notPossible)
            GTEST_SKIP() << "another user's entries need root";
        // EACCES here means the "nobody" user cannot reach the temporary folder, a limit of the
        // machine rather than of the menu.
        if (planter == Planter::anotherUser && error == EACCES)
            GTEST_SKIP() << "\"nobody\" cannot reach the temporary folder";
        ASSERT_EQ(error, 0) << std::strerror(error);
    }

    const Case& testCase() const { return std::get<0>(this->GetParam()); }

    EditorOnSharedUserFolder folders;
};

// Every case of a table, planted by this user and by another.
template <typename Case, size_t count>
auto plantedByEither(const Case (&cases)[count])
{
    // Every case appears twice: once planted by this user, once by another.
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(Planter::thisUser, Planter::anotherUser));
}

template <typename Case>
std::string plantedCaseName(const ::testing::TestParamInfo<std::tuple<Case, Planter>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + planterName(std::get<1>(info.param));
}

struct FolderShapeCase
{
    const char* name;
    // Fills the plan for the user folder.
    std::function<void(stonemarchtest::FolderPlan&)> plan;
    std::vector<std::string> userLines; // sorted
};

void PrintTo(const FolderShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

// "Q" with "P0" ... "P<n-1>", "Q.1" ... "Q.<n>" empty: the user section's lines.
std::vector<std::string> dotNamedFolderLines(int n)
{
    // For n = 40: Q/, its 40 presets, and 40 empty Q.i/ folders, 81 lines in all.
    std::vector<std::string> lines { "Q/" };
    for (int i = 0; i < n; ++i)
        lines.push_back("Q/P" + std::to_string(i));
    for (int i = 1; i <= n; ++i)
        lines.push_back("Q." + std::to_string(i) + "/");
    return sorted(lines);
}

constexpr int dotNamedFolderCount = 40;

const FolderShapeCase folderShapeCases[] = {
    // Each of "Q.1" ... "Q.40" used to be looked up as "Q": 41 copies of Q's 40 presets.
    { "DotNamedFoldersBesideQEachListTheirOwn",
      [](auto& plan)
      {
          // Forty presets P0 to P39 inside Q, with empty folders Q.1 to Q.40 beside it.
          plan.folder("Q").files("Q/P", dotNamedFolderCount, ".vmpreset");
          plan.foldersFromOne("Q.", dotNamedFolderCount);
      },
      dotNamedFolderLines(dotNamedFolderCount) },
    { "FolderVol2WithoutVol",
      [](auto& plan) { plan.folder("Vol.2").file("Vol.2/Inside.vmpreset"); },
      { "Vol.2/", "Vol.2/Inside" } },
    { "FolderVol2BesideVol",
      [](auto& plan) { plan.folder("Vol").file("Vol/A.vmpreset").folder("Vol.2").file("Vol.2/B.vmpreset"); },
      { "Vol.2/", "Vol.2/B", "Vol/", "Vol/A" } },
    { "FolderBesideAFileNamedAsItsStem",
      [](auto& plan) { plan.file("Kit").folder("Kit.old").file("Kit.old/K.vmpreset"); },
      { "Kit.old/", "Kit.old/K" } },
    { "FolderWhoseStemIsATilde", [](auto& plan) { plan.folder("~.d").file("~.d/T.vmpreset"); }, { "~.d/", "~.d/T" } },
    { "HiddenEntriesLeftOutAtBothLevels",
      [](auto& plan)
      {
          // Names starting with a dot are left out in the top folder and in a sub-folder alike.
          plan.file(".H.vmpreset").folder(".Secret").file(".Secret/S.vmpreset");
          plan.folder("Sub").file("Sub/.X.vmpreset").file("Sub/Y.vmpreset");
      },
      { "Sub/", "Sub/Y" } },
    // A link to a folder is a sub-folder; a socket, a FIFO, a link to a
    // device and a dangling link are no folders (a socket used to be taken
    // for one), and are listed only when named as presets.
    { "LinksAndSpecialFiles",
      [](auto& plan)
      {
          plan.folder("Real").file("Real/R.vmpreset").link("Linked", "Real");
          // Pipe.vmpreset is a FIFO named as a preset, so it is listed as Pipe. Sock, Pipe and
          // Null are not listed at all.
          plan.socket("Sock").fifo("Pipe").fifo("Pipe.vmpreset").link("Null", "/dev/null");
          plan.link("Gone", "/nonexistent-sm2-target");
      },
      { "Linked/", "Linked/R", "Pipe", "Real/", "Real/R" } },
};

class EditorPresetMenuFolderShapes : public EditorWithPlantedUserFolder<FolderShapeCase>
{
};

TEST_P(EditorPresetMenuFolderShapes, ListEachEntryOnceAsWhatItIs)
{
    EXPECT_EQ(sorted(folders.rebuildAndListUserSection()), testCase().userLines);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EditorPresetMenuFolderShapes, plantedByEither(folderShapeCases),
                         plantedCaseName<FolderShapeCase>);

// What a user section's lines add up to.
struct SectionCounts
{
    int presetItems = 0; // sub-menus' included
    int subMenus = 0;
    bool endsWithMore = false;
    int subMenusEndingWithMore = 0;

    bool operator==(const SectionCounts& o) const
    {
        return presetItems == o.presetItems && subMenus == o.subMenus && endsWithMore == o.endsWithMore
               && subMenusEndingWithMore == o.subMenusEndingWithMore;
    }
};

void PrintTo(const SectionCounts& c, std::ostream* os)
{
    *os << "{ presetItems " << c.presetItems << ", subMenus " << c.subMenus << ", endsWithMore " << c.endsWithMore
        << ", subMenusEndingWithMore " << c.subMenusEndingWithMore << " }";
}

SectionCounts countsOf(const std::vector<std::string>& lines)
{
    SectionCounts counts;
    for (const auto& line : lines)
    {
        // Classified by the first '/': "+more" alone, "Title/" as a sub-menu, "Title/+more" as a
        // sub-menu's overflow, and anything else, sub-menu items included, as a preset item.
        const auto slash = line.find('/');
        if (line == "+more")
            counts.endsWithMore = true;
        else if (slash == line.size() - 1)
            ++counts.subMenus;
        else if (slash != std::string::npos && line.compare(slash + 1, std::string::npos, "+more") == 0)
            ++counts.subMenusEndingWithMore;
        else
            ++counts.presetItems;
    }
    return counts;
}

constexpr int perFolder = PresetFolderMenu::entriesPerFolder;
constexpr int perListing = PresetFolderMenu::entriesPerListing;

// Five sub-folders full to the bound: three are read whole (with their
// entries in the top folder, 3 * (perFolder + 1) entries), the fourth until
// the listing's bound, and the fifth not at all. Of the entries read, four
// are folders.
static_assert(3 * (perFolder + 1) < perListing && perListing < 4 * (perFolder + 1));

struct BoundCase
{
    const char* name;
    std::function<void(stonemarchtest::FolderPlan&)> plan;
    SectionCounts expected;
};

const BoundCase boundCases[] = {
    { "AFolderOfExactlyTheBound",
      [](auto& plan) { plan.files("P", perFolder, ".vmpreset"); },
      { perFolder, 0, false, 0 } },
    { "AFolderOverTheBound",
      [](auto& plan) { plan.files("P", perFolder + 3, ".vmpreset"); },
      { perFolder, 0, true, 0 } },
    { "ASubFolderOverTheBound",
      [](auto& plan) { plan.folder("S").files("S/P", perFolder + 3, ".vmpreset"); },
      { perFolder, 1, false, 1 } },
    { "HiddenFilesCountTowardsTheBound", [](auto& plan) { plan.files(".h", perFolder + 1, ""); }, { 0, 0, true, 0 } },
    { "SubFoldersOverTheListingBound",
      [](auto& plan)
      {
          // Five sub-folders, each holding perFolder presets.
          for (const std::string folder : { "S1", "S2", "S3", "S4", "S5" })
              plan.folder(folder).files(folder + "/P", perFolder, ".vmpreset");
      },
      { perListing - 4, 4, true, 1 } },
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPresetMenuBounds : public EditorWithPlantedUserFolder<BoundCase>
{
};

TEST_P(EditorPresetMenuBounds, ShowWhatTheBoundAllowsThenADisabledItemAndStillTheFactoryFolder)
{
    EXPECT_EQ(countsOf(folders.rebuildAndListUserSection()), testCase().expected);
}

INSTANTIATE_TEST_SUITE_P(Bounds, EditorPresetMenuBounds, plantedByEither(boundCases), plantedCaseName<BoundCase>);

// ---------------------------------------------------------------- previous / next

struct NavigationCase
{
    const char* name;
    int presetCount;
    int startIndex;
    bool next;
    int expectedIndex;
    bool loads; // false: the load fails with "Error Loading Preset"
};

class EditorPresetNavigation : public ::testing::TestWithParam<NavigationCase>
{
};

TEST_P(EditorPresetNavigation, StepsThroughTheListWrappingAtBothEnds)
{
    const auto& c = GetParam();
    EditorUnderTest t;
    auto& e = *t.editor;
    for (int k = 0; k < c.presetCount; ++k)
        writePreset(t.userFolder, "P" + juce::String(k) + ".vmpreset", 0.1f * static_cast<float>(k + 1));
    t.processor.currentPresetIndex = c.startIndex;

    // A click rebuilds the menu, so the files written above are listed without calling
    // rebuildPresetMenu.
    Access::click(e, c.next ? Access::nextPresetButton(e) : Access::previousPresetButton(e));

    EXPECT_EQ(t.processor.currentPresetIndex, c.expectedIndex);
    auto& files = Access::presetFiles(e);
    ASSERT_EQ(files.size(), c.presetCount) << "the menu is rebuilt on every click";
    // When the load fails, the name shown is "Error Loading Preset".
    const juce::String expectedName =
        c.loads ? files[c.expectedIndex].getFileNameWithoutExtension() : juce::String("Error Loading Preset");
    EXPECT_EQ(t.processor.presetName, expectedName);
    EXPECT_EQ(Access::presetNameButton(e).getButtonText(), expectedName);
}

// Starting at 7 with three files, next wraps to 0, while previous steps to 6, which names no file,
// so the load fails. With no files, next stays at 0 and previous gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, EditorPresetNavigation,
                         ::testing::Values(NavigationCase { "NextFromStartLoadsSecond", 3, 0, true, 1, true },
                                           NavigationCase { "PreviousFromStartWrapsToLast", 3, 0, false, 2, true },
                                           NavigationCase { "NextFromLastWrapsToFirst", 3, 2, true, 0, true },
                                           NavigationCase { "PreviousStepsDown", 3, 2, false, 1, true },
                                           NavigationCase { "NextPastShrunkListWrapsToFirst", 3, 7, true, 0, true },
                                           NavigationCase { "PreviousPastShrunkListStepsDownAndFails", 3, 7, false, 6,
                                                            false },
                                           NavigationCase { "NextWithoutPresetsFails", 0, 0, true, 0, false },
                                           NavigationCase { "PreviousWithoutPresetsFails", 0, 0, false, -1, false }),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO or a link to a device among the preset files: the arrows reach it,
// it loads as an error at once, and the next preset loads again.
TEST(EditorPresetNavigationSpecialFiles, AFifoOrADeviceLoadsAsAnErrorWithoutBlocking)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    const auto user = t.userFolder;
    writePreset(user, "Good.vmpreset", 0.3f);
    const auto fifo = user.getChildFile("Fifo.vmpreset");
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(makeSymbolicLink(user.getChildFile("Zero.vmpreset"), "/dev/zero"));

    // Twice round the list, whatever order the folder lists it in.
    for (int step = 0; step < 6; ++step)
    {
        // Made anew for each step, so a load that waits on the FIFO can be released; stop() must
        // then report 0.
        FifoReleaser releaser(fifo);
        Access::click(e, Access::nextPresetButton(e));

        const auto& files = Access::presetFiles(e);
        ASSERT_EQ(files.size(), 3);
        // The index into the rebuilt list, whose order follows the folder listing.
        const auto current = files[t.processor.currentPresetIndex];
        const juce::String expected =
            current.getFileName() == "Good.vmpreset" ? juce::String("Good") : juce::String("Error Loading Preset");
        EXPECT_EQ(t.processor.presetName, expected) << current.getFileName();
        EXPECT_EQ(Access::presetNameButton(e).getButtonText(), expected);
        EXPECT_EQ(releaser.stop(), 0) << current.getFileName() << ": the load waited for a writer";
    }
}

// ---------------------------------------------------------------- clipboard

TEST(EditorClipboard, CopyThenPasteKeepsValuesAndNameAndUpdatesTheHostTwice)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    t.processor.setParameter(0, 0.61f);
    t.processor.setParameter(4, 0.123f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    t.processor.presetName = "Kept";
    std::vector<float> before;
    for (int i = 0; i < 6; ++i)
        before.push_back(t.processor.getParameter(i));

    HostRecorder host;
    t.processor.addListener(&host);
    e.handlePresetMenuResult(Stonemarch2AudioProcessorEditor::copyToClipboardItemId);
    // The copy is the preset as text starting with the preset file's root tag, also placed on the
    // system clipboard.
    EXPECT_TRUE(Access::clipboardText(e).startsWith("<SM2PresetFile"));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), Access::clipboardText(e));
    // Copying sends no display update to the host.
    EXPECT_EQ(host.displayUpdates, 0);

    // Changed after copying, so finding "Kept" afterwards can only come from the paste.
    t.processor.presetName = "Changed";
    e.handlePresetMenuResult(Stonemarch2AudioProcessorEditor::pasteFromClipboardItemId);
    t.processor.removeListener(&host);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.processor.getParameter(i), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(t.processor.presetName, "Kept");
    EXPECT_EQ(Access::presetNameButton(e).getButtonText(), "Kept");
    // Copying sent none, so the paste alone sends two display updates.
    EXPECT_EQ(host.displayUpdates, 2);
    // A paste leaves currentPresetIndex where it was.
    EXPECT_EQ(t.processor.currentPresetIndex, 0);
}

TEST(EditorClipboard, PastingTextThatIsNoPresetChangesNothingButStillUpdatesTheHost)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    juce::SystemClipboard::copyTextToClipboard("just some words");
    HostRecorder host;
    t.processor.addListener(&host);
    e.handlePresetMenuResult(Stonemarch2AudioProcessorEditor::pasteFromClipboardItemId);
    t.processor.removeListener(&host);
    EXPECT_EQ(t.processor.presetName, "DEFAULT");
    // Even a paste of text that is no preset sends one display update.
    EXPECT_EQ(host.displayUpdates, 1);
    // The editor still keeps the clipboard text it read.
    EXPECT_EQ(Access::clipboardText(e), "just some words");
}

// ---------------------------------------------------------------- save as

struct SaveCase
{
    const char* name;
    juce::String typed;      // file name typed into the dialog
    juce::String presetName; // name the preset gets
    juce::String fileName;   // file written
};

class EditorSaveAs : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(EditorSaveAs, NamesAndWritesThePresetAndListsIt)
{
    const auto& c = GetParam();
    EditorUnderTest t;
    auto& e = *t.editor;
    HostRecorder host;
    t.processor.addListener(&host);

    // Calls the step that follows the dialog directly, with the chosen file.
    e.saveChosenPresetFile(t.userFolder.getChildFile(c.typed));
    t.processor.removeListener(&host);

    EXPECT_EQ(t.processor.presetName, c.presetName);
    EXPECT_EQ(Access::presetNameButton(e).getButtonText(), c.presetName);
    const auto written = t.userFolder.getChildFile(c.fileName);
    EXPECT_TRUE(written.existsAsFile()) << written.getFullPathName();
    // Exactly one file exists, so nothing else was written beside it.
    EXPECT_EQ(t.userFolder.getNumberOfChildFiles(juce::File::findFiles), 1);
    ASSERT_EQ(Access::presetFiles(e).size(), 1) << "the menu is rebuilt after a save";
    EXPECT_EQ(Access::presetFiles(e)[0], written);
    EXPECT_EQ(host.displayUpdates, 1);
    // The new file is the only one in the list, so it becomes index 0.
    EXPECT_EQ(t.processor.currentPresetIndex, 0);
}

// Names of 31, 32 and 40 characters. 31 stays whole; 32 or more is cut to 30.
const juce::String name31 = juce::String::repeatedString("a", 31);
const juce::String name32 = juce::String::repeatedString("b", 32);
const juce::String name40 = juce::String::repeatedString("c", 40);
// Each character here takes two bytes in UTF-8, so 31 of them are 62 bytes and still stay whole,
// because the limit counts code points.
const juce::String umlauts31 = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa4"), 31);
const juce::String umlauts32 = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xb6"), 32);

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSaveAs,
    ::testing::Values(SaveCase { "ShortName", "Lead.vmpreset", "Lead", "Lead.vmpreset" },
                      SaveCase { "OtherExtensionIsReplaced", "Lead.txt", "Lead", "Lead.vmpreset" },
                      SaveCase { "NoExtension", "Pad", "Pad", "Pad.vmpreset" },
                      SaveCase { "ThirtyOneCharactersStayWhole", name31 + ".vmpreset", name31, name31 + ".vmpreset" },
                      SaveCase { "ThirtyTwoCharactersAreCutToThirty", name32 + ".vmpreset", name32.substring(0, 30),
                                 name32.substring(0, 30) + ".vmpreset" },
                      SaveCase { "FortyCharactersAreCutToThirty", name40, name40.substring(0, 30),
                                 name40.substring(0, 30) + ".vmpreset" },
                      SaveCase { "CodePointsCountNotBytes", umlauts31 + ".vmpreset", umlauts31,
                                 umlauts31 + ".vmpreset" },
                      SaveCase { "LongUnicodeNameIsCutByCodePoints", umlauts32 + ".vmpreset",
                                 umlauts32.substring(0, 30), umlauts32.substring(0, 30) + ".vmpreset" }),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails or is refused: the preset keeps the name it had, on the
// button and in the processor, every file in the folder keeps its bytes, the
// menu is not rebuilt, and an alert in the editor's look-and-feel says that
// the preset was not saved, without blocking.
struct FailedSaveCase
{
    const char* name;
    // Prepares the user folder and returns the file the dialog hands back.
    std::function<juce::File(const juce::File& userFolder)> prepare;
    bool limitFileSize;        // a file-size limit of 0 bytes during the save
    bool dependsOnPermissions; // root writes into a read-only folder all the same
};

void PrintTo(const FailedSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorSaveAsFailure : public ::testing::TestWithParam<FailedSaveCase>
{
};

// Returns the first modal AlertWindow, or nullptr when none is open.
juce::AlertWindow* openAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
            return alert;
    return nullptr;
}

TEST_P(EditorSaveAsFailure, KeepsThePreviousNameAndSaysThePresetWasNotSaved)
{
    const auto& c = GetParam();
    EditorUnderTest t;
    auto& e = *t.editor;
    writePreset(t.userFolder, "Old.vmpreset", 0.1f);
    e.rebuildPresetMenu();
    // Loads Old first, so there is a name to keep.
    e.handlePresetMenuResult(Stonemarch2AudioProcessorEditor::firstPresetItemId);
    ASSERT_EQ(t.processor.presetName, "Old");
    ASSERT_EQ(Access::presetFiles(e).size(), 1);

    const juce::File chosen = c.prepare(t.userFolder);
    // Skipped when this user can write into the locked folder anyway, as root can.
    if (c.dependsOnPermissions && ::access(chosen.getParentDirectory().getFullPathName().toRawUTF8(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into a read-only folder";

    std::map<juce::String, juce::String> contentBefore;
    // Snapshot of every file's content before the save, compared afterwards.
    for (const auto& f : t.userFolder.findChildFiles(juce::File::findFiles, true, "*"))
        contentBefore[f.getFullPathName()] = f.loadFileAsString();

    HostRecorder host;
    t.processor.addListener(&host);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored during the save, so a write beyond a 0-byte limit fails with an error
    // instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.limitFileSize)
    {
        rlimit limited = old;
        limited.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }

    e.saveChosenPresetFile(chosen);

    // Limit and handler are restored right after the save, before any check can leave the test
    // early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    t.processor.removeListener(&host);

    EXPECT_EQ(t.processor.presetName, "Old");
    EXPECT_EQ(Access::presetNameButton(e).getButtonText(), "Old");
    EXPECT_EQ(Access::presetFiles(e).size(), 1);
    // A refused save sends nothing to the host.
    EXPECT_EQ(host.displayUpdates, 0);
    std::map<juce::String, juce::String> contentAfter;
    for (const auto& f : t.userFolder.findChildFiles(juce::File::findFiles, true, "*"))
        contentAfter[f.getFullPathName()] = f.loadFileAsString();
    EXPECT_EQ(contentAfter, contentBefore);

    auto* alert = openAlert();
    ASSERT_NE(alert, nullptr) << "the user is told";
    EXPECT_EQ(alert->getName(), "Preset not saved");
    // The alert uses the editor's look-and-feel, not the desktop default.
    EXPECT_EQ(&alert->getLookAndFeel(), &e.getLookAndFeel());
    EXPECT_TRUE(alert->isVisible());
    // exitModalState plays the part of its button; the alert must then be gone after the message
    // loop runs.
    alert->exitModalState(0);
    EXPECT_TRUE(runMessageLoopUntil([] { return openAlert() == nullptr; }))
        << "the alert goes when its button is clicked";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSaveAsFailure,
    ::testing::Values(FailedSaveCase { "FolderIsARegularFile",
                                       [](const juce::File& user)
                                       {
                                           // Blocker.vmpreset is a file, so no path under it can
                                           // be written.
                                           writePreset(user, "Blocker.vmpreset", 0.1f);
                                           return user.getChildFile("Blocker.vmpreset/New.vmpreset");
                                       },
                                       false, false },
                      FailedSaveCase { "MissingFolder",
                                       [](const juce::File& user) { return user.getChildFile("gone/New.vmpreset"); },
                                       false, false },
                      FailedSaveCase { "ReadOnlyFolder",
                                       [](const juce::File& user)
                                       {
                                           const auto locked = user.getChildFile("Locked");
                                           locked.createDirectory();
                                           // The folder is made read-only before the save, so
                                           // writing into it fails for any user without write
                                           // access.
                                           locked.setReadOnly(true);
                                           return locked.getChildFile("New.vmpreset");
                                       },
                                       false, true },
                      FailedSaveCase { "FileSizeLimit",
                                       [](const juce::File& user) { return user.getChildFile("New.vmpreset"); }, true,
                                       false },
                      // The dialog warned only about the 32-character name typed.
                      FailedSaveCase { "CutNameOfAnExistingPreset",
                                       [](const juce::File& user)
                                       {
                                           // The typed 32-character name cuts to the name of this
                                           // existing file, which must keep its bytes.
                                           writePreset(user, name32.substring(0, 30) + ".vmpreset", 0.9f);
                                           return user.getChildFile(name32 + ".vmpreset");
                                       },
                                       false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- lifetimes

TEST(EditorLifetime, EachEditorInstallsItsOwnLookAndFeelAndReleasesItWhenItCloses)
{
    auto& desktop = juce::Desktop::getInstance();
    Stonemarch2AudioProcessor processor;

    auto first = std::make_unique<Stonemarch2AudioProcessorEditor>(processor);
    // Weak references turn null when the look-and-feel is deleted, which shows its release.
    juce::WeakReference<juce::LookAndFeel> firstLook = &desktop.getDefaultLookAndFeel();
    EXPECT_NE(dynamic_cast<CustomLookAndFeel*>(firstLook.get()), nullptr);

    auto second = std::make_unique<Stonemarch2AudioProcessorEditor>(processor);
    juce::WeakReference<juce::LookAndFeel> secondLook = &desktop.getDefaultLookAndFeel();
    // The second editor installs a look-and-feel of its own instead of sharing the first one's.
    EXPECT_NE(secondLook.get(), firstLook.get());
    EXPECT_NE(dynamic_cast<CustomLookAndFeel*>(secondLook.get()), nullptr);

    // Closing the newer editor hands the default back to the open one's.
    second.reset();
    EXPECT_EQ(secondLook.get(), nullptr) << "released with its editor";
    EXPECT_EQ(&desktop.getDefaultLookAndFeel(), firstLook.get());

    first.reset();
    EXPECT_EQ(firstLook.get(), nullptr);
    // With no editor open, the default look-and-feel is no longer a CustomLookAndFeel.
    EXPECT_EQ(dynamic_cast<CustomLookAndFeel*>(&desktop.getDefaultLookAndFeel()), nullptr);

    // Opening and closing again and again leaves none behind.
    std::vector<juce::WeakReference<juce::LookAndFeel>> looks;
    for (int i = 0; i < 5; ++i)
    {
        // Each editor is destroyed at the end of its loop pass.
        Stonemarch2AudioProcessorEditor editor(processor);
        looks.emplace_back(&desktop.getDefaultLookAndFeel());
    }
    for (auto& look : looks)
        EXPECT_EQ(look.get(), nullptr);
}

TEST(EditorLifetime, TheAboutAreaOpensASplashOverTheEditorThatGoesWithTheEditor)
{
    juce::Component host;
    host.setBounds(0, 0, 900, 400);
    EditorUnderTest t;
    auto& e = *t.editor;
    host.addAndMakeVisible(e);
    e.setTopLeftPosition(20, 30);

    Access::click(e, Access::aboutButton(e));

    juce::Component::SafePointer<vmAboutSplash> splash;
    for (int i = 0; i < e.getNumChildComponents(); ++i)
        if (auto* s = dynamic_cast<vmAboutSplash*>(e.getChildComponent(i)))
            splash = s;
    ASSERT_NE(splash.getComponent(), nullptr);
    // The splash is the last child, so it is drawn in front of every other control.
    EXPECT_EQ(e.getIndexOfChildComponent(splash), e.getNumChildComponents() - 1) << "in front of all others";
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->getBounds(), e.getBoundsInParent());
    EXPECT_TRUE(splash->isTimerRunning());

    // The SafePointer turns null when the splash is deleted, here together with the editor.
    t.editor.reset();
    EXPECT_EQ(splash.getComponent(), nullptr);
}

TEST(EditorLifetime, AnotherClickOnTheAboutAreaReplacesTheOpenSplash)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    Access::click(e, Access::aboutButton(e));
    juce::Component::SafePointer<vmAboutSplash> first(Access::aboutSplash(e));
    ASSERT_NE(first.getComponent(), nullptr);

    // The splash covers the button, but the keyboard can still click it.
    Access::click(e, Access::aboutButton(e));
    juce::Component::SafePointer<vmAboutSplash> second(Access::aboutSplash(e));
    EXPECT_EQ(first.getComponent(), nullptr);
    ASSERT_NE(second.getComponent(), nullptr);
    // After two clicks exactly one splash remains among the editor's children.
    int splashes = 0;
    for (auto* child : e.getChildren())
        splashes += dynamic_cast<vmAboutSplash*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(splashes, 1);

    t.editor.reset();
    EXPECT_EQ(second.getComponent(), nullptr) << "no splash outlives the editor";
}

TEST(EditorLifetime, ASplashClosedByItsOwnClickIsNotDeletedAgain)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    Access::click(e, Access::aboutButton(e));
    juce::Component::SafePointer<vmAboutSplash> splash(
        dynamic_cast<vmAboutSplash*>(e.getChildComponent(e.getNumChildComponents() - 1)));
    ASSERT_NE(splash.getComponent(), nullptr);
    const juce::Point<float> at { 10.0f, 10.0f };
    // A click on the splash deletes it, which the null SafePointer shows.
    splash->mouseDown(mouseEventAt(*splash, at, at, 1));
    EXPECT_EQ(splash.getComponent(), nullptr);
    // Resetting the editor afterwards must not delete the splash a second time.
    t.editor.reset();
}

TEST(EditorLifetime, ClosingTheEditorWhileItsPresetMenuIsOpenIsSafe)
{
    EditorUnderTest t;
    auto* e = t.editor.get();
    writePreset(t.userFolder, "A.vmpreset", 0.1f);
    const float mixBefore = t.processor.getParameter(5);

    // The host closes the window while the menu's modal loop runs.
    bool closed = false;
    // Posted before the click, so it runs inside the menu's modal loop that the click enters.
    juce::MessageManager::callAsync(
        [&]
        {
            t.editor.reset();
            closed = true;
            // Dismissing the menus ends that modal loop, so the click returns.
            juce::PopupMenu::dismissAllActiveMenus();
        });
    Access::click(*e, Access::presetNameButton(*e));

    // The posted call ran, so the editor really was closed while the menu was open.
    EXPECT_TRUE(closed);
    EXPECT_EQ(t.processor.presetName, "DEFAULT");
    EXPECT_EQ(t.processor.getParameter(5), mixBefore);
}

juce::FileBrowserComponent* findFileBrowser(juce::Component& c)
{
    // A depth-first search for the save dialog's file browser.
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(&c))
        return browser;
    for (auto* child : c.getChildren())
        if (auto* browser = findFileBrowser(*child))
            return browser;
    return nullptr;
}

TEST(EditorLifetime, ClosingTheEditorWhileItsSaveDialogIsOpenSavesNothing)
{
    EditorUnderTest t;
    auto* e = t.editor.get();

    // The host closes the window while the dialog is open; then the user
    // types a name and confirms.
    bool confirmed = false;
    // Posted first, so it runs while the save dialog's modal loop is running.
    juce::MessageManager::callAsync(
        [&]
        {
            t.editor.reset();
            auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent(0);
            ASSERT_NE(dialog, nullptr);
            auto* browser = findFileBrowser(*dialog);
            ASSERT_NE(browser, nullptr);
            browser->setFileName("Late");
            confirmed = true;
            // Result 1 confirms the dialog with the name Late, after the editor is already gone.
            dialog->exitModalState(1);
        });
    e->handlePresetMenuResult(Stonemarch2AudioProcessorEditor::saveAsItemId);

    EXPECT_TRUE(confirmed);
    EXPECT_EQ(t.processor.presetName, "DEFAULT");
    // No file or folder appears in the user folder, and the preset name stays DEFAULT.
    EXPECT_EQ(t.userFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}
