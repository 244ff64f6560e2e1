#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A push button of one picture, drawn scaled to the button at a fixed opacity. A release after a
    drag is no click. */
class SingleFrameImgButton : public juce::Component
{
public:
    SingleFrameImgButton (const juce::Image& picture, float opacity);

    std::function<void()> onClick;

    float getOpacity() const noexcept { return opacity; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Image picture;
    float opacity;
};
