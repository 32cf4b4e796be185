#include "GuiTestEnvironment.h"
#include "LookResources.h"
#include "TestNames.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
// Renders the background shader once into a real OpenGL window (software
// rendering under the virtual display), the way the editor uses it: compile
// check, uniforms "resolution" and "time", fill, then reads pixels back.
// A "resolution" other than the probe's size moves the pixels to other places
// of the pattern: (1, 1) puts the middle of the pattern on pixel (0, 0).
class ShaderProbe : public juce::Component, public juce::OpenGLRenderer
{
public:
    static constexpr int width = 200;
    static constexpr int height = 100;

    explicit ShaderProbe(float timeUniform, juce::Point<float> resolutionUniform = { (float)width, (float)height })
        : time(timeUniform),
          resolution(resolutionUniform)
    {
        setSize(width, height);
        context.setRenderer(this);
        context.setComponentPaintingEnabled(false);
        context.setContinuousRepainting(true);
        // Attached before it shows, as the editor is. Attached while showing,
        // JUCE 7.0.5 starts rendering before attachTo has recorded the
        // component, and a frame rendered in between finds no context to
        // keep the shader in.
        context.attachTo(*this);
        addToDesktop(0);
        setVisible(true);
    }

    ~ShaderProbe() override { context.detach(); }

    // Waits for the first frame, however long a busy machine takes; false if
    // none comes.
    bool waitForFrame()
    {
        return runMessageLoopUntil([this] { return done.load(std::memory_order_acquire); });
    }

    juce::Colour pixel(int x, int yFromBottom) const { return pixels[(size_t)(yFromBottom * width + x)]; }

    juce::String error;

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}

    void renderOpenGL() override
    {
        using namespace juce::gl;

        if (done.load(std::memory_order_acquire))
            return;

        // The probe's own pixels, whatever the display's scale.
        glViewport(0, 0, width, height);
        auto graphics = juce::createOpenGLGraphicsContext(context, width, height);
        juce::OpenGLGraphicsContextCustomShader shader(fragmentShaderCode);
        const auto compiled = shader.checkCompilation(*graphics);

        if (compiled.failed())
        {
            error = compiled.getErrorMessage();
        }
        else if (auto* program = shader.getProgram(*graphics))
        {
            program->use();
            program->setUniform("resolution", (GLfloat)resolution.x, (GLfloat)resolution.y);
            program->setUniform("time", (GLfloat)time);
            shader.fillRect(*graphics, { 0, 0, width, height });
            graphics.reset();

            std::vector<juce::uint8> rgba((size_t)(width * height * 4));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = juce::Colour(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
        }
        else
        {
            error = "no program";
        }

        done.store(true, std::memory_order_release);
    }

    const float time;
    const juce::Point<float> resolution;
    juce::OpenGLContext context;
    std::vector<juce::Colour> pixels = std::vector<juce::Colour>((size_t)(width * height));
    std::atomic<bool> done { false };
};

void expectNearColour(juce::Colour actual, int r, int g, int b, int tolerance)
{
    EXPECT_NEAR(actual.getRed(), r, tolerance) << actual.toString();
    EXPECT_NEAR(actual.getGreen(), g, tolerance) << actual.toString();
    EXPECT_NEAR(actual.getBlue(), b, tolerance) << actual.toString();
    EXPECT_EQ(actual.getAlpha(), 255) << actual.toString();
}

