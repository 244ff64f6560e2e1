#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A meter drawn as a needle film strip over an optional background picture. */
class NeedleVuMeter : public juce::Component
{
public:
    NeedleVuMeter (const juce::Image& background, const juce::Image& needleStrip, int frames);

    /** Needle frame (frames - 1) x value, kept inside the strip. */
    void setValue (double value);
    int getCurrentFrame() const noexcept { return currentFrame; }
    int getFrameCount() const noexcept { return frameCount; }

    void paint (juce::Graphics&) override;

private:
    juce::Image background;
    juce::Image needleStrip;
    int frameCount;
    int currentFrame = 0;
    int frameWidth;
    int frameHeight;
};
