/*
 * Draws a flat horizontal bar with a thumb. In mobile style a drag moves the value only once it
 * has proved horizontal, so vertical swipes stay with an enclosing scrolling view until the
 * release resets the decision.
 */
#include "ui/QelCustomSlider.h"

QelCustomSlider::QelCustomSlider (juce::Colour colour, bool mobile, int width, int thumb)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      mobileStyle (mobile),
      barColour (colour),
      trackWidth (width),
      thumbSize (thumb)
{
    // A click does not jump the value to the pointer; the value moves only by dragging.
    setSliderSnapsToMousePosition (false);
    setScrollWheelEnabled (! mobile);
}

float QelCustomSlider::getThumbX() const
{
    const auto range = getMaximum() - getMinimum();
    // A range of zero puts the thumb at the left end. Example: trackWidth 200, thumb 20 and a
    // value halfway give 2 + 176 x 0.5 = 90, leaving 2 pixels spare at each end.
    const auto proportion = range > 0.0 ? juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range) : 0.0;
    return 2.0f + (float) (trackWidth - thumbSize - 4) * (float) proportion;
}

void QelCustomSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (mobileStyle)
    {
        if (gesture == undecided)
        {
            // The vertical test comes first, so a drag that passes 2 pixels on both axes in one
            // event counts as vertical. Once decided, the gesture holds until mouseUp.
            if (std::abs (e.getDistanceFromDragStartY()) > dragThreshold)
                gesture = vertical;
            else if (std::abs (e.getDistanceFromDragStartX()) > dragThreshold)
            {
                gesture = horizontal;
                // Tells an enclosing Viewport to leave this drag alone.
                setViewportIgnoreDragFlag (true);
            }
        }
        if (gesture != horizontal)
            return;
    }

    juce::Slider::mouseDrag (e);
}

void QelCustomSlider::mouseUp (const juce::MouseEvent& e)
{
    if (mobileStyle)
    {
        gesture = undecided;
        setViewportIgnoreDragFlag (false);
    }
    juce::Slider::mouseUp (e);
}

void QelCustomSlider::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const juce::Rectangle<float> track (0.0f, 0.0f, (float) trackWidth, height);

    // Twice halved, each step truncated: 0xFFE3E8C8 gives 0xFF383A32.
    const auto trackColour = juce::Colour ((juce::uint8) (barColour.getRed() / 2 / 2), (juce::uint8) (barColour.getGreen() / 2 / 2),
                                           (juce::uint8) (barColour.getBlue() / 2 / 2), barColour.getAlpha());
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, 5.0f);

    g.setColour (barColour);
    // The thumb is inset 2 pixels at top and bottom; the outline is drawn last, over the thumb.
    g.fillRoundedRectangle (getThumbX(), 2.0f, (float) thumbSize, height - 4.0f, 5.0f);
    g.drawRoundedRectangle (track, 5.0f, 1.0f);
}
