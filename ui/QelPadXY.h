#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A two-axis pad: a knob picture follows the pointer over an optional background picture, and
    the knob's place reports two values (x grows rightwards, y downwards). */
class QelPadXY : public juce::Component
{
public:
    QelPadXY (const juce::Image& background, const juce::Image& knob, int marginX, int marginY);

    std::function<void (float x, float y)> onMove;
    std::function<void (const juce::MouseEvent&)> onMouse;

    /** Places the knob where these values put it (no report). */
    void setValues (float x, float y);
    float getValueX() const noexcept { return valueX; }
    float getValueY() const noexcept { return valueY; }
    juce::Point<int> getKnobPosition() const noexcept { return { knobX, knobY }; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void moveKnobTo (juce::Point<int> pointer);
    /** The span of knob positions that covers the value range on one axis (never 0). */
    static int valueSpan (int size, int margin, int offset, int knobSize);

    juce::Image background;
    juce::Image knob;
    int knobX = 0, knobY = 0;
    float minimum = 0.0f, maximum = 1.0f;
    int knobOffsetX = 0, knobOffsetY = 0;
    int knobWidth, knobHeight;
    float valueX = 0.5f, valueY = 0.5f;
    int marginX, marginY;
};
