/*
 * Draws the tone-switch rocker tabs and the damper slider's cap. paintToneTab lays out one tab in
 * a fixed 72 × 164 frame and maps that frame onto any area by a transform, so one drawing serves
 * both the full-size strips and the splash's miniatures. Each half of the tab goes through
 * paintFace, and the lamp through paintLamp.
 */
#include "Artwork.h"
#include "ArtworkKit.h"

namespace Artwork
{
namespace
{
constexpr float frameWidth = 72.0f, frameHeight = 164.0f;

// The tab's two faces meet at the pivot; the pressed face tilts away from the player and falls
// into shadow, the other one stands out and catches the light from above.
void paintFace (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour body, bool raised, bool upper)
{
    // Shading runs from the face's outer edge to the pivot.
    const auto outer = raised ? body.brighter (0.22f) : body.darker (0.75f);
    const auto atPivot = raised ? body.darker (0.08f) : body.darker (0.45f);
    // The outer edge is the top of the upper face and the bottom of the lower one; both gradient x
    // values are 0, so the shading runs only vertically.
    const auto outerY = upper ? face.getY() : face.getBottom();
    const auto pivotY = upper ? face.getBottom() : face.getY();
    g.setGradientFill (juce::ColourGradient (outer, 0.0f, outerY, atPivot, 0.0f, pivotY, false));
    g.fillRect (face);

    if (raised)
    {
        // A soft sheen down the left of the raised face, as on moulded plastic.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), face.getX() + 4.0f, 0.0f,
                                    juce::Colours::white.withAlpha (0.0f), face.getX() + 28.0f, 0.0f, false);
        // Transparent at x+4 and at x+28, with a 13 % white peak at 0.45 of the way, near x+14.8.
        sheen.addColour (0.45, juce::Colours::white.withAlpha (0.13f));
        g.setGradientFill (sheen);
        g.fillRect (face);
    }
    else
    {
        // The raised half throws a shadow across the pressed one, next to the pivot.
        const auto pivotEdge = upper ? face.getBottom() : face.getY();
        // The shadow fades over 22 units from the pivot into the pressed face, upward on an upper
        // face and downward on a lower one.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), 0.0f, pivotEdge,
                                                 juce::Colours::transparentBlack, 0.0f,
                                                 pivotEdge + (upper ? -22.0f : 22.0f), false));
        g.fillRect (face);
    }

    // Side walls of the tab: slightly darker strips that give it thickness.
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRect (face.withWidth (3.0f));
    g.fillRect (face.withLeft (face.getRight() - 3.0f));

    if (raised)
    {
        // The raised face's outer edge catches the light.
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // A 2-unit highlight along the top of an upper face or the bottom 2 units of a lower one,
        // inset 3 units to clear the side walls.
        const auto edgeY = upper ? face.getY() : face.getBottom() - 2.0f;
        g.fillRect (face.getX() + 3.0f, edgeY, face.getWidth() - 6.0f, 2.0f);
    }
}

void paintLamp (juce::Graphics& g, juce::Point<float> centre, bool on)
{
    const auto radius = 4.5f;
    const auto lamp = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillEllipse (lamp.expanded (1.5f));
    if (on)
    {
        // The glow is radial, fading out 11 units from the centre, and is filled over a 23-unit
        // circle so it spills past the lamp.
        g.setGradientFill (juce::ColourGradient (Palette::lampOn.withAlpha (0.6f), centre.x, centre.y,
                                                 Palette::lampOn.withAlpha (0.0f), centre.x + 11.0f, centre.y, true));
        g.fillEllipse (lamp.expanded (7.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe0b0), centre.x - 1.0f, centre.y - 1.5f,
                                                 Palette::lampOn, centre.x + radius, centre.y + radius, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Palette::lampOff.brighter (0.4f), centre.x - 1.0f, centre.y - 1.5f,
                                                 Palette::lampOff.darker (0.5f), centre.x + radius, centre.y + radius, true));
    }
    g.fillEllipse (lamp);
}
} // namespace

const std::vector<ToneTab>& toneTabs()
{
    // Built once on first call and kept for the program's life. The order matters because the
    // strip file names and the splash's lit pattern refer to tabs by index.
    static const std::vector<ToneTab> tabs {
        { "BRILLIANT", juce::Colour (0xffb8322a), juce::Colour (0xfffff4e6) },
        { "TREBLE",    juce::Colour (0xffd9731f), juce::Colour (0xff1c1410) },
        { "MEDIUM",    juce::Colour (0xffe3b628), juce::Colour (0xff1c1410) },
        { "SOFT",      juce::Colour (0xffe6dfcb), juce::Colour (0xff1c1410) },
        { "C / D",     juce::Colour (0xff3b3836), juce::Colour (0xfff2e8d2) },
        { "A / B",     juce::Colour (0xff3b3836), juce::Colour (0xfff2e8d2) },
    };
    return tabs;
}

