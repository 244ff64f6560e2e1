#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Slides a horizontal strip of pictures: the user drags it, and 200 ms after it stops it glides
    to rest on a whole picture, reporting the new picture index once. */
class QelImageSlideSelector : public juce::Viewport, private juce::Timer
{
public:
    QelImageSlideSelector (const juce::Image& strip, int frames, bool showArrows, juce::Colour arrowColour);
    ~QelImageSlideSelector() override;

    std::function<void (int index)> onChange;

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getFrameCount() const noexcept { return frameCount; }
    bool isSettling() const { return isTimerRunning(); }

    /** External setting: picture (frames - 1) x value (clamped to 0..1), glided to without report. */
    void setValue (double value);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void timerCallback() override;

private:
    int targetOffset = 0;
    int currentIndex = 0;
    int frameCount;
    int frameWidth;
    int frameHeight;
    bool draggedByUser = false;
    bool showArrows;
    juce::Colour arrowColour;
    juce::ImageComponent stripHolder;
    juce::ComponentAnimator animator;
};
