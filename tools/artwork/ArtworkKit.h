#pragma once
// Drawing helpers shared by every picture of the artwork generator: the pinned fonts, the
// deterministic surface textures (brushed metal, walnut) and the panel's printing and recess
// styles. Everything here is deterministic: the same call gives the same pixels on every run.

#include <juce_graphics/juce_graphics.h>

namespace Artwork
{
// The panel's palette: dark, warm and high in contrast.
namespace Palette
{
    const juce::Colour metal     { 0xff2b2825 };
    const juce::Colour metalDark { 0xff1b1917 };
    const juce::Colour recess    { 0xff0c0b0a };
    const juce::Colour print     { 0xffefe4cc };  // silk-screened captions
    const juce::Colour printDim  { 0xffa89c86 };
    const juce::Colour brass     { 0xffd9b26a };
    const juce::Colour lampOff   { 0xff3a1410 };
    const juce::Colour lampOn    { 0xffff5a2e };
}

// Fonts are read from fixed Debian font files (fonts-urw-base35, fonts-dejavu-core) rather than
// chosen by fontconfig, so the pictures do not change with the fonts a machine happens to have.
class Fonts
{
public:
    // Loads every font file; on failure returns false and names the missing file in `error`.
    static bool load (juce::String& error);

    static juce::Font title (float height);    // geometric sans, for the product name
    static juce::Font caption (float height);  // narrow bold sans, for panel captions
    static juce::Font body (float height);     // plain sans, for small print
};

// Value noise in 0..1 on an integer lattice, smoothly interpolated; `seed` picks the pattern.
float valueNoise (float x, float y, juce::uint32 seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong; result in 0..1.
float fractalNoise (float x, float y, juce::uint32 seed, int octaves);

// Fills `area` of `image` (in its pixels) with horizontally brushed metal around `base`. A picture
// painted at `scale` times its size follows the same pattern, with grain as fine as its pixels.
void fillBrushedMetal (juce::Image& image, juce::Rectangle<int> area, juce::Colour base, juce::uint32 seed, int scale = 1);
// Fills `area` of `image` (in its pixels) with varnished walnut, its grain running horizontally.
void fillWalnut (juce::Image& image, juce::Rectangle<int> area, juce::uint32 seed, int scale = 1);

// A picture of `width` x `height` painted at `scale` times that size: its graphics draws in the
// picture's own coordinates (nothing is added at scale 1, so those pictures stay as they were).
struct ScaledCanvas
{
    ScaledCanvas (juce::Image::PixelFormat format, int width, int height, int scale);
    juce::Image image;
    juce::Graphics g;
};

// A hollow pressed into the panel: dark inside, shadow along the top and left, light along the
// bottom and right edges.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour inside);

// Printed text on the panel: the ink with a faint dark shadow below it, so it reads on any surface.
void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification,
                      juce::Colour ink);
// A section heading: the text centred in `area`, with a rule on each side reaching the area's ends.
void drawHeading (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                  juce::Rectangle<float> area, juce::Colour ink);
// Text with extra letter spacing (`tracking` in pixels between characters).
void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification,
                      float tracking, juce::Colour ink);
juce::Path trackedTextPath (const juce::String& text, const juce::Font& font, float tracking);
float trackedWidth (const juce::String& text, const juce::Font& font, float tracking);

// Writes `image` as PNG; returns false if the file could not be written.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace Artwork

namespace Artwork
{
// Brass letters inlaid in the wood: a dark groove around them and a lit upper edge.
void drawInlaidTitle (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, float tracking);
// The varnish over a wooden board: a soft sheen at the top and a darker lower edge.
void drawVarnish (juce::Graphics& g, juce::Rectangle<float> board);
// A small slotted screw head.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
}
