/*
 * Tests CustomLookAndFeel by drawing into a RecordingGraphicsContext and checking the recorded
 * paths' bounds, corners and colours, then its fonts, its colour table and how the Desktop handles
 * its lifetime. The LookAndFeelTest fixture gives a slider with known fill and outline colours,
 * and drawRotary returns only the path operations of one drawRotarySlider call. Parameterised
 * suites cover the geometry for several areas, proportions that are not finite numbers, and the
 * popup-menu font height for several display dpis. The dpi suite edits the Desktop's display list
 * in place and puts the saved dpi back in TearDown.
 */
#include "CustomLookAndFeel.h"
#include "LookResources.h"
#include "RecordingGraphicsContext.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace
{
using Kind = RecordingGraphicsContext::Operation::Kind;

// Used to build the full-circle range -pi..pi and the half (-pi/2..pi/2) and three-quarter ranges
// below.
const auto pi = juce::MathConstants<float>::pi;

// Each edge is checked on its own, so a failure names the component that is off and prints the
// whole actual rectangle.
void expectNear(juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance) << actual.toString();
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance) << actual.toString();
    EXPECT_NEAR(actual.getWidth(), expected.getWidth(), tolerance) << actual.toString();
    EXPECT_NEAR(actual.getHeight(), expected.getHeight(), tolerance) << actual.toString();
}

class LookAndFeelTest : public ::testing::Test
{
protected:
    // Arc colours are set here so the colour tests compare against known values; the test of the
    // look and feel's own colours uses a separate slider.
    LookAndFeelTest()
    {
        slider.setColour(juce::Slider::rotarySliderFillColourId, slateBlueColour);
        slider.setColour(juce::Slider::rotarySliderOutlineColourId, darkGreyFadedColour);
    }

    // A fresh context on each call keeps the results of different calls apart, and keeping only
    // path operations makes indices 0 to 3 the disc, the pointer, the range arc and the value arc.
    std::vector<RecordingGraphicsContext::Operation> drawRotary(int x, int y, int w, int h, float pos, float start,
                                                                float end)
    {
        RecordingGraphicsContext context;
        juce::Graphics g(context);
        lookAndFeel.drawRotarySlider(g, x, y, w, h, pos, start, end, slider);
        return context.ofKind(Kind::path);
    }

    CustomLookAndFeel lookAndFeel;
    juce::Slider slider;
};

//==============================================================================
// Rotary measures. A full-circle range makes the stroked background arc's bounds
// the arc circle grown by half the stroke width.
struct RotaryCase
{
    const char* name;
    int x, y, w, h;
    // The expected values are 0.35 of the area after both axes lose 0.02 of the width, centred on
    // the area: for 70 x 70 that is 68.6 x 0.35 = 24.01 at 35 - 12.005 = 22.995.
    juce::Rectangle<float> disc;                // after the 0.35 scaling
    // std::nullopt when the radius is not positive, so only the disc and pointer are expected.
    std::optional<juce::Rectangle<float>> arcs; // stroked full circle
};

class RotaryMeasures : public LookAndFeelTest, public ::testing::WithParamInterface<RotaryCase>
{
};

