/*
 * Implements the shared drawing kit: typefaces read from fixed font files into file-scope records,
 * hash-based lattice noise behind the metal and walnut fills, and the painters for text, recesses,
 * varnish and screws. Fonts::load must succeed before any Fonts accessor is called, because fontOf
 * asserts that the typeface was loaded. Noise comes from an integer hash, so the same seed and
 * coordinates always give the same value. The fills divide pixel coordinates by scale, so a
 * picture painted at twice its size follows the same pattern. Tracked text is built glyph by glyph
 * into a path, and trackedWidth measures it with the same advances.
 */
#include "ArtworkKit.h"

namespace Artwork
{
namespace
{
// A font file path paired with the typeface read from it; the typeface stays null until
// Fonts::load has read the file.
struct FontFile
{
    const char* path;
    juce::Typeface::Ptr typeface;
};

// These three records are the state shared between Fonts::load, which fills in their typefaces,
// and the Fonts accessors, which read them.
FontFile titleFont   { "/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf", nullptr };
FontFile captionFont { "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf", nullptr };
FontFile bodyFont    { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr };

juce::Font fontOf (const FontFile& file, float height)
{
    // Precondition: Fonts::load has already succeeded for this file.
    jassert (file.typeface != nullptr);
    return juce::Font (file.typeface).withHeight (height);
}

// Mixes the lattice coordinates and the seed with multiplications and xor-shifts in wrapping
// unsigned 32-bit arithmetic. Negative coordinates and overflow are therefore well defined, and
// the result depends only on the three inputs.
juce::uint32 hash (juce::int32 x, juce::int32 y, juce::uint32 seed)
{
    auto h = (juce::uint32) x * 374761393u + (juce::uint32) y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 24 bits of the hash and divides by 2^24, giving a value in [0, 1) that a float
// holds exactly; 0xffffff gives 16777215/16777216, just under 1.
float unitHash (juce::int32 x, juce::int32 y, juce::uint32 seed)
{
    return (float) (hash (x, y, seed) & 0xffffffu) / 16777216.0f;
}

// Smoothstep: maps 0..1 onto 0..1 with zero slope at both ends, so interpolation between lattice
// values shows no creases; 0.5 maps to 0.5.
float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

// Rounds, then clamps to 0..255, so shifted colours saturate instead of wrapping; 250 + 20 gives
// 255.
juce::uint8 channel (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
}

// Adds the same amount to every channel and returns an opaque colour, so any alpha in c is
// dropped.
juce::Colour shifted (juce::Colour c, float amount)
{
    return juce::Colour (channel (c.getRed() + amount), channel (c.getGreen() + amount),
                         channel (c.getBlue() + amount));
}
} // namespace

// Stops at the first file that is missing, empty or unparsable; files before it stay loaded and
// files after it stay null.
bool Fonts::load (juce::String& error)
{
    for (auto* file : { &titleFont, &captionFont, &bodyFont })
    {
        juce::MemoryBlock data;
        if (! juce::File (file->path).loadFileAsData (data) || data.isEmpty())
        {
            error = juce::String ("missing font file ") + file->path;
            return false;
        }
        file->typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (file->typeface == nullptr)
        {
            error = juce::String ("unreadable font file ") + file->path;
            return false;
        }
    }
    return true;
}

juce::Font Fonts::title (float height)   { return fontOf (titleFont, height); }
juce::Font Fonts::caption (float height) { return fontOf (captionFont, height); }
juce::Font Fonts::body (float height)    { return fontOf (bodyFont, height); }

// Bilinearly interpolates the hashed values at the four lattice corners around the point, weighted
// by smoothstep. Floor, rather than truncation, keeps negative coordinates in the right cell: x =
// -0.25 uses corners -1 and 0 with a fraction of 0.75, which smooths to 0.84375.
float valueNoise (float x, float y, juce::uint32 seed)
{
    const auto x0 = (juce::int32) std::floor (x), y0 = (juce::int32) std::floor (y);
    const auto fx = smooth (x - (float) x0), fy = smooth (y - (float) y0);
    const auto top = juce::jmap (fx, unitHash (x0, y0, seed), unitHash (x0 + 1, y0, seed));
    const auto bottom = juce::jmap (fx, unitHash (x0, y0 + 1, seed), unitHash (x0 + 1, y0 + 1, seed));
    return juce::jmap (fy, top, bottom);
}

// Each octave doubles the frequency, halves the weight and offsets the seed by 7919 times its
// index, so the layers differ. Dividing by the summed weights keeps the result in 0..1; three
// octaves weigh 1, 0.5 and 0.25, for a total of 1.75.
float fractalNoise (float x, float y, juce::uint32 seed, int octaves)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += weight * valueNoise (x, y, seed + (juce::uint32) i * 7919u);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

// Sums four zero-centred layers: a per-row shade, a streak stretched 70 times along x, a broad
// cloud, and per-pixel grain. Together they move each channel by at most about 18 levels either
// way (0.5 × 0.144 × 255). Grain uses raw pixel coordinates, so it stays one device pixel fine at
// every scale.
void fillBrushedMetal (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, juce::uint32 seed, int scale)
{
    // Write-only access overwrites the area rather than blending with it; the area must lie inside
    // the image.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // y / scale is integer division, so at scale 2 each pair of rows shares one shade.
        const auto rowShade = unitHash (0, y / scale, seed) - 0.5f;
        const auto fy = (float) y / (float) scale;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto fx = (float) x / (float) scale;
            const auto streak = valueNoise (fx / 70.0f, fy, seed + 1) - 0.5f;
            const auto cloud = fractalNoise (fx / 380.0f, fy / 90.0f, seed + 2, 3) - 0.5f;
            const auto grain = unitHash (x, y, seed + 3) - 0.5f;
            const auto amount = 255.0f * (0.018f * rowShade + 0.05f * streak + 0.06f * cloud + 0.016f * grain);
            pixels.setPixelColour (x, y, shifted (base, amount));
        }
    }
}

