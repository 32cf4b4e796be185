#include "vmAboutSplash.h"

#include "DinCondTypefaces.h"
#include "LookResources.h"

#include <cmath>

// Seven lines of 16 units centred in the 220 of the design leave the block
// between the two pale bands (45 to 190), with room above and below.
const char* const vmAboutSplash::creditsText =
    "STONEMARCH 2 - dynamics compressor, version " JucePlugin_VersionString "\n"
    "Designed and built by Audio Velmora\n"
    "\n"
    "Typefaces drawn from Roboto Condensed (Apache License 2.0)\n"
    "Made with JUCE\n"
    "\n"
    "Thank you for making music with us.";

vmAboutSplash::vmAboutSplash()
{
    titleTypeface = loadEmbeddedTypeface(dinCondBlackData, (std::size_t)dinCondBlackDataSize);
    labelTypeface = loadEmbeddedTypeface(dinCondMediumData, (std::size_t)dinCondMediumDataSize);
    phase = 0.0f;
    startTimer(30);
}

vmAboutSplash::~vmAboutSplash()
{
    // Nothing may tick once the splash starts going.
    stopTimer();
    labelTypeface = nullptr;
    titleTypeface = nullptr;
}

void vmAboutSplash::mouseDown(const juce::MouseEvent&)
{
    delete this;
}

void vmAboutSplash::timerCallback()
{
    repaint();
    phase += 0.03f;
}

void vmAboutSplash::paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const auto w = (float)width;
    const auto h = (float)height;

    uiScale = w / (float)designWidth;
    const float s = uiScale;

    g.fillAll(juce::Colour((juce::uint8)222, (juce::uint8)222, (juce::uint8)225, (juce::uint8)235));

    // Swaying lines, one every 10 units from x = 5, each with a dot at both ends.
    juce::Path lines;

    if (width > 5)
    {
        float x = 5.0f;
        int i = 0;

        do
        {
            const auto fi = (float)i;
            const float y1 = (h * 0.1f) * std::sin(fi * 0.38f + phase) + h * 0.5f;
            const float y2 = (h * 0.2f) * std::sin((phase + phase) + fi * 0.2f) + h * 0.5f;

            lines.addLineSegment(juce::Line<float>(x, y1, x, y2), 1.0f);
            lines.addEllipse(x - 1.0f, y1 - 1.0f, 2.0f, 2.0f);
            lines.addEllipse(x - 1.0f, y2 - 1.0f, 2.0f, 2.0f);

            x += 10.0f;
            ++i;
        } while ((float)width > x);
    }

    g.setColour(slateBlueColour.withAlpha((juce::uint8)100));
    g.fillPath(lines);

    // Credits, in the default font (the look-and-feel's typeface).
    g.setFont(16.0f * s);
    g.setColour(darkGreyColour);
    g.drawFittedText(creditsText, getLocalBounds().reduced((int)(30.0f * s), 0), juce::Justification::centred, 10);

    // Pale bands over the credits, then the title words in the top band.
    drawPaleBands(g, w, h, s);
    drawTitleWords(g, s, titleTypeface, labelTypeface);
}