TEST_P(RotaryMeasures, DiscAndArcsSitWhereTheAreaPutsThem)
{
    const auto& c = GetParam();
    // Stroke is 0.075 of the width and radius is min(w / 2, h / 2) minus the stroke; the arcs
    // rectangle is centre - radius - stroke / 2 with side 2 x radius + stroke, so for 70 x 70 it
    // is 35 - 29.75 - 2.625 = 2.625 with side 64.75.
    const auto paths = drawRotary(c.x, c.y, c.w, c.h, 0.25f, -pi, pi);

    // The pointer is always expected; the arcs are expected only in cases that give arcs bounds.
    ASSERT_EQ(paths.size(), c.arcs ? 4u : 2u) << "disc, pointer, then the two arcs when the radius is positive";
    expectNear(paths[0].rectangle, c.disc, 1.0e-4f);

    // Stroked curves are flattened, so their bounds may overshoot a little.
    if (c.arcs)
        expectNear(paths[2].rectangle, *c.arcs, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Areas, RotaryMeasures,
                         ::testing::Values(
                             // strokeWidth 5.25, radius 29.75, centre (35, 35)
                             RotaryCase { "Square70",
                                          0,
                                          0,
                                          70,
                                          70,
                                          { 22.995f, 22.995f, 24.01f, 24.01f },
                                          juce::Rectangle<float>(2.625f, 2.625f, 64.75f, 64.75f) },
                             // the same area moved: everything follows the origin
                             RotaryCase { "Square70Offset",
                                          10,
                                          20,
                                          70,
                                          70,
                                          { 32.995f, 42.995f, 24.01f, 24.01f },
                                          juce::Rectangle<float>(12.625f, 22.625f, 64.75f, 64.75f) },
                             // radius 30 - 7.5; the disc's height loses 0.02 of the width
                             RotaryCase { "Wide100x60",
                                          0,
                                          0,
                                          100,
                                          60,
                                          { 32.85f, 19.85f, 34.3f, 20.3f },
                                          juce::Rectangle<float>(23.75f, 3.75f, 52.5f, 52.5f) },
                             // odd sizes: integer halves, min (53 / 2, 61 / 2) = 26, stroke 3.975, centre (26.5, 30.5)
                             RotaryCase { "Odd53x61",
                                          0,
                                          0,
                                          53,
                                          61,
                                          { 17.4105f, 20.0105f, 18.179f, 20.979f },
                                          juce::Rectangle<float>(2.4875f, 6.4875f, 48.025f, 48.025f) },
                             // min (20, 2) - 3 = -1: no arcs, but disc and pointer
                             RotaryCase { "Flat40x4", 0, 0, 40, 4, { 13.14f, 1.44f, 13.72f, 1.12f }, std::nullopt }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookAndFeelTest, PointerIsAWedgeFromTheTopEdgeToTheBottomScaledBy07)
{
    // Angle 0: corners (32.55, 10.5), (37.45, 10.5), (44.8, 59.5), (25.2, 59.5).
    const auto paths = drawRotary(0, 0, 70, 70, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(paths.size(), 2u);

    // Only subpath starts and straight segments are kept, so closing elements do not add a fifth
    // corner.
    juce::Path::Iterator it(paths[1].path);
    std::vector<juce::Point<float>> corners;

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            corners.push_back({ it.x1, it.y1 });

    ASSERT_EQ(corners.size(), 4u);
    const juce::Point<float> expected[] = { { 32.55f, 10.5f }, { 37.45f, 10.5f }, { 44.8f, 59.5f }, { 25.2f, 59.5f } };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1.0e-4f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1.0e-4f) << i;
    }
}

// The angle is start + pos x (end - start): 0.5 gives 0 (up), 1 gives pi/2 (right), 0 gives -pi/2
// (left), each 24.5 from the centre (35, 35).
TEST_F(LookAndFeelTest, PointerTurnsItsNarrowEndTowardsTheValueAngle)
{
    // Range -pi/2 .. pi/2, half way: angle 0, narrow end up. At 1: angle pi/2, narrow end right.
    const struct
    {
        float pos;
        juce::Point<float> narrowMid;
    } cases[] = {
        { 0.5f, { 35.0f, 10.5f } },
        { 1.0f, { 59.5f, 35.0f } },
        { 0.0f, { 10.5f, 35.0f } },
    };

    for (auto& c : cases)
    {
        const auto paths = drawRotary(0, 0, 70, 70, c.pos, -pi * 0.5f, pi * 0.5f);
        // The first two vertices are the narrow end, so their midpoint lies on the pointer's axis
        // at the narrow tip.
        juce::Path::Iterator it(paths[1].path);
        ASSERT_TRUE(it.next());
        const juce::Point<float> first(it.x1, it.y1);
        ASSERT_TRUE(it.next());
        const juce::Point<float> second(it.x1, it.y1);
        const auto mid = (first + second) * 0.5f;
        EXPECT_NEAR(mid.x, c.narrowMid.x, 1.0e-3f) << c.pos;
        EXPECT_NEAR(mid.y, c.narrowMid.y, 1.0e-3f) << c.pos;
    }
}

// Checks both the drawing order and the alpha of each layer: pointer and disc share one colour,
// the range arc is faded and the value arc is opaque.
TEST_F(LookAndFeelTest, DrawsDiscAndPointerDarkThenTheFadedRangeArcThenTheOpaqueValueArc)
{
    const auto paths = drawRotary(0, 0, 70, 70, 0.5f, -pi * 0.75f, pi * 0.75f);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].colour.getARGB(), 0xFF1D1D1Du);
    EXPECT_EQ(paths[1].colour.getARGB(), 0xFF1D1D1Du);
    EXPECT_EQ(paths[2].colour.getARGB(), darkGreyFadedColour.withAlpha(0.1f).getARGB());
    // An alpha of 0.1 becomes 26 of 255 in the stored colour.
    EXPECT_EQ(paths[2].colour.getAlpha(), 26);
    EXPECT_EQ(paths[3].colour.getARGB(), 0xFF7F939Cu);
}