void paintToneTab (juce::Graphics& g, juce::Rectangle<float> area, const ToneTab& tab, bool on)
{
    // Restores the caller's transform and fill afterwards, since the transform below is added on
    // top of the caller's.
    juce::Graphics::ScopedSaveState state (g);
    // Scales before translating: a frame point (x, y) lands at (area.x + x · w/72, area.y + y ·
    // h/164), so a 36 × 82 splash tab is drawn at half size.
    g.addTransform (juce::AffineTransform::scale (area.getWidth() / frameWidth, area.getHeight() / frameHeight)
                        .translated (area.getX(), area.getY()));

    g.setColour (Palette::recess);
    g.fillRect (0.0f, 0.0f, frameWidth, frameHeight);

    // The pivot sits 78 units below the body's top, at y 84, which gives an upper face 78 high and
    // a lower face 74 high.
    const juce::Rectangle<float> body (5.0f, 6.0f, 62.0f, 152.0f);
    const auto pivot = body.getY() + 78.0f;
    const auto upper = body.withBottom (pivot);
    const auto lower = body.withTop (pivot);

    // Shadow that the tab casts into its slot.
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (body.expanded (2.0f).translated (0.0f, 2.0f), 3.0f);

    // A lit tab presses its upper face and raises its lower one; an unlit tab does the reverse.
    paintFace (g, upper, tab.body, ! on, true);
    paintFace (g, lower, tab.body, on, false);

    // The fold at the pivot.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (body.getX(), pivot - 1.0f, body.getWidth(), 2.0f);

    const auto captionArea = juce::Rectangle<float> (body.getX() + 2.0f, upper.getY() + 14.0f, body.getWidth() - 4.0f, 18.0f);
    g.setFont (Fonts::caption (14.0f));
    g.setColour (tab.ink.withMultipliedAlpha (on ? 0.8f : 1.0f));
    // The caption stays on one line and is squeezed horizontally down to 70 % before it gets cut.
    g.drawFittedText (tab.caption, captionArea.toNearestInt(), juce::Justification::centred, 1, 0.7f);

    paintLamp (g, { body.getCentreX(), lower.getBottom() - 18.0f }, on);
}

juce::Image paintToneTabStrip (const ToneTab& tab, int scale)
{
    // A 72 × 328 unit image: the unlit tab fills the top half and the lit tab fills the bottom.
    ScaledCanvas strip (juce::Image::ARGB, (int) frameWidth, (int) frameHeight * 2, scale);
    paintToneTab (strip.g, { 0.0f, 0.0f, frameWidth, frameHeight }, tab, false);
    paintToneTab (strip.g, { 0.0f, frameHeight, frameWidth, frameHeight }, tab, true);
    return strip.image;
}

juce::Image paintDamperThumb (int scale)
{
    // Sized 30 × 66, matching the slider's width and its cap height; the cap body is inset one
    // unit on each side.
    ScaledCanvas thumb (juce::Image::ARGB, 30, 66, scale);
    auto& g = thumb.g;
    const juce::Rectangle<float> cap (1.0f, 1.0f, 28.0f, 64.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (cap.translated (0.0f, 1.0f), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4642), 0.0f, cap.getY(),
                                             juce::Colour (0xff121110), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 4.0f);

    // Finger grooves above and below the index line.
    for (float y = cap.getY() + 6.0f; y < cap.getBottom() - 5.0f; y += 4.0f)
    {
        // Grooves fall at y 7, 11, … 59. This check skips 31 and 35, which lie within 6 units of
        // the centre at 33, leaving twelve grooves.
        if (std::abs (y - cap.getCentreY()) < 6.0f)
            continue;
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (cap.getX() + 3.0f, y, cap.getWidth() - 6.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (cap.getX() + 3.0f, y + 1.0f, cap.getWidth() - 6.0f, 1.0f);
    }

    g.setColour (Palette::print);
    g.fillRect (cap.getX() + 2.0f, cap.getCentreY() - 1.5f, cap.getWidth() - 4.0f, 3.0f);

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (cap.reduced (0.5f), 4.0f, 1.0f);
    return thumb.image;
}
} // namespace Artwork
