#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The artwork holds every picture twice: as the layout names it ("background.png") and painted at
// twice its size ("background_x2.png"). Where a component's pixel covers more than one pixel of the
// screen (the editor zoomed above 100 %, or a display scaled by the host), the larger picture is
// drawn in its place, so edges stay as sharp as at 100 % instead of being stretched.
namespace LargerPicture
{
/** "background.png" -> "background_x2.png". */
juce::String fileNameFor (const juce::String& fileName);

/** True when `larger` is `picture` at exactly twice its size. */
bool fits (const juce::Image& picture, const juce::Image& larger);

/** Draws the `source` rectangle of `picture` into `destination` (component coordinates); from
    `larger` (source doubled) when it fits and the graphics puts more than one screen pixel on
    each component pixel. */
void draw (juce::Graphics& g, const juce::Image& picture, const juce::Image& larger,
           juce::Rectangle<int> destination, juce::Rectangle<int> source);

/** A page background: its picture fills the component, from the larger one where that is sharper. */
class PageBackground : public juce::ImageComponent
{
public:
    juce::Image larger;

    void paint (juce::Graphics& g) override
    {
        draw (g, getImage(), larger, getLocalBounds(), getImage().getBounds());
    }
};
} // namespace LargerPicture
