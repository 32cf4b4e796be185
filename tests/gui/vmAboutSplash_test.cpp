/*
 * Tests for vmAboutSplash: its state after construction, how its timer advances the animation
 * phase, how a press deletes it, and what its paint method draws at several widths. The
 * AboutSplash fixture installs a CustomLookAndFeel as the desktop default for each test.
 * paintSplash runs paint through a RecordingGraphicsContext and returns the recorded draw
 * operations in order. Free helpers filter those operations by kind and by colour or font height,
 * and the assertions check the results against sizes that scale with the width.
 */
#include "CustomLookAndFeel.h"
#include "GuiTestEnvironment.h"
#include "LookResources.h"
#include "RecordingGraphicsContext.h"
#include "vmAboutSplash.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Kind = RecordingGraphicsContext::Operation::Kind;
using Operation = RecordingGraphicsContext::Operation;

// Fixture shared by every splash test; the parameterised suites derive from it so they get the
// same look-and-feel setup.
class AboutSplash : public ::testing::Test
{
protected:
    // Installed before each test body so that a splash built in the test finds this look-and-feel
    // as the default.
    void SetUp() override { juce::Desktop::getInstance().setDefaultLookAndFeel(&lookAndFeel); }
    // Cleared before the lookAndFeel member is destroyed, so the desktop is not left pointing at a
    // dead object.
    void TearDown() override { juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr); }

    // Pumps the message loop for the given time so that pending timer callbacks, such as the
    // splash's 30 ms tick, get the chance to run.
    static void runMessageLoop(int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    // Simulates a left-button press at position, in target's coordinates, without going through a
    // window peer or hit testing.
    static void press(juce::Component& target, juce::Point<float> position)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event(source, position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                     now, position, now, 1, false);
        // mouseDown is called directly, so if the target deletes itself here, the caller's
        // reference dangles afterwards; the tests use a SafePointer to observe this.
        target.mouseDown(event);
    }

    // Sizes the splash, paints it once into a recording context sized to the whole splash, and
    // returns the operations in drawing order; later checks such as "panel first" and "top band
    // before bottom band" depend on that order.
    static std::vector<Operation> paintSplash(vmAboutSplash& splash, int w, int h)
    {
        splash.setSize(w, h);
        RecordingGraphicsContext context;
        context.clipBounds = { 0, 0, w, h };
        juce::Graphics g(context);
        splash.paint(g);
        return context.operations;
    }

    CustomLookAndFeel lookAndFeel;
};

// Counts the sub-paths in a path; each animated line is expected to contribute three (a segment
// plus two end dots).
int countSubPaths(const juce::Path& p)
{
    int n = 0;
    juce::Path::Iterator it(p);

    // The comparison yields a bool, which adds 1 for each startNewSubPath element and 0 for any
    // other element.
    while (it.next())
        n += it.elementType == juce::Path::Iterator::startNewSubPath;

    return n;
}

// Selects the glyphs drawn at exactly this font height; callers compute the height in the same way
// the expected scale is computed (25 × s, 16 × s).
std::vector<Operation> glyphsOfHeight(const std::vector<Operation>& ops, float height)
{
    std::vector<Operation> result;

    for (auto& op : ops)
        if (op.kind == Kind::glyph && op.font.getHeight() == height)
            result.push_back(op);

    return result;
}

// Selects the filled paths whose colour matches the ARGB value exactly, alpha included.
std::vector<Operation> pathsOfColour(const std::vector<Operation>& ops, juce::uint32 argb)
{
    std::vector<Operation> result;

    for (auto& op : ops)
        if (op.kind == Kind::path && op.colour.getARGB() == argb)
            result.push_back(op);

    return result;
}

// Collects only the rectangles of rectangle operations in the given colour, in the order they were
// drawn.
std::vector<juce::Rectangle<float>> rectanglesOfColour(const std::vector<Operation>& ops, juce::uint32 argb)
{
    std::vector<juce::Rectangle<float>> result;

    for (auto& op : ops)
        if (op.kind == Kind::rectangle && op.colour.getARGB() == argb)
            result.push_back(op.rectangle);

    return result;
}

