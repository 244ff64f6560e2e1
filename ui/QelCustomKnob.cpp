/*
 * Draws a rotary slider as a shadowed round face with a centred text, a rim and a notch pointing
 * at the value. The slider installs its own look-and-feel member and takes it off again before
 * that member is destroyed.
 */
#include "ui/QelCustomKnob.h"

#include <cmath>

QelCustomKnob::MyKnobLF::MyKnobLF()
{
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff404040));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff606060));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffabab2a));
}

void QelCustomKnob::MyKnobLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                                float startAngle, float endAngle, juce::Slider& slider)
{
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    // Example: a 60 x 50 knob gives min(30, 25) - 4 = 21. A knob less than 10 pixels in either
    // side gets no radius and draws nothing.
    const auto r = (float) radiusFor (width, height);
    if (r <= 0.0f)
        return;

    const juce::Rectangle<float> face (cx - r, cy - r, 2.0f * r, 2.0f * r);
    juce::Path circle;
    circle.addEllipse (face);

    // The shadow is drawn first, so the filled face covers all of it except the offset fringe.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), 10, { 2, 2 }).drawForPath (g, circle);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillEllipse (face);

    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    g.setFont (12.0f);
    g.drawText (innerLabel, (int) (cx - r), (int) (cy - r), (int) (2.0f * r), (int) (2.0f * r), juce::Justification::centred, true);

    g.setColour (slider.findColour (juce::Slider::textBoxOutlineColourId));
    g.drawEllipse (face, 1.0f);

    // A damaged range or rotary setting can make the angle meaningless: then no notch is drawn.
    const auto angle = startAngle + juce::jlimit (0.0f, 1.0f, position) * (endAngle - startAngle);
    if (! std::isfinite (angle))
        return;
    juce::Path notch;
    // A 3-pixel bar runs from the rim inward over 30% of the radius, built pointing straight up
    // around the origin. The rotation turns it to the angle, and only then is it moved to the
    // centre.
    notch.addRectangle (-1.5f, -r, 3.0f, 0.3f * r);
    notch.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (notch);
}

QelCustomKnob::QelCustomKnob()
{
    setLookAndFeel (&knobLookAndFeel);
}

QelCustomKnob::~QelCustomKnob()
{
    // The member look-and-feel is detached here because members are destroyed before the Slider
    // base, which would still point at it.
    setLookAndFeel (nullptr);
}
