/*
 * Defines the shared look constants and two drawing helpers that the editor and the splash call
 * with a scale s. drawPaleBands fills two translucent white strips. drawTitleWords lays four words
 * along the top band, each in its own typeface and colour, and can cut them to a character count.
 * loadEmbeddedTypeface turns constant font bytes into a typeface.
 */
#include "LookResources.h"

// Built in this order at library load; nothing changes them afterwards.

const juce::String fragmentShaderCode =
    "uniform float time;\n"
    "uniform vec2 mouse;\n"
    "uniform vec2 resolution;\n"
    "\n"
    "const float AMPLITUDE = 1.0;\n"
    "const float EULER_NUMBER = 2.718281828;\n"
    "const float x0 = 0.5;\n"
    "const float y0 = 0.5;\n"
    "const float spreadX = 0.5;\n"
    "const float spreadY = 0.5;\n"
    "\n"
    "float gauss2d (float x, float y)\n"
    "{\n"
    "    float dx = x - x0;\n"
    "    float dy = y - y0;\n"
    "    float exponent = -1.0 * ((dx * dx) / (2.0 * (spreadX * spreadX))\n"
    "                             + (dy * dy) / (2.0 * (spreadY * spreadY)));\n"
    "    return pow (AMPLITUDE * EULER_NUMBER, exponent);\n"
    "}\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec2 position = gl_FragCoord.xy / resolution.xy;\n"
    "    float intensidade = gauss2d (position.x, position.y) + 0.2;\n"
    "    gl_FragColor = vec4 (intensidade * 0.776, intensidade * 0.776, intensidade * 0.784, 1.0);\n"
    "}\n";

const juce::String titleWords[5] = { "STONEMARCH", "2", "AUDIO", "VELMORA", "VERSION: " };

const juce::Colour darkGreyColour { (juce::uint8)29, (juce::uint8)29, (juce::uint8)29, (juce::uint8)255 };
// An alpha of 155 out of 255 makes the faded grey about 61% opaque.
const juce::Colour darkGreyFadedColour { (juce::uint8)29, (juce::uint8)29, (juce::uint8)29, (juce::uint8)155 };
const juce::Colour slateBlueColour { (juce::uint8)127, (juce::uint8)147, (juce::uint8)156, (juce::uint8)255 };

juce::Typeface::Ptr loadEmbeddedTypeface(const void* data, std::size_t size)
{
    juce::MemoryInputStream stream(data, size, false);
    return new juce::CustomTypeface(stream);
}

void drawPaleBands(juce::Graphics& g, float width, float height, float s)
{
    g.setColour(juce::Colour((juce::uint8)255, (juce::uint8)255, (juce::uint8)255, (juce::uint8)25));
    g.fillRect(juce::Rectangle<float>(0.0f, 5.0f * s, width, 40.0f * s));
    // At s = 1 and height 220 the second band starts at 5 + 185 = 190 and ends at 230.
    g.fillRect(juce::Rectangle<float>(0.0f, 5.0f * s + (height - 35.0f * s), width, 40.0f * s));
}

void drawTitleWords(juce::Graphics& g, float s, const juce::Typeface::Ptr& titleTypeface,
                    const juce::Typeface::Ptr& labelTypeface, int characters)
{
    // Each left edge adds to the one before it, in float.
    const float x1 = 20.0f * s;
    // At s = 1 the words start at 20, 120, 570 and 617.
    const float x2 = x1 + 100.0f * s;
    const float x3 = x2 + 450.0f * s;
    const float x4 = x3 + 47.0f * s;

    // The font, typeface first and then the height, is set anew for every word.
    const auto drawWord =
        [&](const juce::String& word, const juce::Typeface::Ptr& face, juce::Colour colour, float left)
    {
        g.setFont(juce::Font(face));
        // The height is set after the face, since a Font built from a typeface carries its own
        // height.
        g.setFont(25.0f * s);
        g.setColour(colour);
        // substring clips to the word's length, so the default maximum shows the whole word and 0
        // shows nothing. Each box is 200s wide, and text that does not fit ends in an ellipsis.
        g.drawText(word.substring(0, characters), juce::Rectangle<float>(left, 5.0f * s, 200.0f * s, 35.0f * s),
                   juce::Justification::centredLeft, true);
    };

    drawWord(titleWords[0], titleTypeface, darkGreyColour, x1);
    drawWord(titleWords[1], titleTypeface, darkGreyFadedColour, x2);
    drawWord(titleWords[2], titleTypeface, darkGreyColour, x3);
    // Only this word uses labelTypeface.
    drawWord(titleWords[3], labelTypeface, darkGreyColour, x4);
}