// The colours the painting checks look for, compared as exact ARGB words.
constexpr juce::uint32 panelColour = 0xEBDEDEE1u; // (222, 222, 225, 235)
constexpr juce::uint32 linesColour = 0x647F939Cu; // (127, 147, 156, 100)
constexpr juce::uint32 bandColour = 0x19FFFFFFu;  // (255, 255, 255, 25)

//==============================================================================
TEST_F(AboutSplash, StartsAnimatingAt30MsWithBothTypefacesAndNoBounds)
{
    vmAboutSplash splash;
    // A fresh splash has phase 0, a running 30 ms timer and both typefaces loaded, yet it has no
    // size, is hidden and has no parent until an owner adds it.
    EXPECT_EQ(splash.phase, 0.0f);
    EXPECT_TRUE(splash.isTimerRunning());
    EXPECT_EQ(splash.getTimerInterval(), 30);
    EXPECT_EQ(splash.titleTypeface->getName(), juce::String("DINCond-Black"));
    EXPECT_EQ(splash.labelTypeface->getName(), juce::String("DINCond-Medium"));
    EXPECT_TRUE(splash.getBounds().isEmpty());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.getParentComponent(), nullptr);
}

TEST(AboutSplashCredits, NameThePluginVersion)
{
    EXPECT_TRUE(
        juce::String(vmAboutSplash::creditsText).startsWith("STONEMARCH 2 - dynamics compressor, version 2.0.1\n"));
}

TEST_F(AboutSplash, EachTickAdvancesThePhaseBy003)
{
    vmAboutSplash splash;
    // Built by the same repeated float addition as each tick, so the exact equality below can hold
    // after rounding; ASSERT stops at the first tick that drifts.
    float expected = 0.0f;

    for (int i = 0; i < 100; ++i)
    {
        splash.timerCallback();
        expected += 0.03f;
        ASSERT_EQ(splash.phase, expected) << "tick " << i;
    }
}

TEST_F(AboutSplash, ItsTimerDrivesTheAnimation)
{
    vmAboutSplash splash;
    // Passes only if the real timer fires through the message loop and raises the phase above zero
    // within the wait.
    EXPECT_TRUE(runMessageLoopUntil([&splash] { return splash.phase > 0.0f; }));
}

//==============================================================================
// A press anywhere closes it, and the component beneath keeps what it had.
class PressAnywhere : public AboutSplash, public ::testing::WithParamInterface<juce::Point<int>>
{
};

TEST_P(PressAnywhere, DeletesTheSplashAndLeavesTheEditorAsItWas)
{
    juce::Component editor;
    editor.setSize(700, 220);
    editor.setVisible(true);
    juce::TextButton underneath("under");
    editor.addAndMakeVisible(underneath);
    underneath.setBounds(550, 0, 150, 45);

    // A SafePointer clears itself when the splash is deleted, so the test can see the
    // self-deletion without touching freed memory.
    juce::Component::SafePointer<vmAboutSplash> splash(new vmAboutSplash());
    editor.addAndMakeVisible(splash.getComponent());
    splash->setBounds(editor.getLocalBounds());

    // The splash is what the user's press lands on, over every other child.
    ASSERT_EQ(editor.getComponentAt(GetParam()), splash.getComponent());

    // After this call the splash must not be dereferenced except through the SafePointer.
    press(*splash, GetParam().toFloat());

    EXPECT_EQ(splash.getComponent(), nullptr);
    EXPECT_EQ(editor.getNumChildComponents(), 1);
    EXPECT_EQ(editor.getChildComponent(0), &underneath);
    // The button covers (550..700, 0..45), so the press at (600, 20) must now reach it; every
    // other point lands on the bare editor.
    EXPECT_EQ(editor.getComponentAt(GetParam()),
              editor.getLocalBounds().contains(GetParam()) && underneath.getBounds().contains(GetParam())
                  ? static_cast<juce::Component*>(&underneath)
                  : static_cast<juce::Component*>(&editor));

    // No tick arrives for the deleted splash.
    runMessageLoop(100);
}