// A sine of the row position, displaced by two noise fields, gives bands that wobble along the
// board. Ring values below 0.5 blend dark to mid; values above blend mid to light.
void fillWalnut (juce::Image& image, juce::Rectangle<int> area, juce::uint32 seed, int scale)
{
    const juce::Colour dark { 0xff2a180d }, mid { 0xff442816 }, light { 0xff5e3920 };
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto fx = (float) x / (float) scale, fy = (float) y / (float) scale;
            const auto warp = fractalNoise (fx / 520.0f, fy / 40.0f, seed, 4);
            const auto ring = 0.5f + 0.5f * std::sin ((fy + 90.0f * warp) * 0.16f
                                                      + 6.0f * fractalNoise (fx / 220.0f, fy / 14.0f, seed + 1, 3));
            const auto figure = fractalNoise (fx / 90.0f, fy / 2.0f, seed + 2, 3);
            // The upper blend factor (ring - 0.5) × 1.2 reaches only 0.6 at ring 1, so the
            // lightest wood lies 60% of the way from mid to light.
            auto c = ring < 0.5f ? dark.interpolatedWith (mid, ring * 2.0f)
                                 : mid.interpolatedWith (light, (ring - 0.5f) * 1.2f);
            // Pores stay three picture pixels wide at every size; the fine grain is the picture's own.
            const auto pore = unitHash (x / (3 * scale), y / scale, seed + 3) > 0.985f ? -14.0f : 0.0f;
            // The figure shifts a pixel by up to ±13 levels, a pore darkens it by 14, and
            // per-pixel grain adds up to ±3.
            c = shifted (c, 26.0f * (figure - 0.5f) + pore + 6.0f * (unitHash (x, y, seed + 4) - 0.5f));
            pixels.setPixelColour (x, y, c);
        }
    }
}

// The order of steps matters. The light rim is drawn half a pixel outside and one pixel below the
// shape, so the fill then covers all of it but the lower edge. Shadows along the top and left come
// next, clipped to the shape, then a dark outline. Shadow depth is the smaller of 8 pixels and a
// quarter of the height: a 20-pixel-high recess gets a 5-pixel top shadow and a 3-pixel left one.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour inside)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (area.expanded (0.5f).translated (0.0f, 1.0f), cornerRadius + 0.5f, 1.0f);

    g.setColour (inside);
    g.fillPath (shape);

    // Restores the clip on return, so callers are not left clipped to the recess.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    const auto depth = juce::jmin (8.0f, area.getHeight() * 0.25f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.65f), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + depth, false));
    g.fillRect (area);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), area.getX(), 0.0f,
                                             juce::Colours::transparentBlack, area.getX() + depth * 0.6f, 0.0f, false));
    g.fillRect (area);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (area.reduced (0.5f), cornerRadius, 1.0f);
}

