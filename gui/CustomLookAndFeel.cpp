#include "CustomLookAndFeel.h"

#include "DinCondTypefaces.h"
#include "LookResources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every instance alive, oldest first (message thread only): when the desktop's
// default goes away, the newest remaining one takes its place.
std::vector<CustomLookAndFeel*>& liveInstances()
{
    static std::vector<CustomLookAndFeel*> instances;
    return instances;
}
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
{
    typeface = loadEmbeddedTypeface(dinCondMediumData, (std::size_t)dinCondMediumDataSize);

    setColour(juce::PopupMenu::backgroundColourId, juce::Colours::lightgrey);
    setColour(juce::PopupMenu::highlightedBackgroundColourId,
              juce::Colour((juce::uint8)195, (juce::uint8)93, (juce::uint8)25, (juce::uint8)230));

    liveInstances().push_back(this);
}

CustomLookAndFeel::~CustomLookAndFeel()
{
    auto& live = liveInstances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());

    // The desktop only points at its default look-and-feel: never leave it pointing here.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        auto& desktop = juce::Desktop::getInstance();

        if (&desktop.getDefaultLookAndFeel() == this)
            desktop.setDefaultLookAndFeel(live.empty() ? nullptr : live.back());
    }

    typeface = nullptr;
}

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont(const juce::Font&)
{
    return typeface;
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    // Follows the main display's dpi; without a display JUCE reports none, so 96 stands in.
    double dpi = 96.0;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        dpi = display->dpi;

    const auto dpiScale = (float)(dpi / 96.0);
    return juce::Font(16.0f * dpiScale);
}

void CustomLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float /*minSliderPos*/, float /*maxSliderPos*/,
                                         juce::Slider::SliderStyle /*style*/, juce::Slider& slider)
{
    const auto centreX = (float)(x + width * 0.5);
    const auto centreY = (float)(y + height * 0.5);
    const auto rounded = [](float thickness)
    { return juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded); };

    g.setColour(juce::Colour((juce::uint8)75, (juce::uint8)60, (juce::uint8)60, (juce::uint8)255));

    juce::Path vertical;
    vertical.startNewSubPath(centreX, (float)y);
    vertical.lineTo(centreX, (float)(y + height));
    g.strokePath(vertical, rounded(2.0f));

    juce::Path horizontal;
    horizontal.startNewSubPath((float)x, centreY);
    horizontal.lineTo((float)(x + width), centreY);
    g.strokePath(horizontal, rounded(1.0f));

    g.setColour(slider.findColour(juce::Slider::thumbColourId, false).withAlpha(1.0f));

    // y + sliderPos in float, then the product with 0.95 in double.
    const float valueEnd = (float)y + sliderPos;
    juce::Path value;
    value.startNewSubPath(centreX, centreY);
    value.lineTo(centreX, (float)((double)valueEnd * 0.95));
    g.strokePath(value, rounded(3.0f));
}

void CustomLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float,
                                                   juce::Slider::SliderStyle, juce::Slider&)
{
}

void CustomLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider& slider)
{
    // A proportion that is not a finite number (a slider holding NaN) would put
    // the pointer and the value arc at NaN coordinates: NaN draws at the start,
    // the infinities at their ends. Finite proportions are drawn as given.
    if (std::isnan(sliderPosProportional))
        sliderPosProportional = 0.0f;
    else if (std::isinf(sliderPosProportional))
        sliderPosProportional = sliderPosProportional > 0.0f ? 1.0f : 0.0f;

    const float strokeWidth = (float)width * 0.075f;
    // Integer halves first, then the float stroke width comes off.
    const float radius = (float)std::min(width / 2, height / 2) - strokeWidth;
    const float centreX = (float)width * 0.5f + (float)x;
    const float centreY = (float)height * 0.5f + (float)y;
    const float arcX = centreX - radius;
    const float arcY = centreY - radius;
    const float arcDiameter = 2.0f * radius;
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Disc: the height also loses 0.02 of the width, not of the height.
    juce::Path disc;
    disc.addEllipse((float)(x + 0.01 * width), (float)(y + 0.01 * width), (float)(width - 0.02 * width),
                    (float)(height - 0.02 * width));
    disc.applyTransform(juce::AffineTransform::scale(0.35f, 0.35f, centreX, centreY));

    // Pointer: a wedge, narrow end on the top edge, before it turns to the angle.
    const int right = x + width;
    const int bottom = y + height;
    juce::Path pointer;
    pointer.startNewSubPath((float)(x + 0.45 * width), (float)y);
    pointer.lineTo((float)(right - 0.45 * width), (float)y);
    pointer.lineTo((float)(right - 0.3 * width), (float)bottom);
    pointer.lineTo((float)(x + 0.3 * width), (float)bottom);
    pointer.closeSubPath();
    pointer.applyTransform(juce::AffineTransform::scale(0.7f, 0.7f, centreX, centreY));
    pointer.applyTransform(juce::AffineTransform::rotation(angle, centreX, centreY));

    g.setColour(darkGreyColour);
    g.fillPath(disc);
    g.fillPath(pointer);

    const juce::PathStrokeType arcStroke(strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    g.setColour(slider.findColour(juce::Slider::rotarySliderOutlineColourId, false).withAlpha(0.1f));
    juce::Path backgroundArc;
    backgroundArc.addArc(arcX, arcY, arcDiameter, arcDiameter, rotaryStartAngle, rotaryEndAngle, true);
    g.strokePath(backgroundArc, arcStroke);

    g.setColour(slider.findColour(juce::Slider::rotarySliderFillColourId, false).withAlpha(1.0f));
    juce::Path valueArc;
    valueArc.addArc(arcX, arcY, arcDiameter, arcDiameter, rotaryStartAngle, angle, true);
    g.strokePath(valueArc, arcStroke);
}