TEST_F(LookAndFeelTest, ValueArcRunsFromTheStartAngleToTheValue)
{
    // Range -pi/2 .. pi/2 on the circle of radius 29.75 about (35, 35), stroke 5.25.
    const float half = 5.25f * 0.5f;
    const float flattening = 0.1f;

    // At proportion 1 the value arc covers the whole upper half, so it matches the range arc and
    // its bottom is the centre plus half the stroke, 37.625.
    const auto full = drawRotary(0, 0, 70, 70, 1.0f, -pi * 0.5f, pi * 0.5f);
    ASSERT_EQ(full.size(), 4u);
    expectNear(full[3].rectangle, full[2].rectangle, 1.0e-4f);
    EXPECT_NEAR(full[2].rectangle.getX(), 35.0f - 29.75f - half, flattening);
    EXPECT_NEAR(full[2].rectangle.getBottom(), 35.0f + half, flattening);

    // Half way ends at angle 0 (the top), so the value arc spans the left quarter: its right edge
    // is 35 + 2.625 and its top 35 - 29.75 - 2.625.
    const auto halfWay = drawRotary(0, 0, 70, 70, 0.5f, -pi * 0.5f, pi * 0.5f);
    ASSERT_EQ(halfWay.size(), 4u);
    EXPECT_NEAR(halfWay[3].rectangle.getX(), 35.0f - 29.75f - half, flattening);
    EXPECT_NEAR(halfWay[3].rectangle.getRight(), 35.0f + half, flattening);
    EXPECT_NEAR(halfWay[3].rectangle.getY(), 35.0f - 29.75f - half, flattening);

    // At 0 the value arc has no length: at most a round cap at the start point.
    const auto none = drawRotary(0, 0, 70, 70, 0.0f, -pi * 0.5f, pi * 0.5f);

    // Either outcome passes: no fourth path, or one no bigger than a round cap about the start
    // point (5.25, 35).
    if (none.size() == 4u)
    {
        EXPECT_TRUE(juce::Rectangle<float>(5.25f - half, 35.0f - half, 5.25f, 5.25f)
                        .expanded(flattening)
                        .contains(none[3].rectangle))
            << none[3].rectangle.toString();
    }
}

// A slider may hand over a proportion that is no finite number; the drawing
// must stay at finite coordinates: NaN where 0 draws, the infinities at the ends.
struct NonFiniteCase
{
    const char* name;
    float proportion;
    float drawnAs;
};

class NonFiniteProportion : public LookAndFeelTest, public ::testing::WithParamInterface<NonFiniteCase>
{
};

TEST_P(NonFiniteProportion, DrawsLikeTheNearestEnd)
{
    const auto& c = GetParam();
    // The same range is drawn twice, once with the odd proportion and once with the value it
    // should act as, and the paths are compared one by one.
    const auto drawn = drawRotary(0, 0, 70, 70, c.proportion, -pi * 0.75f, pi * 0.75f);
    const auto expected = drawRotary(0, 0, 70, 70, c.drawnAs, -pi * 0.75f, pi * 0.75f);
    ASSERT_EQ(drawn.size(), expected.size());

    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_TRUE(drawn[i].path == expected[i].path) << "path " << i;

        for (juce::Path::Iterator it(drawn[i].path); it.next();)
            EXPECT_TRUE(std::isfinite(it.x1) && std::isfinite(it.y1) && std::isfinite(it.x2) && std::isfinite(it.y2)
                        && std::isfinite(it.x3) && std::isfinite(it.y3))
                << "path " << i;
    }
}

