// The editor's opening size and layout on displays of different dpi, and on
// no display at all. Each case runs under a virtual display of its own dpi
// (see CMakeLists.txt); the headless case runs without any display.

#include "EditorTestSupport.h"

#include <array>

namespace
{
using Access = EditorTestAccess;

// Registers the environment with gtest at static initialisation; gtest owns the object and runs it
// around all tests in this binary.
const auto* const folderGuard = ::testing::AddGlobalTestEnvironment(new TemporaryPresetFolderBase());

struct DisplayCase
{
    const char* name;
    double dpi;
    float displayScale;
    juce::Rectangle<int> editor;
    int storedWidth;
    int storedHeight;
    // When false the layout fields stay zero and the test returns before reading them.
    bool checkLayout;
    std::array<int, 6> sliderX;
    int sliderY;
    int sliderSize;
    juce::Rectangle<int> presetName, previous, next, about, corner;
};

class EditorOnDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(EditorOnDisplay, OpensAtTheStoredSizeTimesTheDisplayScale)
{
    const auto& c = GetParam();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // Each case needs a primary display running at exactly its dpi, or the scales below do not
    // apply.
    ASSERT_NEAR(display->dpi, c.dpi, 1.0e-9) << "the virtual display runs at another dpi";

    EditorUnderTest t;
    auto& e = *t.editor;
    // The scale is dpi / 96: 144 gives 1.5, 128 gives 1.3333334, 384 gives 4.
    EXPECT_EQ(Access::displayScale(e), c.displayScale);
    EXPECT_EQ(e.getLocalBounds(), c.editor);
    // uiScale is the width over 700, for example 1050 / 700 = 1.5.
    EXPECT_EQ(Access::uiScale(e), static_cast<float>(c.editor.getWidth()) / 700.0f);
    // The stored size stays unscaled; at 128 dpi 700 x 1.3333 = 933 and 933 / 1.3333 = 699.75,
    // both truncated.
    EXPECT_EQ(t.processor.editorWidth, c.storedWidth);
    EXPECT_EQ(t.processor.editorHeight, c.storedHeight);

    if (!c.checkLayout)
        return;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Access::slider(e, i).getBounds(),
                  juce::Rectangle<int>(c.sliderX[static_cast<size_t>(i)], c.sliderY, c.sliderSize, c.sliderSize))
            << "slider " << i;
    EXPECT_EQ(Access::presetNameButton(e).getBounds(), c.presetName);
    EXPECT_EQ(Access::previousPresetButton(e).getBounds(), c.previous);
    EXPECT_EQ(Access::nextPresetButton(e).getBounds(), c.next);
    EXPECT_EQ(Access::aboutButton(e).getBounds(), c.about);
    EXPECT_EQ(Access::resizeCorner(e).getBounds(), c.corner);
}

// The 144 dpi layout is the 96 dpi one times 1.5, truncated: slider x 25 becomes 37, size 70
// becomes 105, about height 45 becomes 67.
INSTANTIATE_TEST_SUITE_P(
    Dpi, EditorOnDisplay,
    ::testing::Values(
        DisplayCase { "Dpi96",
                      96.0,
                      1.0f,
                      { 0, 0, 700, 220 },
                      700,
                      220,
                      true,
                      { 25, 110, 195, 435, 520, 605 },
                      75,
                      70,
                      { 275, 13, 150, 20 },
                      { 260, 18, 10, 10 },
                      { 435, 18, 10, 10 },
                      { 550, 0, 150, 45 },
                      { 685, 205, 15, 15 } },
        DisplayCase { "Dpi144",
                      144.0,
                      1.5f,
                      { 0, 0, 1050, 330 },
                      700,
                      220,
                      true,
                      { 37, 164, 291, 650, 777, 904 },
                      112,
                      105,
                      { 412, 19, 225, 30 },
                      { 390, 27, 15, 15 },
                      { 652, 27, 15, 15 },
                      { 825, 0, 225, 67 },
                      { 1027, 307, 22, 22 } },
        // Both conversions truncate: 933 x 293 pixels give back 699 x 219.
        DisplayCase { "Dpi128", 128.0, 1.3333334f, { 0, 0, 933, 293 }, 699, 219, false, {}, 0, 0, {}, {}, {}, {}, {} },
        // The opening size is not limited by the corner's constrainer.
        DisplayCase { "Dpi384", 384.0, 4.0f, { 0, 0, 2800, 880 }, 700, 220, false, {}, 0, 0, {}, {}, {}, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorWithoutDisplay, OpensAtTheStoredSizeAsIfAt96Dpi)
{
    // The opposite guard to the display cases: a display here would hide the 96 dpi fallback.
    ASSERT_EQ(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "this case must run without a display";

    EditorUnderTest t;
    auto& e = *t.editor;
    EXPECT_EQ(Access::displayScale(e), 1.0f);
    EXPECT_EQ(e.getWidth(), 700);
    EXPECT_EQ(e.getHeight(), 220);
    EXPECT_EQ(t.processor.editorWidth, 700);
    EXPECT_EQ(t.processor.editorHeight, 220);
}
} // namespace
