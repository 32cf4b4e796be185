/*
 * Checks how vmPresetButton paints each of its styles, and that it reports clicks, by painting it
 * straight into transparent software images and reading back pixel alpha and colour. Each test
 * starts from the fixture's button, with CustomLookAndFeel as the desktop default and an opaque
 * green baseColour. The look and feel is removed again after each test. The paint helper sizes the
 * button and returns the image. isBlank and inkBounds then tell which pixels the button touched.
 */
#include "CustomLookAndFeel.h"
#include "GuiTestEnvironment.h"
#include "LookResources.h"
#include "vmPresetButton.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Paints a button of the given size into a transparent software image.
juce::Image paint(vmPresetButton& button, int w, int h, bool mouseOver = false, bool down = false)
{
    // paintButton is called directly, without a window, so the bounds set here give the button its
    // size and make it match the image pixel for pixel.
    button.setBounds(0, 0, w, h);
    // The last flag clears the image to transparent, so any pixel with nonzero alpha was drawn by
    // the button.
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    button.paintButton(g, mouseOver, down);
    return image;
}

// True when no pixel has any alpha; an image with no pixels also counts as blank.
bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;

    return true;
}

// Bounds of every pixel with any ink.
juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    // Stays empty when nothing is inked, which callers test with isEmpty(); the first inked pixel
    // seeds a 1 x 1 rectangle, and later ones widen it, e.g. ink at (2, 3) and (5, 3) gives (2, 3,
    // 4, 1).
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : bounds.getUnion({ x, y, 1, 1 });

    return bounds;
}

class PresetButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown runs before the members are destroyed, so the desktop's default is cleared
        // while lookAndFeel still exists.
        juce::Desktop::getInstance().setDefaultLookAndFeel(&lookAndFeel);
        // Green (10, 200, 30), so the colour checks can tell it apart from a fresh button's white.
        button.baseColour = juce::Colour((juce::uint8)10, (juce::uint8)200, (juce::uint8)30, (juce::uint8)255);
    }

    void TearDown() override { juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr); }

    // Declared before button, so the button is destroyed first and never outlives the look and
    // feel it paints with.
    CustomLookAndFeel lookAndFeel;
    vmPresetButton button;
};

//==============================================================================
TEST_F(PresetButton, StartsAsAWhiteLeftArrowWithNoRoleAndARedToggleDot)
{
    // A new button rather than the fixture's, whose baseColour SetUp has already changed.
    vmPresetButton fresh;
    EXPECT_EQ(fresh.style, vmPresetButton::leftArrowStyle);
    EXPECT_EQ(fresh.buttonId, 0);
    EXPECT_EQ(fresh.baseColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.toggleColour.getARGB(), 0xFFD63131u);
    EXPECT_TRUE(fresh.getName().isEmpty());
    EXPECT_TRUE(fresh.getButtonText().isEmpty());
    EXPECT_FALSE(fresh.getToggleState());
}

//==============================================================================
// Arrows in a 10 x 10 button: the left one is the triangle (0, 5), (10, 0), (10, 10),
// the right one (10, 5), (0, 10), (0, 0). Pixel centres well inside or outside.
struct ArrowCase
{
    // Becomes the suffix of each instantiated test's name.
    const char* name;
    int style;
    juce::Point<int> inside[3];
    juce::Point<int> outside[3];
};

class Arrow : public PresetButton, public ::testing::WithParamInterface<ArrowCase>
{
};

TEST_P(Arrow, FillsItsTriangleEdgeToEdge)
{
    button.style = GetParam().style;
    // Painted with the mouse over it, so the fill is at full strength and inside pixels reach at
    // least 250.
    const auto image = paint(button, 10, 10, true);

    // Inside pixels are covered (the rasteriser may leave the last bit of an edge pixel).
    for (auto p : GetParam().inside)
        EXPECT_GE(image.getPixelAt(p.x, p.y).getAlpha(), 250) << p.toString();

    for (auto p : GetParam().outside)
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();

    // The triangle touches all four edges of the 10 x 10 image.
    EXPECT_EQ(inkBounds(image), juce::Rectangle<int>(0, 0, 10, 10));
}

