#include "Artwork.h"
#include "ArtworkKit.h"

#include <memory>

// The two page backgrounds. Positions follow the widget bounds of resources/Klavex.xml: the
// pictures carry what the widgets do not draw themselves (the wooden top, the display window
// behind the program list, the tone-switch channel, the damper's slot and scale, section titles).
namespace Artwork
{
namespace
{
constexpr int pageWidth = 1024, pageHeight = 512;

// The textured page; the returned canvas draws in page coordinates at every scale.
std::unique_ptr<ScaledCanvas> metalPage (int woodHeight, juce::uint32 seed, int scale)
{
    auto canvas = std::make_unique<ScaledCanvas> (juce::Image::RGB, pageWidth, pageHeight, scale);
    auto& page = canvas->image;
    fillBrushedMetal (page, juce::Rectangle<int> (0, woodHeight, pageWidth, pageHeight - woodHeight) * scale, Palette::metal, seed, scale);
    fillWalnut (page, juce::Rectangle<int> (0, 0, pageWidth, woodHeight) * scale, seed + 100, scale);

    auto& g = canvas->g;
    const auto board = juce::Rectangle<float> (0.0f, 0.0f, (float) pageWidth, (float) woodHeight);
    drawVarnish (g, board);
    // The wooden top throws a shadow onto the panel below it.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, (float) woodHeight,
                                             juce::Colours::transparentBlack, 0.0f, (float) woodHeight + 7.0f, false));
    g.fillRect (0.0f, (float) woodHeight, (float) pageWidth, 7.0f);
    return canvas;
}

juce::Font headingFont() { return Fonts::caption (14.0f); }

void drawToneSwitchChannel (juce::Graphics& g)
{
    // The six tabs (btn_Brilliant .. btn_AB) stand side by side at x 52..484, y 294..458.
    drawRecess (g, { 44.0f, 286.0f, 448.0f, 180.0f }, 4.0f, Palette::recess);
    drawHeading (g, "TONE", headingFont(), { 56.0f, 264.0f, 280.0f, 16.0f }, Palette::print);
    drawHeading (g, "PICKUPS", headingFont(), { 348.0f, 264.0f, 132.0f, 16.0f }, Palette::print);
}

void drawDamperSlot (juce::Graphics& g)
{
    // sld_Damper: 544, 264, 30 x 222 with a 66-pixel cap, so the cap's centre line travels
    // from y 453 (value 0) up to y 297 (value 1).
    drawHeading (g, "DAMPER", headingFont(), { 512.0f, 246.0f, 94.0f, 16.0f }, Palette::print);
    drawRecess (g, { 555.0f, 276.0f, 8.0f, 198.0f }, 3.0f, juce::Colours::black);

    const float top = 297.0f, bottom = 453.0f;
    for (int i = 0; i <= 10; ++i)
    {
        const auto y = juce::jmap ((float) i, 0.0f, 10.0f, bottom, top);
        const auto length = (i % 5 == 0) ? 9.0f : 5.0f;
        g.setColour (Palette::printDim);
        g.fillRect (541.0f - length, y - 0.5f, length, 1.0f);
        g.fillRect (577.0f, y - 0.5f, length, 1.0f);
    }
    const auto font = Fonts::caption (12.0f);
    drawPrintedText (g, "10", font, { 508.0f, top - 7.0f, 20.0f, 14.0f }, juce::Justification::centredRight, Palette::printDim);
    drawPrintedText (g, "5", font, { 508.0f, 375.0f - 7.0f, 20.0f, 14.0f }, juce::Justification::centredRight, Palette::printDim);
    drawPrintedText (g, "0", font, { 508.0f, bottom - 7.0f, 20.0f, 14.0f }, juce::Justification::centredRight, Palette::printDim);
}

