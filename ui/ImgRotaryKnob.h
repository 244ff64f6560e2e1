#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob drawn from a vertical film strip: the frame follows the value. */
class ImgRotaryKnob : public juce::Slider
{
public:
    ImgRotaryKnob (const juce::Image& filmStrip, int frames);

    int getFrameCount() const noexcept { return frameCount; }
    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double) override;

private:
    juce::Image filmStrip;
    int frameCount;
    int currentFrame = 0;
    int frameWidth;
    int frameHeight;
};
