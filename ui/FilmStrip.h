#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// A film strip is one picture holding equally sized frames stacked from top to bottom (or, for
// the slide selector, side by side). Frame numbers are always kept inside the strip.
namespace FilmStrip
{
/** The frame count of a layout, at least the minimum the widget needs and never more frames than
    the picture has rows (or columns), so every frame is at least one pixel. */
inline int clampFrames (int frames, int minimum, int pictureExtent)
{
    return juce::jlimit (minimum, juce::jmax (minimum, pictureExtent), frames);
}

/** frame = (int) ((frames - 1) x proportion), inside 0 .. frames - 1 (NaN gives 0). */
inline int frameForProportion (double proportion, int frames)
{
    const auto frame = (double) (frames - 1) * proportion;
    if (! (frame > 0.0))
        return 0;
    return frame >= (double) (frames - 1) ? frames - 1 : (int) frame;
}

/** Rows k x frameHeight onwards of a vertical strip. */
inline juce::Rectangle<int> verticalFrame (int frame, int frameWidth, int frameHeight)
{
    return { 0, frame * frameHeight, frameWidth, frameHeight };
}

/** Draws a frame of a vertical strip at (0, 0) in its own size. */
inline void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int frameWidth, int frameHeight)
{
    g.drawImage (strip, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}
} // namespace FilmStrip
