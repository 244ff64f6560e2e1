#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A push button of one picture, drawn scaled to the button at a fixed opacity. A release after a
    drag is no click. A momentary button (one with onPress) reports its press and its release
    instead of clicks, and is drawn at full opacity while held. */
class SingleFrameImgButton : public juce::Component
{
public:
    SingleFrameImgButton (const juce::Image& picture, float opacity);

    std::function<void()> onClick;
    std::function<void (bool held)> onPress;

    bool isHeld() const noexcept { return held; }

    float getOpacity() const noexcept { return opacity; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Image picture;
    float opacity;
    bool held = false;
};
