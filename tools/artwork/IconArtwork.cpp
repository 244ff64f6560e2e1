/*
 * Builds each icon as a single path on a 100-unit grid, then fills it in white on a transparent
 * square image scaled to the requested size. Lines are turned into filled outlines by stroking, so
 * rings, strokes, the gear and the letters all end up in one path that is filled once. The compare
 * icon takes its letters from the caption font, so Fonts::load must have run before it is painted.
 */
#include "Artwork.h"
#include "ArtworkKit.h"

namespace Artwork
{
namespace
{
// Icons are drawn on a 100-unit grid and scaled to the picture size.
juce::Path strokeOf (const juce::Path& line, float width)
{
    // Curved joins and rounded caps give the line ends a round pen shape.
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    return outline;
}

// Two straight strokes (a plus or a cross) inside a stroked ring.
juce::Path strokesInRing (juce::Line<float> first, juce::Line<float> second, float strokeWidth,
                          float ringInset, float ringWidth)
{
    juce::Path lines;
    lines.startNewSubPath (first.getStart());
    lines.lineTo (first.getEnd());
    lines.startNewSubPath (second.getStart());
    lines.lineTo (second.getEnd());
    auto path = strokeOf (lines, strokeWidth);
    juce::Path ring;
    // The ring is a circle inset from the grid's edges: an inset of 5 gives a 90-unit circle, and
    // a 7-unit stroke spreads it from 1.5 to 98.5.
    ring.addEllipse (ringInset, ringInset, 100.0f - 2.0f * ringInset, 100.0f - 2.0f * ringInset);
    path.addPath (strokeOf (ring, ringWidth));
    return path;
}

juce::Path chevron (bool pointsLeft)
{
    juce::Path line;
    // The tail lies 32 units back from the tip, so the two chevrons are mirror images about x =
    // 50.
    const auto tipX = pointsLeft ? 30.0f : 70.0f, tailX = pointsLeft ? 62.0f : 38.0f;
    line.startNewSubPath (tailX, 18.0f);
    line.lineTo (tipX, 50.0f);
    line.lineTo (tailX, 82.0f);
    return strokeOf (line, 13.0f);
}

// Each tooth adds four points: two on the root circle at ±0.34 of a step and two on the tip circle
// at ±0.2. With 8 teeth a step is 45 degrees, so the flanks sit at ±15.3 and ±9 degrees around
// each tooth's angle. All points join into one closed outline.
juce::Path gear()
{
    juce::Path cog;
    constexpr int teeth = 8;
    const auto rootRadius = 32.0f, tipRadius = 44.0f;
    const juce::Point<float> centre { 50.0f, 50.0f };
    for (int i = 0; i < teeth; ++i)
    {
        const auto step = juce::MathConstants<float>::twoPi / (float) teeth;
        const auto a = (float) i * step;
        const auto corners = { a - step * 0.34f, a - step * 0.2f, a + step * 0.2f, a + step * 0.34f };
        int k = 0;
        for (auto angle : corners)
        {
            const auto radius = (k == 0 || k == 3) ? rootRadius : tipRadius;
            const auto point = centre.getPointOnCircumference (radius, angle);
            if (i == 0 && k == 0)
                cog.startNewSubPath (point);
            else
                cog.lineTo (point);
            ++k;
        }
    }
    cog.closeSubPath();
    cog.addEllipse (juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre));
    // Even-odd filling turns the 30-unit centre circle into a hole instead of filling it.
    cog.setUsingNonZeroWinding (false);
    return cog;
}

juce::Path iconPath (Icon icon)
{
    juce::Path path;
    switch (icon)
    {
        case Icon::menu:
            for (auto y : { 24.0f, 50.0f, 76.0f })
                path.addRoundedRectangle (14.0f, y - 6.0f, 72.0f, 12.0f, 6.0f);
            return path;

        case Icon::add:
            return strokesInRing ({ 50.0f, 22.0f, 50.0f, 78.0f }, { 22.0f, 50.0f, 78.0f, 50.0f }, 12.0f, 5.0f, 7.0f);

        case Icon::arrowLeft:  return chevron (true);
        case Icon::arrowRight: return chevron (false);

        case Icon::text:
        {
            juce::Path page;
            page.startNewSubPath (20.0f, 8.0f);
            page.lineTo (60.0f, 8.0f);
            page.lineTo (80.0f, 28.0f);
            page.lineTo (80.0f, 92.0f);
            page.lineTo (20.0f, 92.0f);
            page.closeSubPath();
            path = strokeOf (page, 6.0f);
            juce::Path fold;
            fold.startNewSubPath (60.0f, 8.0f);
            fold.lineTo (60.0f, 28.0f);
            fold.lineTo (80.0f, 28.0f);
            path.addPath (strokeOf (fold, 5.0f));
            // Four text lines start at x = 31; the last ends at 52 rather than 68.
            for (auto [y, right] : { std::pair { 44.0f, 68.0f }, { 57.0f, 68.0f }, { 70.0f, 68.0f }, { 83.0f, 52.0f } })
                path.addRoundedRectangle (31.0f, y - 3.0f, right - 31.0f, 6.0f, 3.0f);
            return path;
        }

        case Icon::gears: return gear();

        case Icon::cancel:
            return strokesInRing ({ 32.0f, 32.0f, 68.0f, 68.0f }, { 68.0f, 32.0f, 32.0f, 68.0f }, 11.0f, 6.0f, 7.0f);

        case Icon::compare:
        {
            // "A|B" in a rounded frame: the stored program against the edit.
            juce::Path frame;
            frame.addRoundedRectangle (7.0f, 17.0f, 86.0f, 66.0f, 12.0f);
            path = strokeOf (frame, 7.0f);
            juce::Path divider;
            divider.startNewSubPath (50.0f, 30.0f);
            divider.lineTo (50.0f, 70.0f);
            path.addPath (strokeOf (divider, 5.0f));
            const auto font = Fonts::caption (48.0f);
            for (auto [letter, centreX] : { std::pair { "A", 30.0f }, { "B", 70.0f } })
            {
                auto glyph = trackedTextPath (letter, font, 0.0f);
                const auto box = glyph.getBounds();
                // Centres each letter's ink bounds at x = 30 or 70 and y = 50, so the font's
                // metrics cannot shift it.
                glyph.applyTransform (juce::AffineTransform::translation (centreX - box.getCentreX(), 50.0f - box.getCentreY()));
                path.addPath (glyph);
            }
            return path;
        }

        case Icon::search:
        {
            juce::Path ring;
            ring.addEllipse (10.0f, 10.0f, 56.0f, 56.0f);
            path = strokeOf (ring, 10.0f);
            juce::Path handle;
            handle.startNewSubPath (60.0f, 60.0f);
            handle.lineTo (88.0f, 88.0f);
            path.addPath (strokeOf (handle, 15.0f));
            return path;
        }
    }
    // Reached only for a value outside the enum's cases, which yields an empty path.
    return path;
}
} // namespace

juce::Image paintIcon (Icon icon, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto scale = (float) size / 100.0f;
    g.setColour (juce::Colours::white);
    // Scales the 100-unit grid to the image; a size of 24 scales by 0.24.
    g.fillPath (iconPath (icon), juce::AffineTransform::scale (scale));
    return image;
}
} // namespace Artwork