// Each point covers a different region of the 700 × 220 splash; the name generator turns each
// point into a test name such as X350Y110.
INSTANTIATE_TEST_SUITE_P(Places, PressAnywhere,
                         ::testing::Values(juce::Point<int>(350, 110), // credits
                                           juce::Point<int>(10, 20),   // top band
                                           juce::Point<int>(600, 20),  // title word over a button
                                           juce::Point<int>(350, 215), // bottom band
                                           juce::Point<int>(0, 0)),
                         [](const ::testing::TestParamInfo<juce::Point<int>>& info)
                         { return "X" + numberName(info.param.x) + "Y" + numberName(info.param.y); });

TEST_F(AboutSplash, AnOwnerCanDeleteAnOpenSplashThroughASafePointer)
{
    auto editor = std::make_unique<juce::Component>();
    juce::Component::SafePointer<vmAboutSplash> splash(new vmAboutSplash());
    editor->addAndMakeVisible(splash.getComponent());

    // Deleting a child JUCE component removes it from its parent, which leaves the editor with no
    // children and the pointer cleared.
    delete splash.getComponent();
    EXPECT_EQ(splash.getComponent(), nullptr);
    EXPECT_EQ(editor->getNumChildComponents(), 0);
    // The editor is destroyed and the loop is run afterwards to show that no timer tick arrives
    // for the deleted splash.
    editor.reset();
    runMessageLoop(100);
}

//==============================================================================
struct SizeCase
{
    const char* name;
    // Splash size; the scale s is w / 700, so 700 is the design width.
    int w, h;
    // Expected number of animated lines: one for each x = 5, 15, 25, … below w, so width 6 gets
    // one line and width 5 gets none.
    int lines;
    juce::Rectangle<float> topBand, bottomBand;
    // Expected x of the first glyph of each title word: 20s, then steps of 100s, 450s and 47s, for
    // example 20, 120, 570 and 617 at s = 1.
    float titleLefts[4];
    // Limits for the origin x of each credits glyph: 30s to w − 30s, for example 15 to 335 at
    // width 350.
    float creditsLeft, creditsRight;
};

class Painting : public AboutSplash, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(Painting, ScalesEverythingWithTheWidth)
{
    const auto& c = GetParam();
    vmAboutSplash splash;
    const auto ops = paintSplash(splash, c.w, c.h);
    // For the Half350 case s = 0.5, so the top band is (0, 2.5, 350, 20) and the bottom band
    // starts at 2.5 + (110 − 17.5) = 95.
    const float s = (float)c.w / 700.0f;
    EXPECT_EQ(splash.uiScale, s);

