/*
 * Paints a TextButton entirely by its style field: the arrow styles are filled triangles spanning
 * the whole bounds, text is centred, and the toggle style draws an outline ring with a dot inside
 * while toggled on. Hover only changes the alpha for arrows and text. Style values with no case,
 * hiddenStyle among them, paint nothing.
 */
#include "vmPresetButton.h"

vmPresetButton::vmPresetButton() = default;

vmPresetButton::~vmPresetButton() = default;

void vmPresetButton::paintButton(juce::Graphics& g, bool isMouseOverButton, bool /*isButtonDown*/)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // A fixed height: the text does not grow with the editor.
    g.setFont(16.0f);
    // Full opacity under the mouse and half otherwise; the toggle case replaces this colour.
    g.setColour(baseColour.withAlpha(isMouseOverButton ? 1.0f : 0.5f));

    switch (style)
    {
        case leftArrowStyle:
        {
            juce::Path arrow;
            arrow.startNewSubPath(0.0f, h * 0.5f);
            arrow.lineTo(w, 0.0f);
            arrow.lineTo(w, h);
            arrow.closeSubPath();
            g.fillPath(arrow);
            break;
        }

        case rightArrowStyle:
        {
            juce::Path arrow;
            arrow.startNewSubPath(w, h * 0.5f);
            arrow.lineTo(0.0f, h);
            arrow.lineTo(0.0f, 0.0f);
            arrow.closeSubPath();
            g.fillPath(arrow);
            break;
        }

        case textStyle:
            g.drawText(getButtonText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
            break;

        case toggleStyle:
        {
            // The ring keeps baseColour's own alpha, whatever the mouse does.
            g.setColour(baseColour);
            juce::Path ring;
            // The ring is inset by 1 pixel so that the 1-pixel stroke stays inside the bounds.
            ring.addEllipse(1.0f, 1.0f, (float)(getWidth() - 2), (float)(getHeight() - 2));
            g.strokePath(ring, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

            g.setColour(toggleColour);

            if (getToggleState())
                g.fillEllipse(3.0f, 3.0f, (float)(getWidth() - 6), (float)(getHeight() - 6));

            break;
        }

        default:
            break;
    }
}
