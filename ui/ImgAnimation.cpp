/*
 * Shows one frame of a vertical strip, chosen by setValue. Frame height is the strip height
 * divided by the clamped frame count, so 400 pixels and 10 frames give 40-pixel frames, and a
 * value of 0.55 gives frame 4.
 */
#include "ui/ImgAnimation.h"

#include "ui/FilmStrip.h"

ImgAnimation::ImgAnimation (const juce::Image& strip, int frames)
    : filmStrip (strip),
      frameCount (FilmStrip::clampFrames (frames, 1, strip.getHeight())),
      frameWidth (strip.getWidth()),
      frameHeight (strip.getHeight() / frameCount)
{
    setSize (frameWidth, frameHeight);
}

void ImgAnimation::setValue (double newValue)
{
    value = (float) newValue;
    currentFrame = FilmStrip::frameForProportion (newValue, frameCount);
    // A single frame can never change, so no repaint is needed.
    if (frameCount > 1)
        repaint();
}

void ImgAnimation::paint (juce::Graphics& g)
{
    if (filmStrip.isValid())
        FilmStrip::drawFrame (g, filmStrip, currentFrame, frameWidth, frameHeight);
    else
        g.fillAll (juce::Colours::black);
}
