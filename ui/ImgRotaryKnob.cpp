/*
 * Draws the frame of a vertical strip that matches the slider's value, working the frame out again
 * on every paint.
 */
#include "ui/ImgRotaryKnob.h"

#include "ui/FilmStrip.h"

ImgRotaryKnob::ImgRotaryKnob (const juce::Image& strip, int frames)
    : filmStrip (strip),
      frameCount (FilmStrip::clampFrames (frames, 1, strip.getHeight())),
      frameWidth (strip.getWidth()),
      frameHeight (strip.getHeight() / frameCount)
{
    setSize (frameWidth, frameHeight);
}

void ImgRotaryKnob::paint (juce::Graphics& g)
{
    if (! isEnabled())
        g.setOpacity (0.2f);

    const auto range = getMaximum() - getMinimum();
    // The value's place in the range picks the frame: a range of 0..10, a value of 5 and 11 frames
    // give frame 5; an empty range gives frame 0.
    currentFrame = FilmStrip::frameForProportion (range != 0.0 ? (getValue() - getMinimum()) / range : 0.0, frameCount);
    FilmStrip::drawFrame (g, filmStrip, currentFrame, frameWidth, frameHeight);
}

juce::String ImgRotaryKnob::getTextFromValue (double)
{
    return juce::Slider::getTextFromValue (getValue());
}
