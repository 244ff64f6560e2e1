/*
 * Tests the logo component and the animated about screen through their public members and a few
 * static helpers. The logo tests paint once into a throwaway image before reading geometry or the
 * emblem, and the spin test depends on every paint turning the wheel by spinStep. The about-screen
 * tests drive RenderFractal and Tick. As the first-frame checks show, RenderFractal draws a 512 x
 * 256 frame with the current phases and then advances them, and Tick counts the credits box's
 * lifetime. The pixel tests compare frames with a per-pixel reference, across vector paths, and
 * between writing straight into the renderer's picture and drawing through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editor/QelAnimatedAboutScreen.h"
#include "editor/QelLogo.h"
#include "tests/editor/EditorTestSupport.h"

namespace
{
// Returns the point at `radius` from `centre`, `degrees` from the positive x axis. Because y
// points down on screen, angles grow clockwise: 90 degrees at radius 8.9 gives centre + (0, 8.9).
juce::Point<float> Polar (juce::Point<float> centre, float radius, float degrees)
{
    const float radians = juce::degreesToRadians (degrees);
    return centre + juce::Point<float> (radius * std::cos (radians), radius * std::sin (radians));
}

// Calls paint directly on a transparent ARGB image of the component's size, so no window or parent
// is needed. The picture is discarded; only what painting does to the component remains.
void PaintOnce (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paint (g);
}
} // namespace

// At 150 x 50 the width holds three 50-pixel cells, each with a 46-pixel box inset by 2. The
// emblem is a 21-pixel square whose top-left corner is the third box's centre (102 + 23, 2 + 23).
// The 0.01 margin absorbs float rounding in the emblem outline's bounds.
TEST (Logo, GeometryAtTheEditorsSize)
{
    CQelLogo logo;
    logo.setSize (150, 50);
    PaintOnce (logo);
    const auto& boxes = logo.getBoxes();
    EXPECT_EQ (boxes[0], juce::Rectangle<float> (2, 2, 46, 46));
    EXPECT_EQ (boxes[1], juce::Rectangle<float> (52, 2, 46, 46));
    EXPECT_EQ (boxes[2], juce::Rectangle<float> (102, 2, 46, 46));
    EXPECT_EQ (logo.getEmblemArea(), juce::Rectangle<float> (125, 25, 21, 21));
    EXPECT_TRUE (logo.getEmblemArea().expanded (0.01f).contains (logo.getEmblem().getBounds()));
}

TEST (Logo, CogwheelHasSixteenTeethOnItsRootCircle)
{
    const auto cog = CQelLogo::MakeCogwheel();
    const juce::Point<float> centre;
    for (int tooth = 0; tooth < 16; ++tooth)
    {
        const float degrees = 22.5f * static_cast<float> (tooth);
        SCOPED_TRACE (degrees);
        EXPECT_TRUE (cog.contains (Polar (centre, 8.9f, degrees))) << "tooth top";
        EXPECT_TRUE (cog.contains (Polar (centre, 7.7f, degrees + 11.25f))) << "inside the root circle";
        EXPECT_FALSE (cog.contains (Polar (centre, 8.0f, degrees + 11.25f))) << "gap between teeth";
        EXPECT_FALSE (cog.contains (Polar (centre, 9.1f, degrees))) << "beyond the tip circle";
    }
    EXPECT_TRUE (cog.contains (centre)) << "no hole";
}

TEST (Logo, CogwheelTurnsBySpinStepAtEveryPaintOnlyWhileSounding)
{
    CQelLogo logo;
    logo.setSize (150, 50);
    PaintOnce (logo);
    const auto area = logo.getEmblemArea();
    // The formula scales cog units so that 8.96 of them span half the emblem's width. For a
    // 21-pixel emblem, 10.5 x 8.9 / 8.96 is about 10.43 pixels, which lands on the tooth top at 0
    // degrees.
    const float toothRadius = area.getWidth() * 0.5f * 8.9f / 8.96f;
    const auto toothTop = Polar (area.getCentre(), toothRadius, 0.0f);
    ASSERT_TRUE (logo.getEmblem().contains (toothTop));

    // With the default spinStep a paint leaves the wheel where it was, so the same probe still
    // hits the tooth.
    PaintOnce (logo);
    EXPECT_TRUE (logo.getEmblem().contains (toothTop)) << "silence: the wheel stands still";

    // Half a tooth pitch per paint, in two paints of a quarter pitch each: a gap where a tooth was.
    logo.spinStep = juce::degreesToRadians (11.25f) / 2.0f;
    // Two paints of 11.25 / 2 degrees each turn the wheel 11.25 degrees. The probe at 0 degrees
    // now falls in a gap, and the one at 11.25 degrees falls on a tooth.
    PaintOnce (logo);
    PaintOnce (logo);
    EXPECT_FALSE (logo.getEmblem().contains (toothTop));
    EXPECT_TRUE (logo.getEmblem().contains (Polar (area.getCentre(), toothRadius, 11.25f)));
}

// A mouseUp alone, with no mouseDown before it, is enough to call onClick exactly once.
TEST (Logo, ReleaseCallsOnClick)
{
    CQelLogo logo;
    logo.setSize (150, 50);
    int clicks = 0;
    logo.onClick = [&] (const juce::MouseEvent&) { ++clicks; };
    logo.mouseUp (EditorTest::MouseAt (logo));
    EXPECT_EQ (clicks, 1);
}

TEST (AboutScreen, BuildDateTexts)
{
    // Date and time come in the compiler's __DATE__ and __TIME__ forms. The result drops the time
    // and the day's padding blank, capitalises the month whatever its case, and puts the day
    // first.
    struct Case { const char* date; const char* time; const char* expected; };
    const Case cases[] = {
        { "Oct 31 2022", "23:16:29", "31 Oct 2022" },
        { "dec  1 2026", "00:00:00", "1 Dec 2026" },  // the compiler pads single-digit days
        { "Foo 5 2020", "12:00:00", "5 Jan 2020" },   // unknown month: January
    };
    for (const auto& c : cases)
        EXPECT_EQ (QelAnimatedAboutScreen::FormatBuildDate (c.date, c.time), c.expected) << c.date;
}

TEST (AboutScreen, CreditsTextHasFourTitleLinesAndTheVersion)
{
    // MakeCreditsText gives six lines: four non-empty title lines, an empty line, and the version
    // line, which ends with a space after the build date.
    const auto text = QelAnimatedAboutScreen::MakeCreditsText();
    const auto lines = juce::StringArray::fromLines (text);
    ASSERT_EQ (lines.size(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (lines[i].isNotEmpty()) << i;
    EXPECT_TRUE (lines[4].isEmpty());
    EXPECT_TRUE (lines[5].startsWith ("Version: 1.0.0 - build date: "));
    EXPECT_TRUE (lines[5].endsWith (" "));
}

TEST (AboutScreen, FirstFrameIsSymmetricWithAFilledCentreAndColouredEdges)
{
    QelAnimatedAboutScreen screen;
    screen.RenderFractal();
    const auto& fractal = screen.getFractal();
    ASSERT_EQ (fractal.getWidth(), 512);
    ASSERT_EQ (fractal.getHeight(), 256);

    // c = -0.7 at angle 0: the set is symmetric about both axes (x -> -x at j -> 512 - j).
    int asymmetric = 0;
    // Starting at 1 keeps the mirrors 512 - j and 256 - i inside the picture. Since x = (2j / 512
    // - 1) x 1.5 is zero at j = 256, j and 512 - j give x and -x; likewise rows i and 256 - i
    // mirror y about row 128.
    for (int i = 1; i < 256; i += 3)
        for (int j = 1; j < 512; j += 3)
        {
            const auto p = fractal.getPixelAt (j, i).getARGB();
            asymmetric += p != fractal.getPixelAt (512 - j, i).getARGB();
            asymmetric += p != fractal.getPixelAt (j, 256 - i).getARGB();
        }
    EXPECT_EQ (asymmetric, 0);

    // Pixel (256, 128) maps to z = 0. For the corner below, z = -1.5 - i gives x = 2.25 - 1 - 0.7
    // = 0.55 and y = 3 after one step, so |z|^2 exceeds 4 at k = 0 and the hue is the starting
    // offset 0.1.
    EXPECT_EQ (fractal.getPixelAt (256, 128).getAlpha(), 0) << "the origin stays bounded: transparent";
    // The corner (-1.5, -1) escapes at the first step: hue 0 x 0.333 + 0.1.
    EXPECT_EQ (fractal.getPixelAt (0, 0).getARGB(), juce::Colour (0.1f, 1.0f, 1.0f, 1.0f).getARGB());

    // One advance after the first frame: angle 0 + 0.01 and hue 0.1 + 0.005.
    EXPECT_DOUBLE_EQ (screen.getAngle(), 0.01);
    EXPECT_FLOAT_EQ (screen.getHueOffset(), 0.105f);
}

TEST (AboutScreen, AnimationPhasesWrap)
{
    // AdvancePhases adds 0.01 to the angle and 0.005 to the hue. The angle drops by 6.28 only once
    // it is above 3.14, so 3.13 lands on 3.14 and stays. The hue wraps into [0, 1), so 0.997
    // becomes 1.002 and then 0.002.
    struct Case { double angle; float hue; double nextAngle; float nextHue; };
    const Case cases[] = {
        { 0.0, 0.1f, 0.01, 0.105f },
        { 3.13, 0.5f, 3.14, 0.505f },            // not above 3.14 yet
        { 3.135, 0.997f, 3.145 - 6.28, 0.002f }, // both wrap
    };
    for (const auto& c : cases)
    {
        double angle = c.angle;
        float hue = c.hue;
        QelAnimatedAboutScreen::AdvancePhases (angle, hue);
        EXPECT_NEAR (angle, c.nextAngle, 1e-12) << c.angle;
        EXPECT_NEAR (hue, c.nextHue, 1e-6f) << c.hue;
    }
}

// One pixel of a frame, iterated alone and step by step as the about screen's description goes.
juce::Colour ReferencePixel (int j, int i, double angle, float hueOffset)
{
    // cx stays -0.7, while cy follows 0.5403 sin(angle) and is zero at angle 0. Across the
    // picture, x spans -1.5 to 1.5 over 512 columns and y spans -1 to 1 over 256 rows.
    const double cx = -0.7, cy = 0.27015 * 2.0 * std::sin (angle);
    double x = (2.0 * j / 512 - 1.0) * 1.5, y = 2.0 * i / 256 - 1.0;
    // Runs at most 64 steps of z -> z^2 + c. The step k at which |z|^2 first exceeds 4 picks the
    // hue k / 64 x 0.333 plus the offset, at full saturation, brightness and alpha. A pixel that
    // never escapes is transparent black.
    for (int k = 0; k < 64; ++k)
    {
        const double nx = x * x - y * y + cx;
        y = 2.0 * x * y + cy;
        x = nx;
        if (x * x + y * y > 4.0)
        {
            float hue = static_cast<float> (k) * (1.0f / 64.0f) * 0.333f + hueOffset;
            // Drops the whole part of the hue, e.g. 63 / 64 x 0.333 + 0.9, about 1.228, becomes
            // about 0.228.
            hue -= std::floor (hue);
            return juce::Colour (hue, 1.0f, 1.0f, 1.0f);
        }
    }
    return juce::Colour (0x00000000);
}

TEST (AboutScreen, LaterFramesMatchPixelsIteratedOneByOne)
{
    // Forty frames move the angle to 0.4, away from the symmetric start. The phases are read
    // before the next render because RenderFractal draws with the phases it holds and only
    // afterwards advances them.
    QelAnimatedAboutScreen screen;
    for (int frame = 0; frame < 40; ++frame)
        screen.RenderFractal();
    const double angle = screen.getAngle();
    const float hue = screen.getHueOffset();
    screen.RenderFractal();

    int differing = 0;
    for (int i = 0; i < 256; i += 3)
        for (int j = 0; j < 512; j += 5)
            differing += screen.getFractal().getPixelAt (j, i).getARGB() != ReferencePixel (j, i, angle, hue).getARGB();
    EXPECT_EQ (differing, 0);
}

TEST (AboutScreen, TextBoxShowsFor749TicksAndAPressFadesTheScreenOut)
{
    // The screen sits visible in a 1024 x 512 parent, so the press at the end has a visible
    // component to hide.
    juce::Component parent;
    parent.setSize (1024, 512);
    QelAnimatedAboutScreen screen;
    screen.text = "KLAVEX";
    screen.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (screen);

    // Probes 150 pixels left of and 80 below the centre (512, 256), a point inside the credits box
    // while it shows.
    const auto boxPixel = [&] { return EditorTest::PixelOf (screen, 512 - 150, 256 + 80); };
    for (int tick = 0; tick < 749; ++tick)
        screen.Tick();
    EXPECT_TRUE (screen.isTextBoxShown());
    const auto withBox = boxPixel();
    EXPECT_NEAR (withBox.getRed(), 0x60, 0x20);
    // The 750th tick hides the box, and the ten further ticks leave the counter at 750.
    screen.Tick();
    EXPECT_FALSE (screen.isTextBoxShown());
    for (int tick = 0; tick < 10; ++tick)
        screen.Tick();
    EXPECT_EQ (screen.getTextTicks(), 750);

    // A press hides the screen at once: it is no longer visible when mouseDown returns.
    screen.mouseDown (EditorTest::MouseAt (screen));
    EXPECT_FALSE (screen.isVisible());
}

TEST (AboutScreen, StretchInterpolatesBetweenPixelCentresOverBlack)
{
    // Two source pixels, opaque white and fully transparent, stretched to four: the outer
    // pixels keep their source (the transparent one shows black), the inner ones mix 3:1.
    juce::Image source (juce::Image::ARGB, 2, 1, true);
    source.setPixelAt (0, 0, juce::Colours::white);
    juce::Image target (juce::Image::RGB, 4, 2, false);
    // Target pixel centres map to source x = (x + 0.5) x 2 / 4 - 0.5, giving -0.25, 0.25, 0.75 and
    // 1.25. The outer two take the nearest source pixel; the inner two mix, 0.75 x 255 = 191 and
    // 0.25 x 255 = 64. Both target rows come from the one source row.
    QelAnimatedAboutScreen::StretchBilinear (source, target);

    const int expectedGrey[] = { 255, 191, 64, 0 };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const auto pixel = target.getPixelAt (x, y);
            EXPECT_NEAR (pixel.getRed(), expectedGrey[x], 1) << x << "," << y;
            EXPECT_EQ (pixel.getRed(), pixel.getGreen());
            EXPECT_EQ (pixel.getRed(), pixel.getBlue());
        }
}

TEST (AboutScreen, WidestVectorsGiveThePortablePictureInEveryFrame)
{
    QelAnimatedAboutScreen widest, portable;
    // Over a whole turn of the parameter: a filled set (angle near 0), dust (near 1.57) and between.
    for (int frame = 0; frame < 640; ++frame)
    {
        widest.RenderFractal (QelAnimatedAboutScreen::Vectors::widest);
        portable.RenderFractal (QelAnimatedAboutScreen::Vectors::portable);
        // 640 frames at 0.01 per frame move the angle through 6.4 radians; only every 40th frame
        // is compared.
        if (frame % 40 != 0)
            continue;
        const juce::Image::BitmapData a (widest.getFractal(), juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (portable.getFractal(), juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)) != 0;
        EXPECT_EQ (differing, 0) << "rows differing in frame " << frame;
    }
}

namespace
{
// Pixels that differ between two pictures of the same size.
int DifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // Expects b to be at least as large as a; pixels are compared by their ARGB value.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB();
    return differing;
}
} // namespace

// Written straight into the renderer's picture, the fractal and the credits box give the very
// pixels that drawing them through the renderer gives: wherever the screen sits in the picture,
// within the clip the renderer has, at any size, with and without the box; a transform or clip
// that the direct write cannot follow falls back to the renderer.
TEST (AboutScreen, FrameWrittenIntoTheRendererEqualsTheFrameDrawnThroughIt)
{
    // none clips only to the screen's bounds; hole cuts a rectangle out of the clip over the box's
    // corner; path clips to an ellipse, which makes the direct write fall back.
    enum class Clip { none, hole, path };
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        int width, height;
        juce::Point<int> origin;
        Clip clip;
        float scale;
        bool box;
    };
    const Case cases[] = {
        { "editor size, window picture", juce::Image::ARGB, 1024, 512, {}, Clip::none, 1.0f, true },
        { "offset in a larger picture", juce::Image::ARGB, 1024, 512, { 13, 7 }, Clip::none, 1.0f, true },
        { "a hole in the clip over the box's corner", juce::Image::ARGB, 1024, 512, { 3, 5 }, Clip::hole, 1.0f, true },
        { "RGB picture", juce::Image::RGB, 1024, 512, { 1, 2 }, Clip::hole, 1.0f, true },
        { "other size, resized screen", juce::Image::ARGB, 701, 333, { 9, 4 }, Clip::hole, 1.0f, true },
        { "other size, RGB", juce::Image::RGB, 701, 333, {}, Clip::none, 1.0f, true },
        { "clipped to a path: falls back", juce::Image::ARGB, 1024, 512, {}, Clip::path, 1.0f, true },
        { "scaled: falls back", juce::Image::ARGB, 512, 256, {}, Clip::none, 2.0f, true },
        { "after the box, window picture", juce::Image::ARGB, 1024, 512, { 2, 3 }, Clip::hole, 1.0f, false },
        { "after the box, other size", juce::Image::ARGB, 701, 333, {}, Clip::none, 1.0f, false },
    };
    const auto background = juce::Colour (0xff123456);
    const juce::Rectangle<int> hole (200, 100, 150, 90); // in the screen's coordinates

    // Thirty frames move the fractal away from its first frame, and the credits text gives the box
    // something to draw.
    QelAnimatedAboutScreen screen; // one screen for all: its picture for drawing follows its size
    screen.text = QelAnimatedAboutScreen::MakeCreditsText();
    for (int frame = 0; frame < 30; ++frame)
        screen.RenderFractal();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Ticking only ever hides the box, so every case that needs the box comes before the cases
        // without it. At the first case without the box, ticks run until it is hidden.
        while (screen.isTextBoxShown() && ! c.box)
            screen.Tick();
        ASSERT_EQ (screen.isTextBoxShown(), c.box);
        screen.setSize (c.width, c.height);
        // The picture is the scaled screen plus the origin plus a 20-pixel margin, e.g. 1024 + 13
        // + 20 = 1057 wide, so its bottom-right pixel lies outside the screen.
        const int pictureWidth = juce::roundToInt ((float) c.width * c.scale) + c.origin.x + 20;
        const int pictureHeight = juce::roundToInt ((float) c.height * c.scale) + c.origin.y + 20;
        // Each mode draws into a fresh picture filled with the background and set up with the same
        // origin, scale and clip, so the drawing mode is the only difference.
        const auto drawn = [&] (QelAnimatedAboutScreen::Drawing drawing)
        {
            juce::Image picture (c.format, pictureWidth, pictureHeight, false);
            picture.clear (picture.getBounds(), background);
            juce::Graphics g (picture);
            g.setOrigin (c.origin);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.reduceClipRegion (screen.getLocalBounds());
            if (c.clip == Clip::hole)
                g.excludeClipRegion (hole);
            if (c.clip == Clip::path)
            {
                juce::Path ellipse;
                ellipse.addEllipse (screen.getLocalBounds().toFloat());
                g.reduceClipRegion (ellipse);
            }
            screen.DrawFrame (g, drawing);
            return picture;
        };
        const auto direct = drawn (QelAnimatedAboutScreen::Drawing::intoRendererTarget);
        const auto asImage = drawn (QelAnimatedAboutScreen::Drawing::throughRenderer);
        EXPECT_EQ (DifferingPixels (direct, asImage), 0);

        // Drawn where it belongs and nowhere else.
        const auto at = [&] (juce::Point<int> p)
        {
            // Maps a point in the screen's coordinates into the picture, e.g. (502, 128) at scale
            // 2 becomes (1004, 256).
            return direct.getPixelAt (c.origin.x + juce::roundToInt ((float) p.x * c.scale),
                                      c.origin.y + juce::roundToInt ((float) p.y * c.scale));
        };
        // Ten pixels in from the right edge at mid-height lies inside the screen, and also inside
        // the ellipse in the path case.
        EXPECT_NE (at ({ c.width - 10, c.height / 2 }), background) << "the screen is drawn";
        EXPECT_EQ (direct.getPixelAt (pictureWidth - 1, pictureHeight - 1), background) << "beyond the screen";
        if (c.origin.x > 0)
            EXPECT_EQ (direct.getPixelAt (c.origin.x - 1, c.origin.y + 10), background) << "left of the screen";
        if (c.clip == Clip::hole)
            EXPECT_EQ (at (hole.getCentre()), background) << "the hole in the clip";
        if (c.clip == Clip::path)
            EXPECT_EQ (at ({ 2, 2 }), background) << "outside the clipping ellipse";
        // The box's middle, left of the text: the fractal seen through it is dimmed to an eighth.
        const auto boxPixel = at ({ c.width / 2 - 190, c.height / 2 });
        if (c.box)
            EXPECT_NEAR (boxPixel.getRed(), 0x54, 0x20);
    }
}
