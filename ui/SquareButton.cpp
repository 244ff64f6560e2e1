/*
 * A two-state text button that handles its own mouse release. In mode 0 each undragged release
 * while enabled flips state between 0 and 1 before clickFunction runs. State 1 draws a light face
 * with black text and onText; state 0 draws a dark face with white text and offText.
 */
#include "ui/SquareButton.h"

SquareButton::SquareButton (const juce::String& buttonText, int buttonMode)
    : juce::Button (buttonText), mode (buttonMode), onText (buttonText), offText (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareButton::mouseUp (const juce::MouseEvent& e)
{
    // The look is reset from the hover state before the enabled and drag checks, so a pressed look
    // never sticks.
    setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
    if (! isEnabled() || e.mouseWasDraggedSinceMouseDown())
        return;

    if (mode == 0)
        state = 1 - state;

    // clickFunction may delete this button; the SafePointer then reads null and the repaint is
    // skipped.
    juce::Component::SafePointer<SquareButton> self (this);
    if (clickFunction != nullptr)
        clickFunction();
    if (self != nullptr)
        repaint();
}

void SquareButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (state == 1 ? 0xfffffafa : 0xff404244));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    if (icon.isValid())
    {
        const auto side = juce::jmin (getWidth(), getHeight());
        g.drawImage (icon, juce::Rectangle<float> (0.0f, 0.0f, (float) side, (float) side));
    }

    g.setColour (! isEnabled() ? juce::Colours::grey : (state == 1 ? juce::Colours::black : juce::Colours::white));
    // Text is 60% of the height, at most 14.
    g.setFont (juce::jmin (0.6f * (float) getHeight(), 14.0f));
    g.drawFittedText (state == 1 ? onText : offText, getLocalBounds(), juce::Justification::centred, 1);
}
