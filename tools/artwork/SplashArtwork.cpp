/*
 * Paints the splash picture at a given scale: a walnut top over a brushed-metal band, the title
 * inlaid in the wood, a miniature row of tone tabs, and small print with two corner screws.
 * Everything is drawn in 674 × 348 page units through the ScaledCanvas's graphics context.
 */
#include "Artwork.h"
#include "ArtworkKit.h"

namespace Artwork
{
juce::Image paintSplash (int scale)
{
    constexpr int width = 674, height = 348, woodHeight = 206;
    ScaledCanvas canvas (juce::Image::RGB, width, height, scale);
    fillWalnut (canvas.image, juce::Rectangle<int> (0, 0, width, woodHeight) * scale, 311, scale);
    fillBrushedMetal (canvas.image, juce::Rectangle<int> (0, woodHeight, width, height - woodHeight) * scale, Palette::metal, 37, scale);

    auto& g = canvas.g;
    drawVarnish (g, { 0.0f, 0.0f, (float) width, (float) woodHeight });
    // An 8-unit shadow fades from 55 % black at the wood's lower edge to fully transparent.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, (float) woodHeight,
                                             juce::Colours::transparentBlack, 0.0f, (float) woodHeight + 8.0f, false));
    g.fillRect (0.0f, (float) woodHeight, (float) width, 8.0f);

    drawInlaidTitle (g, "Klavex", Fonts::title (120.0f), { 0.0f, 28.0f, (float) width, 120.0f },
                     juce::Justification::centred, 2.0f);
    drawTrackedText (g, "ELECTRIC CLAVINET MODEL", Fonts::caption (20.0f), { 0.0f, 160.0f, (float) width, 22.0f },
                     juce::Justification::centred, 5.0f, Palette::brass);

    // The tone-switch row in miniature, in a slot of its own.
    const auto tabWidth = 36.0f, tabHeight = 82.0f;
    // Centres the six 36-unit tabs: (674 − 216) / 2 = 229, so the row spans x 229..445.
    const auto rowX = ((float) width - 6.0f * tabWidth) * 0.5f, rowY = 228.0f;
    drawRecess (g, { rowX - 5.0f, rowY - 5.0f, 6.0f * tabWidth + 10.0f, tabHeight + 10.0f }, 3.0f, Palette::recess);
    const auto& tabs = toneTabs();
    // The test i % 3 != 1 lights tabs 0, 2, 3 and 5 and leaves TREBLE and C / D unlit.
    for (size_t i = 0; i < tabs.size(); ++i)
        paintToneTab (g, { rowX + (float) i * tabWidth, rowY, tabWidth, tabHeight }, tabs[i], i % 3 != 1);

    const auto smallPrint = Fonts::caption (13.0f);
    drawTrackedText (g, "VERSION 1.0.0", smallPrint, { 20.0f, 322.0f, 200.0f, 16.0f },
                     juce::Justification::centredLeft, 1.5f, Palette::printDim);
    drawTrackedText (g, "ORVANTA", smallPrint, { (float) width - 220.0f, 322.0f, 200.0f, 16.0f },
                     juce::Justification::centredRight, 3.0f, Palette::printDim);
    // The last argument is derived from x: 0.24 for the left screw and 13.24 for the right.
    for (auto x : { 12.0f, (float) width - 12.0f })
        drawScrew (g, { x, 12.0f }, 4.0f, x * 0.02f);
    return canvas.image;
}
} // namespace Artwork