void drawCowbellMark (juce::Graphics& g)
{
    // btn_Cowbell is an invisible click area at 0, 480, 32 x 32: a faint bell marks it.
    juce::Path bell;
    bell.startNewSubPath (12.0f, 488.0f);
    bell.lineTo (20.0f, 488.0f);
    bell.lineTo (24.0f, 502.0f);
    bell.lineTo (8.0f, 502.0f);
    bell.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (bell, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (Palette::printDim.withAlpha (0.35f));
    g.strokePath (bell, juce::PathStrokeType (1.2f));
    g.fillEllipse (14.5f, 502.5f, 3.0f, 3.0f);
}
} // namespace

juce::Image paintMainPage (int scale)
{
    constexpr int woodHeight = 134;
    const auto canvas = metalPage (woodHeight, 11, scale);
    auto& g = canvas->g;

    // Product name inlaid in the wood at the top left.
    drawInlaidTitle (g, "Klavex", Fonts::title (64.0f), { 28.0f, 14.0f, 300.0f, 66.0f },
                     juce::Justification::centredLeft, 1.0f);
    drawTrackedText (g, "ELECTRIC CLAVINET MODEL", Fonts::caption (14.0f), { 31.0f, 88.0f, 300.0f, 16.0f },
                     juce::Justification::centredLeft, 2.6f, Palette::brass.withAlpha (0.85f));

    // Display window behind the menu, program list, write, previous, next and compare (x 356..782,
    // y 20..52).
    drawRecess (g, { 346.0f, 12.0f, 446.0f, 48.0f }, 5.0f, juce::Colour (0xff0e0d0c));
    // Plate behind the maker's logo (drawn by the editor at 862, 15; 150 x 50, grey at rest), the
    // volume knob and the help and settings buttons (x 865..1010, y 78..128).
    drawRecess (g, { 854.0f, 8.0f, 164.0f, 122.0f }, 6.0f, juce::Colour (0xff121110));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (864.0f, 71.0f, 144.0f, 1.0f);

    // Effect groups (WAH WAH EFFECT at 20, 140 and AMPLIFIER at 520, 140; 490 x 100 each):
    // a darker field inside each frame.
    for (auto x : { 21.0f, 521.0f })
    {
        g.setColour (Palette::metalDark.withAlpha (0.45f));
        g.fillRoundedRectangle ({ x, 149.0f, 488.0f, 90.0f }, 4.0f);
    }

    drawToneSwitchChannel (g);
    drawDamperSlot (g);
    drawHeading (g, "PHASER", headingFont(), { 606.0f, 246.0f, 88.0f, 16.0f }, Palette::print);
    drawHeading (g, "DELAY", headingFont(), { 700.0f, 246.0f, 150.0f, 16.0f }, Palette::print);
    drawHeading (g, "REVERB", headingFont(), { 860.0f, 246.0f, 150.0f, 16.0f }, Palette::print);
    drawCowbellMark (g);
    return canvas->image;
}

juce::Image paintSettingsPage (int scale)
{
    constexpr int woodHeight = 46;
    const auto canvas = metalPage (woodHeight, 23, scale);
    auto& g = canvas->g;

    drawHeading (g, "GLOBAL OPTIONS", headingFont(), { 10.0f, 58.0f, 410.0f, 16.0f }, Palette::print);

    // Group EXTRA SOUND PARAMETERS at 430, 50, 510 x 450.
    g.setColour (Palette::metalDark.withAlpha (0.45f));
    g.fillRoundedRectangle ({ 431.0f, 59.0f, 508.0f, 440.0f }, 4.0f);

    // Beneath the pickup feedback knob and its warning (lbl_FeedbackWarning).
    const auto note = Fonts::body (11.0f);
    drawPrintedText (g, "Turned up, the strings", note, { 780.0f, 262.0f, 160.0f, 14.0f },
                     juce::Justification::centred, Palette::printDim);
    drawPrintedText (g, "ring on and howl.", note, { 780.0f, 276.0f, 160.0f, 14.0f },
                     juce::Justification::centred, Palette::printDim);

    for (auto corner : { juce::Point<float> { 10.0f, 502.0f }, juce::Point<float> { 1014.0f, 502.0f } })
        drawScrew (g, corner, 4.0f, corner.x * 0.013f);
    return canvas->image;
}
} // namespace Artwork
