#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A button drawn from a vertical film strip. Latching: toggles on release (frame 0 off, the last
    frame on, frame 1 while held when there are 3 or more). Momentary: frame 1 while held, and
    onClick on release. Reversed swaps the pictures. Right-click or Ctrl-click never presses it. */
class ImgToggleButton : public juce::ToggleButton
{
public:
    ImgToggleButton (const juce::Image& filmStrip, int frames, bool latch, bool reversed);

    std::function<void (const juce::MouseEvent&)> onPopupClick;
    std::function<void (const juce::MouseEvent&)> onMouseUpObserver;

    bool isLatching() const noexcept { return latch; }
    /** The strip painted at twice its size, drawn instead where it is sharper (ignored unless it
        is exactly twice the size). */
    void setLargerStrip (const juce::Image& strip) { largerStrip = strip; }
    int getFrameCount() const noexcept { return frameCount; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool latch;
    bool pressed = false;
    bool reversed;
    juce::Image filmStrip;
    juce::Image largerStrip;
    int frameCount;
    int currentFrame = 0;
    int frameWidth;
    int frameHeight;
};
