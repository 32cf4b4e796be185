// The editor in a real window on a virtual display with software OpenGL: the
// background shader must compile and the screen must show its vignette, the
// meter disc and the band tint. The screenshot is kept as editor.png in the
// build folder.

#include "EditorTestSupport.h"

#include <cmath>
#include <cstdlib>

#ifndef STONEMARCH_SCREENSHOT_PATH
#define STONEMARCH_SCREENSHOT_PATH "editor.png"
#endif

namespace
{
using Access = EditorTestAccess;

const auto* const folderGuard = ::testing::AddGlobalTestEnvironment(new TemporaryPresetFolderBase());

// The background shader's colour (8-bit) at a point of the editor, for an
// editor whose framebuffer has one pixel per unit: the shader's position runs
// 0..1 across the width and 0..1/1.1 up from the bottom edge.
juce::Colour vignetteAt(int x, int y, int width, int height)
{
    const double px = (x + 0.5) / width;
    const double py = (height - y - 0.5) / (height * 1.1);
    const double dx = px - 0.5;
    const double dy = py - 0.5;
    const double intensity = std::pow(2.718281828, -1.0 * (dx * dx / 0.5 + dy * dy / 0.5)) + 0.2;
    auto channel = [](double v) { return static_cast<juce::uint8>(std::lround(v * 255.0)); };
    return juce::Colour(channel(intensity * 0.776), channel(intensity * 0.776), channel(intensity * 0.784));
}

// source drawn over destination with the source's alpha.
juce::Colour over(juce::Colour destination, juce::Colour source)
{
    return destination.overlaidWith(source);
}

bool isNear(juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance
           && std::abs(actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

void expectColourNear(juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance) << what << " " << actual.toDisplayString(false);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance) << what << " " << actual.toDisplayString(false);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance) << what << " " << actual.toDisplayString(false);
}

// The whole virtual screen, grabbed with ImageMagick's import (however long
// that takes on a busy machine).
juce::Image captureScreen()
{
    const stonemarchtest::TemporaryFolder folder("screen");
    const auto file = juce::File(folder.path()).getChildFile("screen.png");
    juce::ChildProcess import;
    if (!import.start(juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
        return {};
    import.waitForProcessToFinish(-1);
    return juce::ImageFileFormat::loadFrom(file);
}
} // namespace

TEST(EditorWindow, ShowsTheShaderBackgroundMeterAndBandsOnScreen)
{
    EditorUnderTest t;
    auto& e = *t.editor;
    // As in a host, the editor sits inside a window of the host's own.
    juce::Component window;
    window.setOpaque(true);
    window.setBounds(40, 60, e.getWidth(), e.getHeight());
    window.addAndMakeVisible(e);
    window.addToDesktop(0);
    window.setVisible(true);

    // Every text revealed, as the timer leaves them after a few seconds.
    Access::revealTicks(e) = 200;

    // Software OpenGL on a busy machine may take a while for its first frames:
    // the screen is grabbed again until the background shows between the
    // controls (never, with the black fallback).
    const int w = e.getWidth();
    const int h = e.getHeight();
    const int tolerance = 3;
    const auto area = e.getScreenBounds();
    const juce::Point<int> plain(280, 100);
    runMessageLoopUntil(
        [&]
        {
            const auto screen = captureScreen();
            if (!screen.getBounds().contains(area))
                return false;
            return isNear(screen.getPixelAt(area.getX() + plain.x, area.getY() + plain.y),
                          vignetteAt(plain.x, plain.y, w, h), tolerance);
        });

    ASSERT_TRUE(Access::openGLContext(e).isAttached());
    EXPECT_TRUE(Access::hasBackgroundShader(e)) << "the shader failed its check: black fallback";

    const auto screen = captureScreen();
    ASSERT_TRUE(screen.isValid()) << "import could not grab the screen";
    ASSERT_TRUE(screen.getBounds().contains(area));
    const auto shot = screen.getClippedImage(area).createCopy();

    {
        juce::File out(STONEMARCH_SCREENSHOT_PATH);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        juce::PNGImageFormat png;
        EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(shot, stream));
    }

    // Plain background between the controls: the vignette itself.
    for (const auto& p : { juce::Point<int>(280, 100), juce::Point<int>(102, 60), juce::Point<int>(600, 60) })
        expectColourNear(shot.getPixelAt(p.x, p.y), vignetteAt(p.x, p.y, w, h), tolerance, "background");

    // The vignette is brighter in the middle than near the left edge.
    EXPECT_GT(shot.getPixelAt(280, 100).getRed(), shot.getPixelAt(5, 100).getRed());

    // The meter disc: slate blue at alpha 191 over the vignette.
    const auto discColour = juce::Colour(static_cast<juce::uint8>(127), 147, 156, static_cast<juce::uint8>(191));
    expectColourNear(shot.getPixelAt(350, 115), over(vignetteAt(350, 115, w, h), discColour), tolerance, "disc");

    // Both bands: white at alpha 25 over the vignette.
    const auto bandColour = juce::Colour(static_cast<juce::uint8>(255), 255, 255, static_cast<juce::uint8>(25));
    expectColourNear(shot.getPixelAt(480, 25), over(vignetteAt(480, 25, w, h), bandColour), tolerance, "top band");
    expectColourNear(shot.getPixelAt(480, 210), over(vignetteAt(480, 210, w, h), bandColour), tolerance, "bottom band");

    window.removeFromDesktop();
}