// NaN of either sign acts as 0, plus infinity as 1 and minus infinity as 0.
INSTANTIATE_TEST_SUITE_P(
    Proportions, NonFiniteProportion,
    ::testing::Values(NonFiniteCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
                      NonFiniteCase { "NegativeNaN", -std::numeric_limits<float>::quiet_NaN(), 0.0f },
                      NonFiniteCase { "PlusInfinity", std::numeric_limits<float>::infinity(), 1.0f },
                      NonFiniteCase { "MinusInfinity", -std::numeric_limits<float>::infinity(), 0.0f }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookAndFeelTest, ArcColoursComeFromTheLookAndFeelWhenTheSliderSetsNone)
{
    // This slider sets no colours of its own, so findColour falls through to the look and feel;
    // the value arc's colour is compared after withAlpha(1.0f), that is forced opaque.
    juce::Slider plain;
    plain.setLookAndFeel(&lookAndFeel);
    RecordingGraphicsContext context;
    juce::Graphics g(context);
    lookAndFeel.drawRotarySlider(g, 0, 0, 70, 70, 0.5f, -1.0f, 1.0f, plain);
    const auto paths = context.ofKind(Kind::path);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[2].colour, lookAndFeel.findColour(juce::Slider::rotarySliderOutlineColourId).withAlpha(0.1f));
    EXPECT_EQ(paths[3].colour, lookAndFeel.findColour(juce::Slider::rotarySliderFillColourId).withAlpha(1.0f));
    // Detaches the look and feel before the local slider is destroyed.
    plain.setLookAndFeel(nullptr);
}

//==============================================================================
TEST_F(LookAndFeelTest, LinearSliderIsACrossAndAValueLine)
{
    // The thumb colour has alpha 50, so the expected 0xFF010203 shows the value line is drawn
    // opaque.
    slider.setColour(juce::Slider::thumbColourId,
                     juce::Colour((juce::uint8)1, (juce::uint8)2, (juce::uint8)3, (juce::uint8)50));

    RecordingGraphicsContext context;
    juce::Graphics g(context);
    lookAndFeel.drawLinearSliderBackground(g, 10, 20, 30, 100, 50.0f, 20.0f, 120.0f, juce::Slider::LinearVertical,
                                           slider);
    // Checked before drawLinearSlider so the list holds only what the background drew.
    EXPECT_TRUE(context.operations.empty()) << "the background draws nothing";

    lookAndFeel.drawLinearSlider(g, 10, 20, 30, 100, 50.0f, 20.0f, 120.0f, juce::Slider::LinearVertical, slider);
    const auto paths = context.ofKind(Kind::path);
    ASSERT_EQ(paths.size(), 3u);

    // Centre (25, 70); round caps reach half the thickness past each end.
    EXPECT_EQ(paths[0].colour.getARGB(), 0xFF4B3C3Cu);
    // Vertical line of thickness 2 from y 20 to 120, plus caps of 1: y 19, height 102.
    expectNear(paths[0].rectangle, { 24.0f, 19.0f, 2.0f, 102.0f }, 0.01f);
    EXPECT_EQ(paths[1].colour.getARGB(), 0xFF4B3C3Cu);
    // Horizontal line of thickness 1 across the width 10..40 at y 70, plus caps of 0.5.
    expectNear(paths[1].rectangle, { 9.5f, 69.5f, 31.0f, 1.0f }, 0.01f);

    // From the centre to (25, (20 + 50) x 0.95 = 66.5), in the thumb colour made opaque.
    EXPECT_EQ(paths[2].colour.getARGB(), 0xFF010203u);
    // Thickness 3 from y 70 up to 66.5: top 66.5 - 1.5 = 65, height 3.5 + 3 = 6.5, x 25 - 1.5.
    expectNear(paths[2].rectangle, { 23.5f, 65.0f, 3.0f, 6.5f }, 0.01f);
}