TEST_P(Arrow, IsHalfTransparentUnlessTheMouseIsOverIt)
{
    button.style = GetParam().style;

    // baseColour's own alpha does not matter: the mouse decides.
    for (auto alpha : { 255, 40 })
    {
        // The colour stays (10, 200, 30); only its alpha changes between 255 and 40.
        button.baseColour = button.baseColour.withAlpha((juce::uint8)alpha);
        const auto p = GetParam().inside[0];

        const auto over = paint(button, 10, 10, true).getPixelAt(p.x, p.y);
        EXPECT_GE(over.getAlpha(), 250);
        EXPECT_NEAR(over.getRed(), 10, 2);
        EXPECT_NEAR(over.getGreen(), 200, 2);
        EXPECT_NEAR(over.getBlue(), 30, 2);

        const auto away = paint(button, 10, 10, false).getPixelAt(p.x, p.y);
        // Away from the mouse the alpha is halved: with 255 over it, about 128 away, give or take
        // one.
        EXPECT_NEAR(away.getAlpha(), 128 * over.getAlpha() / 255, 1);

        // Pressing does not change the look.
        EXPECT_EQ(paint(button, 10, 10, false, true).getPixelAt(p.x, p.y).getARGB(), away.getARGB());
    }
}

// Runs every Arrow test once per direction, named from ArrowCase::name.
INSTANTIATE_TEST_SUITE_P(BothDirections, Arrow,
                         ::testing::Values(ArrowCase { "Left",
                                                       vmPresetButton::leftArrowStyle,
                                                       { { 9, 5 }, { 5, 5 }, { 9, 1 } },
                                                       { { 1, 1 }, { 1, 8 }, { 4, 0 } } },
                                           ArrowCase { "Right",
                                                       vmPresetButton::rightArrowStyle,
                                                       { { 0, 5 }, { 4, 5 }, { 0, 8 } },
                                                       { { 8, 1 }, { 8, 8 }, { 5, 0 } } }),
                         [](const auto& info) { return std::string(info.param.name); });

//==============================================================================
TEST_F(PresetButton, TextIsCentredAtHeight16WhateverTheButtonSize)
{
    button.style = vmPresetButton::textStyle;
    button.setButtonText("HH");

    // A 150 x 20 and a 450 x 60 button: identical ink sizes show the font height does not follow
    // the button height.
    const auto small = inkBounds(paint(button, 150, 20, true));
    const auto large = inkBounds(paint(button, 450, 60, true));

    ASSERT_FALSE(small.isEmpty());
    EXPECT_EQ(small.getWidth(), large.getWidth());
    EXPECT_EQ(small.getHeight(), large.getHeight());

    // Capital H of a 16-pixel font: taller than 8, shorter than the font.
    EXPECT_GT(small.getHeight(), 8);
    EXPECT_LT(small.getHeight(), 16);

    // Centres are half of each size: 75 and 225 across, 10 and 30 down.
    EXPECT_NEAR(small.getCentreX(), 75, 2);
    EXPECT_NEAR(large.getCentreX(), 225, 2);
    EXPECT_NEAR(small.getCentreY(), 10, 2);
    EXPECT_NEAR(large.getCentreY(), 30, 2);
}

