#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat horizontal bar slider. The mouse wheel moves it, as it moves the knobs (each wheel step
    is one change gesture, as a drag is). In mobile style a drag first decides whether it is
    vertical (left to an enclosing scrolling view) or horizontal (moves the value), and the wheel
    is left to the scrolling view. */
class QelCustomSlider : public juce::Slider
{
public:
    QelCustomSlider (juce::Colour barColour, bool mobileStyle, int trackWidth, int thumbSize);

    /** Left edge of the thumb for the current value. */
    float getThumbX() const;
    juce::Colour getBarColour() const noexcept { return barColour; }

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    enum Gesture { undecided = 0, vertical = 1, horizontal = 2 };

    int dragThreshold = 2;
    bool mobileStyle;
    juce::Colour barColour;
    int trackWidth;
    int thumbSize;
    int gesture = undecided;
};
