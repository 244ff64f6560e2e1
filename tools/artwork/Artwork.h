#pragma once
// The pictures of the instrument, each painted from scratch by one function. `allPictures()`
// lists every file the generator writes into resources/images, in a fixed order: each picture
// also at twice its size (LargerPicture::fileNameFor: "background.png" and "background_x2.png"), which the editor draws
// when one of its pixels covers more than one pixel of the screen. `scale` is 1 or 2.

#include <functional>
#include <vector>
#include <juce_graphics/juce_graphics.h>

namespace Artwork
{
struct Picture
{
    juce::String fileName;
    std::function<juce::Image()> paint;
};

std::vector<Picture> allPictures();

// Page backgrounds, 1024 x 512.
juce::Image paintMainPage (int scale = 1);
juce::Image paintSettingsPage (int scale = 1);

// One rocker tab of the tone-switch row as a two-frame strip (72 x 328): frame 0 off, frame 1 on.
struct ToneTab
{
    juce::String caption;
    juce::Colour body;
    juce::Colour ink;
};
juce::Image paintToneTabStrip (const ToneTab& tab, int scale = 1);
// Paints one frame of a tab into `area` (72 x 164 at scale 1), also used by the splash picture.
void paintToneTab (juce::Graphics& g, juce::Rectangle<float> area, const ToneTab& tab, bool on);
const std::vector<ToneTab>& toneTabs();  // Brilliant, Treble, Medium, Soft, C/D, A/B

// The damper lever's cap, 30 x 66.
juce::Image paintDamperThumb (int scale = 1);

// White icons on transparency, square, drawn scaled to their buttons.
enum class Icon { menu, add, arrowLeft, arrowRight, text, gears, cancel, search, compare };
juce::Image paintIcon (Icon icon, int size);

// The start-up picture, 674 x 348.
juce::Image paintSplash (int scale = 1);

// The program's icon in the desktop's menus, square, `size` pixels wide.
juce::Image paintAppIcon (int size);
// Every size of it that the generator writes (klavex_<size>.png), for the desktop's icon theme.
std::vector<Picture> appIcons();
} // namespace Artwork
