#include "LookResources.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Renders the background shader once into a real OpenGL window (software
// rendering under the virtual display), the way the editor uses it: compile
// check, uniforms "resolution" and "time", fill, then reads pixels back.
class ShaderProbe : public juce::Component,
                    public juce::OpenGLRenderer
{
public:
    static constexpr int width = 200;
    static constexpr int height = 100;

    explicit ShaderProbe (float timeUniform) : time (timeUniform)
    {
        setSize (width, height);
        context.setRenderer (this);
        context.setComponentPaintingEnabled (false);
        context.setContinuousRepainting (true);
        addToDesktop (0);
        setVisible (true);
        context.attachTo (*this);
    }

    ~ShaderProbe() override { context.detach(); }

    // Waits for the first frame; false if none came.
    bool waitForFrame()
    {
        for (int i = 0; i < 200 && ! done.load (std::memory_order_acquire); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        return done.load (std::memory_order_acquire);
    }

    juce::Colour pixel (int x, int yFromBottom) const { return pixels[(size_t) (yFromBottom * width + x)]; }

    juce::String error;

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}

    void renderOpenGL() override
    {
        using namespace juce::gl;

        if (done.load (std::memory_order_acquire))
            return;

        // The probe's own pixels, whatever the display's scale.
        glViewport (0, 0, width, height);
        auto graphics = juce::createOpenGLGraphicsContext (context, width, height);
        juce::OpenGLGraphicsContextCustomShader shader (fragmentShaderCode);
        const auto compiled = shader.checkCompilation (*graphics);

        if (compiled.failed())
        {
            error = compiled.getErrorMessage();
        }
        else if (auto* program = shader.getProgram (*graphics))
        {
            program->use();
            program->setUniform ("resolution", (GLfloat) width, (GLfloat) height);
            program->setUniform ("time", (GLfloat) time);
            shader.fillRect (*graphics, { 0, 0, width, height });
            graphics.reset();

            std::vector<juce::uint8> rgba ((size_t) (width * height * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = juce::Colour (rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
        }
        else
        {
            error = "no program";
        }

        done.store (true, std::memory_order_release);
    }

    const float time;
    juce::OpenGLContext context;
    std::vector<juce::Colour> pixels = std::vector<juce::Colour> ((size_t) (width * height));
    std::atomic<bool> done { false };
};

void expectNearColour (juce::Colour actual, int r, int g, int b, int tolerance)
{
    EXPECT_NEAR (actual.getRed(), r, tolerance) << actual.toString();
    EXPECT_NEAR (actual.getGreen(), g, tolerance) << actual.toString();
    EXPECT_NEAR (actual.getBlue(), b, tolerance) << actual.toString();
    EXPECT_EQ (actual.getAlpha(), 255) << actual.toString();
}

TEST (BackgroundShader, CompilesAndPaintsAGreyVignetteBrightestInTheMiddle)
{
    ShaderProbe probe (0.0f);
    ASSERT_TRUE (probe.waitForFrame()) << "no OpenGL frame was rendered";
    ASSERT_TRUE (probe.error.isEmpty()) << probe.error;

    const int w = ShaderProbe::width, h = ShaderProbe::height;

    // Middle: about (237, 237, 240); corners: about (112, 112, 114).
    expectNearColour (probe.pixel (w / 2, h / 2), 237, 237, 240, 2);
    expectNearColour (probe.pixel (0, 0), 112, 112, 114, 3);
    expectNearColour (probe.pixel (w - 1, h - 1), 112, 112, 114, 3);

    // Pixels mirrored about the middle in either direction match.
    for (int x = 0; x < w / 2; x += 7)
        for (int y = 0; y < h / 2; y += 5)
        {
            const auto c = probe.pixel (x, y);
            EXPECT_NEAR (probe.pixel (w - 1 - x, y).getRed(), c.getRed(), 1) << x << ", " << y;
            EXPECT_NEAR (probe.pixel (x, h - 1 - y).getBlue(), c.getBlue(), 1) << x << ", " << y;
        }

    // Blue a little above red and green everywhere: the faint blue tint.
    for (auto p : { juce::Point<int> (w / 2, h / 2), juce::Point<int> (10, 10), juce::Point<int> (150, 30) })
    {
        const auto c = probe.pixel (p.x, p.y);
        EXPECT_EQ (c.getRed(), c.getGreen());
        EXPECT_GE (c.getBlue(), c.getRed());
    }
}

TEST (BackgroundShader, DoesNotChangeWithTime)
{
    ShaderProbe early (0.0f);
    ASSERT_TRUE (early.waitForFrame());
    ShaderProbe late (5000.0f);
    ASSERT_TRUE (late.waitForFrame());
    ASSERT_TRUE (early.error.isEmpty() && late.error.isEmpty());

    for (int x = 0; x < ShaderProbe::width; x += 13)
        for (int y = 0; y < ShaderProbe::height; y += 11)
            EXPECT_EQ (early.pixel (x, y).getARGB(), late.pixel (x, y).getARGB()) << x << ", " << y;
}
} // namespace
