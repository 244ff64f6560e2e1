/*
 * Shows a value as one frame of a vertically stacked needle strip drawn over an optional
 * background; setValue picks the frame and repaints it.
 */
#include "ui/NeedleVuMeter.h"

#include "ui/FilmStrip.h"

NeedleVuMeter::NeedleVuMeter (const juce::Image& backgroundPicture, const juce::Image& strip, int frames)
    : background (backgroundPicture),
      needleStrip (strip),
      frameCount (FilmStrip::clampFrames (frames, 1, strip.getHeight())),
      frameWidth (strip.getWidth()),
      frameHeight (strip.getHeight() / frameCount)
{
    setSize (frameWidth, frameHeight);
}

void NeedleVuMeter::setValue (double value)
{
    currentFrame = FilmStrip::frameForProportion (value, frameCount);
    repaint();
}

void NeedleVuMeter::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    FilmStrip::drawFrame (g, needleStrip, currentFrame, frameWidth, frameHeight);
}