//==============================================================================
TEST_F(LookAndFeelTest, EveryFontGetsTheEmbeddedMediumFace)
{
    // Sizes, styles and face names all differ, yet each must resolve to one typeface.
    const juce::Font fonts[] = {
        juce::Font(12.0f),
        juce::Font(40.0f, juce::Font::bold),
        juce::Font(9.0f, juce::Font::italic),
        juce::Font("Some Other Face", 16.0f, juce::Font::bold | juce::Font::italic),
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::plain),
    };

    const auto first = lookAndFeel.getTypefaceForFont(fonts[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), juce::String("DINCond-Medium"));

    // Compares pointers, not names, so the same typeface object must come back for every font.
    for (auto& f : fonts)
        EXPECT_EQ(lookAndFeel.getTypefaceForFont(f).get(), first.get()) << f.toString();
}

TEST_F(LookAndFeelTest, EachInstanceDecodesItsOwnTypeface)
{
    CustomLookAndFeel other;
    // Different objects with the same name: each instance makes its own typeface instead of
    // sharing one.
    EXPECT_NE(other.typeface.get(), lookAndFeel.typeface.get());
    EXPECT_EQ(other.typeface->getName(), lookAndFeel.typeface->getName());
}

TEST_F(LookAndFeelTest, PopupMenusAreLightGreyWithAnOrangeHighlightAndTheRestIsV3)
{
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId).getARGB(), 0xFFD3D3D3u);
    // Only these two popup colours differ; the ids below must match a fresh LookAndFeel_V3.
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xE6C35D19u);

    juce::LookAndFeel_V3 v3;
    const int unchanged[] = { juce::PopupMenu::textColourId,
                              juce::PopupMenu::highlightedTextColourId,
                              juce::Slider::thumbColourId,
                              juce::Slider::rotarySliderFillColourId,
                              juce::Slider::rotarySliderOutlineColourId,
                              juce::TextButton::buttonColourId };

    for (auto id : unchanged)
        EXPECT_EQ(lookAndFeel.findColour(id), v3.findColour(id)) << std::hex << id;
}

TEST_F(LookAndFeelTest, PopupMenuPaintsInItsColours)
{
    // A real software image lets pixels be read back; each Graphics lives in its own block so
    // drawing ends before reading.
    juce::Image image(juce::Image::ARGB, 100, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuBackground(g, 100, 60);
    }
    EXPECT_EQ(image.getPixelAt(50, 30).getARGB(), 0xFFD3D3D3u);

    juce::Image item(juce::Image::ARGB, 100, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g(item);
        // Arguments: not a separator, active, highlighted, not ticked, no submenu, empty text and
        // shortcut, no icon or text colour.
        lookAndFeel.drawPopupMenuItem(g, { 0, 0, 100, 20 }, false, true, true, false, false, {}, {}, nullptr, nullptr);
    }
    // Pixel (1, 1) lies inside the highlight and away from any text; the channels get a tolerance
    // of 1 for rounding of the translucent fill.
    const auto highlight = item.getPixelAt(1, 1);
    EXPECT_EQ(highlight.getAlpha(), 230);
    EXPECT_NEAR(highlight.getRed(), 195, 1);
    EXPECT_NEAR(highlight.getGreen(), 93, 1);
    EXPECT_NEAR(highlight.getBlue(), 25, 1);
}

//==============================================================================
class PopupMenuFont : public LookAndFeelTest, public ::testing::WithParamInterface<std::pair<double, float>>
{
protected:
    // The tests' display reports its own dpi; stand in others for the main display.
    void setMainDisplayDpi(double dpi)
    {
        // getDisplays returns a const reference; the cast lets the test set the main display's dpi
        // so getPopupMenuFont reads the new value.
        auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());

        for (auto& d : displays.displays)
            if (d.isMain)
                d.dpi = dpi;
    }

    void SetUp() override
    {
        // Saves the real dpi for TearDown, or skips the whole suite when the Desktop has no
        // primary display.
        if (auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            originalDpi = main->dpi;
        else
            GTEST_SKIP() << "no display";
    }

    void TearDown() override { setMainDisplayDpi(originalDpi); }

    double originalDpi = 96.0;
};

