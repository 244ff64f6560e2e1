#include "Artwork.h"
#include "ArtworkKit.h"

namespace Artwork
{
// The program's icon for desktop menus: a walnut case seen from the player's side, its key bed
// of ivory keys with black sharps, and one lit tone tab above, all on a 100-unit grid. Small sizes
// leave out the sharps, which would only blur there.
juce::Image paintAppIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    const auto s = (float) size / 100.0f;
    const auto body = juce::Rectangle<float> (4.0f, 10.0f, 92.0f, 80.0f) * s;
    const auto radius = 12.0f * s;

    {
        // The wood is filled square, then everything outside the case is cleared.
        juce::Image wood (juce::Image::ARGB, size, size, true);
        fillWalnut (wood, body.getSmallestIntegerContainer(), 17u);
        juce::Graphics g (image);
        juce::Path caseOutline;
        caseOutline.addRoundedRectangle (body, radius);
        g.saveState();
        g.reduceClipRegion (caseOutline);
        g.drawImageAt (wood, 0, 0);
        g.restoreState();
        drawVarnish (g, body);
        g.setColour (Palette::metalDark);
        g.strokePath (caseOutline, juce::PathStrokeType (juce::jmax (1.0f, 2.0f * s)));
    }

    juce::Graphics g (image);
    // The key bed: a dark recess with white keys standing in it.
    const auto bed = juce::Rectangle<float> (12.0f, 44.0f, 76.0f, 38.0f) * s;
    g.setColour (Palette::recess);
    g.fillRoundedRectangle (bed, 3.0f * s);
    constexpr int whiteKeys = 7;
    const auto keyWidth = bed.getWidth() / (float) whiteKeys;
    for (int k = 0; k < whiteKeys; ++k)
    {
        auto key = juce::Rectangle<float> (bed.getX() + keyWidth * (float) k, bed.getY(), keyWidth, bed.getHeight())
                       .reduced (juce::jmax (0.5f, 0.8f * s), 0.0f)
                       .withTrimmedBottom (2.0f * s);
        g.setColour (Palette::print);
        g.fillRoundedRectangle (key, 1.5f * s);
    }
    if (size >= 32)
    {
        for (int k : { 0, 1, 3, 4, 5 })
        {
            const auto x = bed.getX() + keyWidth * (float) (k + 1) - keyWidth * 0.3f;
            g.setColour (Palette::metalDark);
            g.fillRoundedRectangle (x, bed.getY(), keyWidth * 0.6f, bed.getHeight() * 0.58f, 1.0f * s);
        }
    }

    // The lit tone tab and the lamp beside it.
    const auto tab = juce::Rectangle<float> (18.0f, 18.0f, 22.0f, 18.0f) * s;
    g.setColour (toneTabs().front().body);
    g.fillRoundedRectangle (tab, 3.0f * s);
    g.setColour (Palette::lampOn);
    g.fillEllipse (juce::Rectangle<float> (12.0f * s, 12.0f * s).withCentre ({ 68.0f * s, 27.0f * s }));
    g.setColour (Palette::brass);
    g.fillRoundedRectangle (juce::Rectangle<float> (48.0f, 22.0f, 8.0f, 10.0f) * s, 2.0f * s);
    return image;
}
} // namespace Artwork
