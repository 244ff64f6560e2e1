#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A film-strip picture whose frame follows a value in 0..1. Black when the strip is missing. */
class ImgAnimation : public juce::Component
{
public:
    ImgAnimation (const juce::Image& filmStrip, int frames);

    void setValue (double value);
    float getValue() const noexcept { return value; }
    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint (juce::Graphics&) override;

private:
    juce::Image filmStrip;
    float value = 0.0f;
    int frameCount;
    int currentFrame = 0;
    int frameWidth;
    int frameHeight;
};