TEST(BackgroundShader, CompilesAndPaintsAGreyVignetteBrightestInTheMiddle)
{
    ShaderProbe probe(0.0f);
    ASSERT_TRUE(probe.waitForFrame()) << "no OpenGL frame was rendered";
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error;

    const int w = ShaderProbe::width, h = ShaderProbe::height;

    // Middle: about (237, 237, 240); corners: about (112, 112, 114).
    expectNearColour(probe.pixel(w / 2, h / 2), 237, 237, 240, 2);
    expectNearColour(probe.pixel(0, 0), 112, 112, 114, 3);
    expectNearColour(probe.pixel(w - 1, h - 1), 112, 112, 114, 3);

    // Pixels mirrored about the middle in either direction match.
    for (int x = 0; x < w / 2; x += 7)
        for (int y = 0; y < h / 2; y += 5)
        {
            const auto c = probe.pixel(x, y);
            EXPECT_NEAR(probe.pixel(w - 1 - x, y).getRed(), c.getRed(), 1) << x << ", " << y;
            EXPECT_NEAR(probe.pixel(x, h - 1 - y).getBlue(), c.getBlue(), 1) << x << ", " << y;
        }

    // Blue a little above red and green everywhere: the faint blue tint.
    for (auto p : { juce::Point<int>(w / 2, h / 2), juce::Point<int>(10, 10), juce::Point<int>(150, 30) })
    {
        const auto c = probe.pixel(p.x, p.y);
        EXPECT_EQ(c.getRed(), c.getGreen());
        EXPECT_GE(c.getBlue(), c.getRed());
    }
}

// A "resolution" of (1, 1) puts the pattern's middle on pixel (0, 0), a huge
// one its corner.
struct PatternPoint
{
    const char* label;
    juce::Point<float> resolution;
    int red, green, blue;
};

class BackgroundShaderAt : public ::testing::TestWithParam<PatternPoint>
{
};

TEST_P(BackgroundShaderAt, PaintsTheGaussianPlusAFifthInTheGreyBlue)
{
    const auto& point = GetParam();
    ShaderProbe probe(0.0f, point.resolution);
    ASSERT_TRUE(probe.waitForFrame()) << "no OpenGL frame was rendered";
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error;
    expectNearColour(probe.pixel(0, 0), point.red, point.green, point.blue, 1);
}

INSTANTIATE_TEST_SUITE_P(Points, BackgroundShaderAt,
                         ::testing::Values(
                             // 1 + 0.2 times the grey-blue: (0.9312, 0.9312, 0.9408) of full scale.
                             PatternPoint { "Middle", { 1.0f, 1.0f }, 237, 237, 240 },
                             // exp (-1) + 0.2 times the grey-blue: (0.4407, 0.4407, 0.4452) of full scale.
                             PatternPoint { "Corner", { 1.0e30f, 1.0e30f }, 112, 112, 114 }),
                         LabelParamName());

TEST(BackgroundShader, PaintsTheGaussianVignetteAtEveryPixel)
{
    ShaderProbe probe(0.0f);
    ASSERT_TRUE(probe.waitForFrame()) << "no OpenGL frame was rendered";
    ASSERT_TRUE(probe.error.isEmpty()) << probe.error;

    // A Gaussian of spread 0.5 about the middle of the window, plus 0.2,
    // times (0.776, 0.776, 0.784); at each pixel's centre.
    for (int x = 0; x < ShaderProbe::width; x += 3)
        for (int y = 0; y < ShaderProbe::height; y += 3)
        {
            const double dx = (x + 0.5) / ShaderProbe::width - 0.5;
            const double dy = (y + 0.5) / ShaderProbe::height - 0.5;
            const double intensity = std::exp(-(dx * dx + dy * dy) / 0.5) + 0.2;
            const auto level = [intensity](double tint) { return (int)std::lround(intensity * tint * 255.0); };

            SCOPED_TRACE(juce::String(x) + ", " + juce::String(y));
            expectNearColour(probe.pixel(x, y), level(0.776), level(0.776), level(0.784), 1);
        }
}

TEST(BackgroundShader, DoesNotChangeWithTime)
{
    ShaderProbe early(0.0f);
    ASSERT_TRUE(early.waitForFrame());
    ShaderProbe late(5000.0f);
    ASSERT_TRUE(late.waitForFrame());
    ASSERT_TRUE(early.error.isEmpty() && late.error.isEmpty());

    for (int x = 0; x < ShaderProbe::width; x += 13)
        for (int y = 0; y < ShaderProbe::height; y += 11)
            EXPECT_EQ(early.pixel(x, y).getARGB(), late.pixel(x, y).getARGB()) << x << ", " << y;
}
} // namespace