// Height is 16 x dpi / 96: 120 gives 20, 72 gives 12, 128 gives 21.33; style, scale, kerning and
// face name stay the defaults.
TEST_P(PopupMenuFont, GrowsWithTheMainDisplaysDpi)
{
    setMainDisplayDpi(GetParam().first);
    const auto font = lookAndFeel.getPopupMenuFont();
    EXPECT_EQ(font.getHeight(), GetParam().second);
    EXPECT_FALSE(font.isBold());
    EXPECT_FALSE(font.isItalic());
    EXPECT_EQ(font.getHorizontalScale(), 1.0f);
    EXPECT_EQ(font.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(font)->getName(), juce::String("DINCond-Medium"));
}

INSTANTIATE_TEST_SUITE_P(Dpis, PopupMenuFont,
                         ::testing::Values(std::make_pair(96.0, 16.0f), std::make_pair(120.0, 20.0f),
                                           std::make_pair(144.0, 24.0f), std::make_pair(72.0, 12.0f),
                                           std::make_pair(128.0, 16.0f * (float)(128.0 / 96.0))),
                         [](const ::testing::TestParamInfo<std::pair<double, float>>& info)
                         { return numberName(info.param.first) + "Dpi"; });

// Run with no display at all (see the CMake registration): JUCE then knows no main
// display, and the menu font keeps the height of a 96 dpi screen.
TEST(LookAndFeelHeadless, PopupMenuFontIs16WithoutADisplay)
{
    // Skips whenever any display is present, so the check only runs headless.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a display is present";

    CustomLookAndFeel lookAndFeel;
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);
}

//==============================================================================
// Lifetime: editors own their instance; the desktop must never point at a dead one.
TEST(LookAndFeelLifetime, DestroyingTheDefaultHandsItToTheNewestRemainingInstance)
{
    // The Desktop is shared by all tests; every instance is destroyed by the end, so no later test
    // sees a dangling default.
    auto& desktop = juce::Desktop::getInstance();

    auto first = std::make_unique<CustomLookAndFeel>();
    desktop.setDefaultLookAndFeel(first.get());
    auto second = std::make_unique<CustomLookAndFeel>();
    desktop.setDefaultLookAndFeel(second.get());
    auto third = std::make_unique<CustomLookAndFeel>();
    desktop.setDefaultLookAndFeel(third.get());

    // Not the default: nothing changes.
    second.reset();
    // second is not the default, so destroying it leaves third in place; destroying third hands
    // the default to first, the newest left.
    EXPECT_EQ(&desktop.getDefaultLookAndFeel(), third.get());

    third.reset();
    EXPECT_EQ(&desktop.getDefaultLookAndFeel(), first.get());

    first.reset();
    // Once no instance remains the default is some other look and feel.
    EXPECT_EQ(dynamic_cast<CustomLookAndFeel*>(&desktop.getDefaultLookAndFeel()), nullptr);
}

TEST(LookAndFeelLifetime, ComponentsRedrawWithTheNextDefaultWhenTheirsGoes)
{
    auto& desktop = juce::Desktop::getInstance();
    auto older = std::make_unique<CustomLookAndFeel>();
    desktop.setDefaultLookAndFeel(older.get());
    auto newer = std::make_unique<CustomLookAndFeel>();
    desktop.setDefaultLookAndFeel(newer.get());

    // The slider sets none of its own, so getLookAndFeel follows the Desktop default.
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize(70, 70);
    EXPECT_EQ(&knob.getLookAndFeel(), newer.get());

    newer.reset();
    EXPECT_EQ(&knob.getLookAndFeel(), older.get());
    // Taking a snapshot after newer is gone shows the slider paints with older.
    EXPECT_FALSE(knob.createComponentSnapshot(knob.getLocalBounds()).isNull());

    older.reset();
    EXPECT_EQ(dynamic_cast<CustomLookAndFeel*>(&knob.getLookAndFeel()), nullptr);
}
} // namespace
