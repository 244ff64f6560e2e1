/*
 * Draws the logo: three rounded squares, one letter in each, and a cogwheel built once at
 * construction. Each paint works out the boxes and the emblem area from the width alone. It then
 * fits the stored cogwheel path to that area and, when spinStep is positive, turns it further.
 */
#include "editor/QelLogo.h"

#include <cmath>

CQelLogo::CQelLogo()
    : emblem (MakeCogwheel())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path CQelLogo::MakeCogwheel()
{
    constexpr int teeth = 16;
    constexpr float rootRadius = 7.8f, tipRadius = 8.96f;
    constexpr float flank = 3.4f, halfTop = 3.4f, toothPitch = 22.5f;
    const auto pointAt = [] (float radius, float degrees)
    {
        const float radians = juce::degreesToRadians (degrees);
        return juce::Point<float> (radius * std::cos (radians), radius * std::sin (radians));
    };

    // Each gap between teeth follows the root circle as one cubic curve; its control points sit
    // on the tangents at the gap's ends, at the distance that matches a circular arc.
    const float gap = toothPitch - 2.0f * (halfTop + flank);
    // With a pitch of 22.5 degrees (360 / 16) and 6.8 degrees of flank plus half top on each side
    // of a tooth's centre, the gap is 22.5 - 13.6 = 8.9 degrees.
    const float handle = rootRadius * 4.0f / 3.0f * std::tan (juce::degreesToRadians (gap) / 4.0f);

    juce::Path path;
    path.setUsingNonZeroWinding (true);
    for (int tooth = 0; tooth < teeth; ++tooth)
    {
        const float centre = toothPitch * static_cast<float> (tooth);
        const float riseStart = centre - halfTop - flank, fallEnd = centre + halfTop + flank;
        // Only tooth 0 opens the subpath; the last gap ends at 344.3 + 8.9 = 353.2 degrees, which
        // is tooth 0's rise one turn on, so closing joins matching points.
        if (tooth == 0)
            path.startNewSubPath (pointAt (rootRadius, riseStart));
        path.lineTo (pointAt (tipRadius, centre - halfTop));
        path.lineTo (pointAt (tipRadius, centre + halfTop));
        path.lineTo (pointAt (rootRadius, fallEnd));

        const float nextRise = fallEnd + gap;
        const float a0 = juce::degreesToRadians (fallEnd), a1 = juce::degreesToRadians (nextRise);
        const auto start = pointAt (rootRadius, fallEnd), end = pointAt (rootRadius, nextRise);
        // (-sin, cos) is the counter-clockwise tangent at the gap's start; the end's control point
        // steps back along its own tangent.
        const juce::Point<float> c0 (start.x - handle * std::sin (a0), start.y + handle * std::cos (a0));
        const juce::Point<float> c1 (end.x + handle * std::sin (a1), end.y - handle * std::cos (a1));
        path.cubicTo (c0, c1, end);
    }
    path.closeSubPath();
    return path;
}

void CQelLogo::paint (juce::Graphics& g)
{
    g.setColour (colour);
    const float width = static_cast<float> (getWidth());
    // For width 120: s = 36, boxes at x = 2, 42 and 82 with 4 between them; the emblem area is 16
    // square at (100, 20), the third box's lower right quarter less 2.
    const float s = width / 3.0f - 4.0f;

    boxes = { juce::Rectangle<float> (2.0f, 2.0f, s, s),
              juce::Rectangle<float> (s + 6.0f, 2.0f, s, s),
              juce::Rectangle<float> (2.0f * s + 10.0f, 2.0f, s, s) };
    emblemArea = { 2.0f * s + 10.0f + s / 2.0f, 2.0f + s / 2.0f, s / 2.0f - 2.0f, s / 2.0f - 2.0f };

    const float corner = width / 40.0f;
    const float thickness = juce::jmax (width / 200.0f, 1.0f);
    for (const auto& box : boxes)
        g.drawRoundedRectangle (box, corner, thickness);

    g.setFont (juce::Font (s / 1.85f, juce::Font::bold));
    const char* letters[] = { "Q", "e", "l" };
    for (size_t i = 0; i < boxes.size(); ++i)
        g.drawText (letters[i], boxes[i].withTrimmedLeft (2.0f).withTrimmedRight (2.0f), juce::Justification::topLeft, true);

    // Refitting from the path's current bounds follows any resize; the rotation is applied after
    // it and stays in the stored path.
    emblem.applyTransform (emblem.getTransformToScaleToFit (emblemArea, true));
    if (spinStep > 0.0f)
        emblem.applyTransform (juce::AffineTransform::rotation (spinStep, emblemArea.getCentreX(), emblemArea.getCentreY()));
    g.fillPath (emblem);
}

void CQelLogo::mouseUp (const juce::MouseEvent& event)
{
    if (onClick)
        onClick (event);
}
