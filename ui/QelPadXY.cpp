/*
 * Turns the pointer's place into a knob picture position clamped inside the margins, and that
 * position into two values in the 0 to 1 range. setValues runs the same mapping the other way
 * without calling back.
 */
#include "ui/QelPadXY.h"

QelPadXY::QelPadXY (const juce::Image& backgroundPicture, const juce::Image& knobPicture, int xMargin, int yMargin)
    : background (backgroundPicture),
      knob (knobPicture),
      knobWidth (knobPicture.getWidth()),
      knobHeight (knobPicture.getHeight()),
      marginX (xMargin),
      marginY (yMargin)
{
}

int QelPadXY::valueSpan (int size, int margin, int offset, int knobSize)
{
    // Example: width 200, margin 10, no offset and a knob of 20 give 200 - 30 - 0 - 10 = 160. A
    // span of 0 becomes 1, so the divisions below never divide by zero.
    const auto span = size - 3 * margin - offset - knobSize / 2;
    return span != 0 ? span : 1;
}

void QelPadXY::setValues (float x, float y)
{
    valueX = x;
    valueY = y;
    const auto range = maximum - minimum;
    // With the span of 160 and a margin of 10, an x of 0.5 puts the knob at 10 + 80 = 90.
    knobX = marginX + (int) ((x - minimum) * (float) valueSpan (getWidth(), marginX, knobOffsetX, knobWidth) / range);
    knobY = marginY + (int) ((y - minimum) * (float) valueSpan (getHeight(), marginY, knobOffsetY, knobHeight) / range);
    repaint();
}

void QelPadXY::moveKnobTo (juce::Point<int> pointer)
{
    const auto place = [] (int p, int size, int margin, int halfKnobAndOffset)
    {
        // Clamps to the margin at the low end and to size - 2 x margin - half knob - offset at the
        // high end: width 200, margin 10 and a knob of 20 give 170 at most.
        return p < margin ? margin : juce::jmin (p, size - 2 * margin - halfKnobAndOffset);
    };

    knobX = place (pointer.x - (knobWidth / 2 + knobOffsetX), getWidth(), marginX, knobWidth / 2 + knobOffsetX);
    knobY = place (pointer.y - (knobHeight / 2 + knobOffsetY), getHeight(), marginY, knobHeight / 2 + knobOffsetY);
    repaint();

    const auto range = maximum - minimum;
    // A knob at 170 reads back as (170 - 10) / 160 = 1.0, and a knob at the margin reads back as
    // 0.
    valueX = (float) (knobX - marginX) * range / (float) valueSpan (getWidth(), marginX, knobOffsetX, knobWidth) + minimum;
    valueY = (float) (knobY - marginY) * range / (float) valueSpan (getHeight(), marginY, knobOffsetY, knobHeight) + minimum;

    if (onMove != nullptr)
        onMove (valueX, valueY);
}

void QelPadXY::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<QelPadXY> self (this);
    moveKnobTo (e.getPosition());
    // onMove may delete the pad, so the safe pointer is checked before onMouse is called.
    if (self != nullptr && onMouse != nullptr)
        onMouse (e);
}

void QelPadXY::mouseDrag (const juce::MouseEvent& e)
{
    moveKnobTo (e.getPosition());
}

void QelPadXY::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<QelPadXY> self (this);
    moveKnobTo (e.getPosition());
    if (self != nullptr && onMouse != nullptr)
        onMouse (e);
}

void QelPadXY::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    g.drawImageAt (knob, knobX, knobY);
}