    // The panel first, over the whole splash.
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front().kind, Kind::rectangle);
    EXPECT_EQ(ops.front().colour.getARGB(), panelColour);
    EXPECT_EQ(ops.front().rectangle, juce::Rectangle<float>(0.0f, 0.0f, (float)c.w, (float)c.h));

    // One path of lines: a segment and two end dots per line.
    const auto lines = pathsOfColour(ops, linesColour);

    if (c.lines == 0)
    {
        EXPECT_TRUE(lines.empty());
    }
    else
    {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(countSubPaths(lines[0].path), c.lines * 3);
        // The first line is at x = 5 and its end dots have radius 1, so the path bounds start at
        // 4; the right edge is the last line's x plus 1.
        EXPECT_NEAR(lines[0].rectangle.getX(), 4.0f, 1.0e-4f);
        EXPECT_NEAR(lines[0].rectangle.getRight(), 5.0f + 10.0f * (float)(c.lines - 1) + 1.0f, 1.0e-3f);
    }

    const auto bands = rectanglesOfColour(ops, bandColour);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], c.topBand);
    EXPECT_EQ(bands[1], c.bottomBand);

    // Title words, at 25 x s, in their typefaces and colours, from their left edges.
    const auto title = glyphsOfHeight(ops, 25.0f * s);
    // Expects 23 title glyphs in four words of 10, 1, 5 and 7 glyphs; firsts holds the index of
    // each word's first glyph in that list.
    ASSERT_EQ(title.size(), 10u + 1u + 5u + 7u);
    const size_t firsts[] = { 0, 10, 11, 16 };
    const char* faces[] = { "DINCond-Black", "DINCond-Black", "DINCond-Black", "DINCond-Medium" };
    // The single-glyph second word is drawn with a lower alpha than the others.
    const juce::uint32 colours[] = { 0xFF1D1D1Du, 0x9B1D1D1Du, 0xFF1D1D1Du, 0xFF1D1D1Du };

    for (int word = 0; word < 4; ++word)
    {
        const auto& first = title[firsts[word]];
        EXPECT_EQ(first.origin.x, c.titleLefts[word]) << "word " << word;
        EXPECT_EQ(first.font.getTypefacePtr()->getName(), juce::String(faces[word])) << "word " << word;
        EXPECT_EQ(first.colour.getARGB(), colours[word]) << "word " << word;
        EXPECT_GT(first.origin.y, 5.0f * s);
        EXPECT_LT(first.origin.y, 40.0f * s);
    }

    // Credits at 16 x s in the look-and-feel's face, dark grey, inside the margins,
    // and between the two bands: each glyph's ascent and descent clear of both.
    const auto credits = glyphsOfHeight(ops, 16.0f * s);
    ASSERT_FALSE(credits.empty());

    for (auto& g : credits)
    {
        EXPECT_EQ(g.colour.getARGB(), 0xFF1D1D1Du);
        EXPECT_EQ(g.font.getTypefacePtr()->getName(), juce::String("DINCond-Medium"));
        EXPECT_GE(g.origin.x, c.creditsLeft);
        EXPECT_LE(g.origin.x, c.creditsRight);
        // Font ascent and descent are measured from the glyph's baseline origin, so each credits
        // line must lie fully between the bottom of the top band and the top of the bottom band.
        EXPECT_GE(g.origin.y - g.font.getAscent(), c.topBand.getBottom()) << "glyph " << g.glyphNumber;
        EXPECT_LE(g.origin.y + g.font.getDescent(), c.bottomBand.getY()) << "glyph " << g.glyphNumber;
    }
}