// The shadow goes down one pixel lower first, so the ink is painted over it.
void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink)
{
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

// Adds each character's advance, measured alone, plus tracking, starting from -tracking so that n
// characters get n - 1 gaps. "ABC" gives wA + wB + wC + 2 × tracking; an empty string gives
// -tracking.
float trackedWidth (const juce::String& text, const juce::Font& font, float tracking)
{
    float width = -tracking;
    for (auto character : text)
        width += font.getStringWidthFloat (juce::String::charToString (character)) + tracking;
    return width;
}

// Lays out each character on its own at x, with its baseline at the font's ascent so the path
// starts near y = 0. No kerning applies between neighbours, and the advances match those of
// trackedWidth.
juce::Path trackedTextPath (const juce::String& text, const juce::Font& font, float tracking)
{
    juce::Path path;
    float x = 0.0f;
    for (auto character : text)
    {
        juce::GlyphArrangement glyphs;
        const juce::String one = juce::String::charToString (character);
        glyphs.addLineOfText (font, one, x, font.getAscent());
        glyphs.createPath (path);
        x += font.getStringWidthFloat (one) + tracking;
    }
    return path;
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification,
                      float tracking, juce::Colour ink)
{
    auto path = trackedTextPath (text, font, tracking);
    // Places a box of the tracked width and the font height inside area by the justification, then
    // moves the path to that box's corner.
    const auto box = justification.appliedToRectangle (juce::Rectangle<float> (trackedWidth (text, font, tracking), font.getHeight()), area);
    path.applyTransform (juce::AffineTransform::translation (box.getX(), box.getY()));

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (ink);
    g.fillPath (path);
}

// Tracking is 12% of the font height, so 1.2 pixels for a 10-pixel font. Each rule stops 8 pixels
// short of the text and is skipped when shorter than 4 pixels. The rule positions assume centred
// text, which matches the centred drawTrackedText call.
void drawHeading (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                  juce::Rectangle<float> area, juce::Colour ink)
{
    const auto tracking = font.getHeight() * 0.12f;
    const auto textWidth = trackedWidth (text, font, tracking);
    drawTrackedText (g, text, font, area, juce::Justification::centred, tracking, ink);

    const auto gap = 8.0f;
    const auto y = area.getCentreY() + 0.5f;
    const auto left = area.getCentreX() - textWidth * 0.5f - gap;
    const auto right = area.getCentreX() + textWidth * 0.5f + gap;
    for (auto [from, to] : { std::pair { area.getX(), left }, std::pair { right, area.getRight() } })
    {
        if (to - from < 4.0f)
            continue;
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (juce::Rectangle<float> (from, y, to - from, 1.0f).translated (0.0f, 1.0f));
        g.setColour (ink.withMultipliedAlpha (0.7f));
        g.fillRect (juce::Rectangle<float> (from, y, to - from, 1.0f));
    }
}

// Deletes any old file first, because FileOutputStream appends to an existing file. Returns true
// only if encoding succeeded and the stream reports no error after flushing; the comma operator
// flushes before the status is read.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
}
} // namespace Artwork

namespace Artwork
{
// Aligns the path's actual ink bounds rather than a font-height box, unlike drawTrackedText. It
// then paints a dark groove stroked 1.5 pixels lower, a pale copy 1 pixel higher, and finally the
// brass gradient on top, so the groove and the highlight show only at the edges.
void drawInlaidTitle (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, float tracking)
{
    auto path = trackedTextPath (text, font, tracking);
    const auto bounds = path.getBounds();
    const auto box = justification.appliedToRectangle (bounds, area);
    path.applyTransform (juce::AffineTransform::translation (box.getX() - bounds.getX(), box.getY() - bounds.getY()));

    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.strokePath (path, juce::PathStrokeType (2.5f), juce::AffineTransform::translation (0.0f, 1.5f));
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff3d9a0), 0.0f, box.getY(),
                                             juce::Colour (0xffa87c38), 0.0f, box.getBottom(), false));
    g.fillPath (path);
}

// Paints three layers over the board: a white sheen fading out over the top 45%, a darkening
// across the bottom 14 pixels, and a one-pixel highlight along the top edge.
void drawVarnish (juce::Graphics& g, juce::Rectangle<float> board)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), 0.0f, board.getY(),
                                             juce::Colours::transparentWhite, 0.0f, board.getY() + board.getHeight() * 0.45f, false));
    g.fillRect (board);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, board.getBottom() - 14.0f,
                                             juce::Colours::black.withAlpha (0.45f), 0.0f, board.getBottom(), false));
    g.fillRect (board);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (board.getX(), board.getY(), board.getWidth(), 1.0f);
}

// Draws a shadow disc half a pixel larger and one pixel lower, then the head with a radial
// gradient centred up and left of the middle. The slot is built around the origin, so it turns
// about its own centre before being moved onto the screw.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (head.translated (0.0f, 1.0f).expanded (0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a847c), centre.x - radius * 0.5f, centre.y - radius * 0.7f,
                                             juce::Colour (0xff34312e), centre.x + radius, centre.y + radius, true));
    g.fillEllipse (head);
    juce::Path slot;
    slot.addRectangle (-radius * 0.8f, -radius * 0.14f, radius * 1.6f, radius * 0.28f);
    g.setColour (juce::Colour (0xff151413));
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (centre));
}
} // namespace Artwork

namespace Artwork
{
// Graphics g is constructed after image because the members are declared in that order, and g
// depends on it. At scale 2, a 1024 x 512 picture becomes 2048 x 1024 pixels, and drawing at (10,
// 10) lands at (20, 20).
ScaledCanvas::ScaledCanvas (juce::Image::PixelFormat format, int width, int height, int scale)
    : image (format, width * scale, height * scale, true), g (image)
{
    if (scale != 1)
        g.addTransform (juce::AffineTransform::scale ((float) scale));
}
} // namespace Artwork