TEST_F(PresetButton, TextTooWideForTheButtonEndsInAnEllipsis)
{
    button.style = vmPresetButton::textStyle;
    // Forty capital Ms, far wider than 100 pixels at a 16-pixel font.
    button.setButtonText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    const auto image = paint(button, 100, 20, true);
    const auto ink = inkBounds(image);

    // Shortened to fit, not cut at the edge.
    EXPECT_GT(ink.getX(), 0);
    // The ink ends before the right edge, so the text was shortened rather than clipped.
    EXPECT_LT(ink.getRight(), 100);

    // The last few columns hold dots: ink only near the baseline.
    const int dotsFrom = ink.getRight() - 3;
    // 20 is one row below the image, so any inked row found in those columns lowers it.
    int highestDotInk = 20;

    for (int y = 0; y < 20; ++y)
        for (int x = dotsFrom; x < ink.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                highestDotInk = std::min(highestDotInk, y);

    // The dots' highest ink lies in the lower half of the text, e.g. text ink from row 5, 10 high,
    // puts the dots below row 10.
    EXPECT_GT(highestDotInk, ink.getY() + ink.getHeight() / 2);
}

//==============================================================================
TEST_F(PresetButton, ToggleShowsTheRingAndTheDotOnlyWhileOn)
{
    button.style = vmPresetButton::toggleStyle;
    // Alpha 200, so a ring never stronger than 200 shows that baseColour's own alpha is used.
    button.baseColour = juce::Colour((juce::uint8)10, (juce::uint8)200, (juce::uint8)30, (juce::uint8)200);

    // Off: only the ring, in (1, 1, 18, 18) with a one-pixel stroke, in baseColour's
    // own alpha whether or not the mouse is over it.
    button.setToggleState(false, juce::dontSendNotification);
    const auto off = paint(button, 20, 20, false);
    // Mouse over or not, the ring pixel on the left edge is identical.
    EXPECT_EQ(paint(button, 20, 20, true).getPixelAt(1, 10).getARGB(), off.getPixelAt(1, 10).getARGB());
    // The antialiased ring reaches every edge of the 20 x 20 image, yet the corners, the centre
    // and the inside stay clear.
    EXPECT_EQ(inkBounds(off), juce::Rectangle<int>(0, 0, 20, 20));
    EXPECT_EQ(off.getPixelAt(10, 10).getAlpha(), 0);
    EXPECT_EQ(off.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(off.getPixelAt(4, 10).getAlpha(), 0);

    int strongest = 0;

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            strongest = std::max(strongest, (int)off.getPixelAt(x, y).getAlpha());

    // Strong enough to be the ring, never above baseColour's alpha of 200.
    EXPECT_GT(strongest, 50);
    EXPECT_LE(strongest, 200);

    // On: the dot fills (3, 3, 14, 14) in the toggle colour.
    for (bool over : { false, true })
    {
        button.setToggleState(true, juce::dontSendNotification);
        const auto on = paint(button, 20, 20, over);
        // Exactly the default toggleColour, fully opaque, whatever baseColour's alpha or the
        // mouse.
        EXPECT_EQ(on.getPixelAt(10, 10).getARGB(), 0xFFD63131u);
        EXPECT_EQ(on.getPixelAt(4, 10).getARGB(), 0xFFD63131u);
        // Just outside the dot's rounded corner and inside the ring, so it stays empty.
        EXPECT_EQ(on.getPixelAt(2, 2).getAlpha(), 0);
        EXPECT_EQ(on.getPixelAt(1, 10).getARGB(), off.getPixelAt(1, 10).getARGB()) << "the ring stays";
    }
}

//==============================================================================
class DrawsNothing : public PresetButton, public ::testing::WithParamInterface<int>
{
};

TEST_P(DrawsNothing, ButStillReportsClicks)
{
    button.style = GetParam();
    button.setButtonText("TEXT");
    button.setToggleState(true, juce::dontSendNotification);
    // Text and toggle state are set, yet neither mouse state draws a pixel.
    EXPECT_TRUE(isBlank(paint(button, 30, 20, true)));
    EXPECT_TRUE(isBlank(paint(button, 30, 20, false)));

    struct Counter : juce::Button::Listener
    {
        int clicks = 0;
        void buttonClicked(juce::Button*) override { ++clicks; }
    } counter;

    button.addListener(&counter);
    button.triggerClick();
    // triggerClick delivers the click through the message queue, so the listener must stay
    // registered until the queued messages have run.
    EXPECT_TRUE(runMessagesPostedSoFar());
    button.removeListener(&counter);
    EXPECT_EQ(counter.clicks, 1);
}

// Out-of-range and negative values are included alongside 3 and 5.
INSTANTIATE_TEST_SUITE_P(HiddenAndUnknownStyles, DrawsNothing, ::testing::Values(3, 5, 100, -1, -1000),
                         NumberParamName("Style", ""));
} // namespace