// The narrow cases write their expectations as the same float products of 5/700 or 6/700 that the
// scale produces, so the exact rectangle and glyph-position comparisons can match bit for bit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Painting,
    ::testing::Values(
        SizeCase { "Design700", 700, 220, 70, { 0, 5, 700, 40 }, { 0, 190, 700, 40 }, { 20, 120, 570, 617 }, 30, 670 },
        SizeCase {
            "Half350", 350, 110, 35, { 0, 2.5f, 350, 20 }, { 0, 95, 350, 20 }, { 10, 60, 285, 308.5f }, 15, 335 },
        SizeCase {
            "Narrow6",
            6,
            220,
            1,
            { 0, 5.0f * (6.0f / 700.0f), 6, 40.0f * (6.0f / 700.0f) },
            { 0, 5.0f * (6.0f / 700.0f) + (220.0f - 35.0f * (6.0f / 700.0f)), 6, 40.0f * (6.0f / 700.0f) },
            { 20.0f * (6.0f / 700.0f), 20.0f * (6.0f / 700.0f) + 100.0f * (6.0f / 700.0f),
              20.0f * (6.0f / 700.0f) + 100.0f * (6.0f / 700.0f) + 450.0f * (6.0f / 700.0f),
              20.0f * (6.0f / 700.0f) + 100.0f * (6.0f / 700.0f) + 450.0f * (6.0f / 700.0f) + 47.0f * (6.0f / 700.0f) },
            0,
            6 },
        SizeCase {
            "Narrow5",
            5,
            220,
            0,
            { 0, 5.0f * (5.0f / 700.0f), 5, 40.0f * (5.0f / 700.0f) },
            { 0, 5.0f * (5.0f / 700.0f) + (220.0f - 35.0f * (5.0f / 700.0f)), 5, 40.0f * (5.0f / 700.0f) },
            { 20.0f * (5.0f / 700.0f), 20.0f * (5.0f / 700.0f) + 100.0f * (5.0f / 700.0f),
              20.0f * (5.0f / 700.0f) + 100.0f * (5.0f / 700.0f) + 450.0f * (5.0f / 700.0f),
              20.0f * (5.0f / 700.0f) + 100.0f * (5.0f / 700.0f) + 450.0f * (5.0f / 700.0f) + 47.0f * (5.0f / 700.0f) },
            0,
            5 },
        SizeCase { "Large1050",
                   1050,
                   330,
                   105,
                   { 0, 7.5f, 1050, 60 },
                   { 0, 285, 1050, 60 },
                   { 30, 180, 855, 925.5f },
                   45,
                   1005 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutSplash, FirstLineAtPhaseZeroIsOnlyTwoDotsOnTheMiddle)
{
    vmAboutSplash splash;
    const auto lines = pathsOfColour(paintSplash(splash, 700, 220), linesColour);
    ASSERT_EQ(lines.size(), 1u);

    // The first three sub-paths: a segment of no length at (5, 110), then two dots there.
    juce::Path firstLine;
    juce::Path::Iterator it(lines[0].path);
    int subPaths = 0;

    // Rebuilds only the first line from the shared path: the loop stops when a fourth sub-path
    // starts, leaving the segment and its two dots.
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath && ++subPaths > 3)
            break;

        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            firstLine.startNewSubPath(it.x1, it.y1);
        else if (it.elementType == juce::Path::Iterator::lineTo)
            firstLine.lineTo(it.x1, it.y1);
        else if (it.elementType == juce::Path::Iterator::quadraticTo)
            firstLine.quadraticTo(it.x1, it.y1, it.x2, it.y2);
        else if (it.elementType == juce::Path::Iterator::cubicTo)
            firstLine.cubicTo(it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
    }

    // At phase 0 the dots are circles of radius 1 at (5, 110), the vertical middle of the 220-high
    // splash, so the bounds are 4..6 by 109..111.
    const auto bounds = firstLine.getBounds();
    EXPECT_NEAR(bounds.getX(), 4.0f, 1.0e-4f);
    EXPECT_NEAR(bounds.getRight(), 6.0f, 1.0e-4f);
    EXPECT_NEAR(bounds.getY(), 109.0f, 1.0e-4f);
    EXPECT_NEAR(bounds.getBottom(), 111.0f, 1.0e-4f);

    // The segment itself has no length: all its points sit on (5, 110).
    juce::Path::Iterator segment(lines[0].path);
    ASSERT_TRUE(segment.next());
    EXPECT_EQ(juce::Point<float>(segment.x1, segment.y1), juce::Point<float>(5.0f, 110.0f));
}

TEST_F(AboutSplash, LinesSwayAsThePhaseGrows)
{
    vmAboutSplash splash;
    const auto before = pathsOfColour(paintSplash(splash, 700, 220), linesColour).at(0).path;

    for (int i = 0; i < 10; ++i)
        splash.timerCallback();

    const auto after = pathsOfColour(paintSplash(splash, 700, 220), linesColour).at(0).path;
    // Ten ticks move the phase by 0.3, which must change the geometry of the lines but not their
    // number.
    EXPECT_FALSE(before == after);
    EXPECT_EQ(countSubPaths(before), countSubPaths(after));

    // They stay within 0.2 of the height either side of the middle, plus the dots.
    const auto bounds = after.getBounds();
    // 0.2 of the 220 height is 44 either side of 110, plus 1 for the dot radius, plus a small
    // float tolerance.
    EXPECT_GE(bounds.getY(), 110.0f - 44.0f - 1.0f - 1.0e-3f);
    EXPECT_LE(bounds.getBottom(), 110.0f + 44.0f + 1.0f + 1.0e-3f);
}
} // namespace
