/*
 * Builds the file name of a double-size picture, checks that it fits, and draws it in place of the
 * normal picture.
 */
#include "ui/LargerPicture.h"

namespace LargerPicture
{
juce::String fileNameFor (const juce::String& fileName)
{
    // A name without a dot gets the suffix at its end; otherwise the suffix goes before the last
    // dot, so "knob.png" gives "knob_x2.png" and "a.b.png" gives "a.b_x2.png".
    if (! fileName.containsChar ('.'))
        return fileName + "_x2";
    return fileName.upToLastOccurrenceOf (".", false, false) + "_x2" + fileName.fromLastOccurrenceOf (".", true, false);
}

bool fits (const juce::Image& picture, const juce::Image& larger)
{
    return picture.isValid() && larger.isValid() && larger.getWidth() == 2 * picture.getWidth()
           && larger.getHeight() == 2 * picture.getHeight();
}

void draw (juce::Graphics& g, const juce::Image& picture, const juce::Image& larger,
           juce::Rectangle<int> destination, juce::Rectangle<int> source)
{
    // The larger picture is used only when the screen scales above 1 and the picture is exactly
    // twice the size. The source rectangle is doubled, so (0, 40, 30, 40) reads (0, 80, 60, 80) of
    // it into the same destination.
    if (fits (picture, larger) && g.getInternalContext().getPhysicalPixelScaleFactor() > 1.001f)
    {
        // At 200 % one larger-picture pixel lands on one screen pixel: no stretching at all.
        const auto doubled = source * 2;
        g.drawImage (larger, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     doubled.getX(), doubled.getY(), doubled.getWidth(), doubled.getHeight());
        return;
    }
    g.drawImage (picture, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}
} // namespace LargerPicture
