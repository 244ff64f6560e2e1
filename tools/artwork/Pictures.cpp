/*
 * Gathers every picture the tool writes as a file name paired with a painter that runs only when a
 * caller invokes the Picture's paint. allPictures lists the page backgrounds, damper cap, splash,
 * the tone-tab strips and nine icons, then repeats the whole list at scale 2 under LargerPicture's
 * file names. appIcons is a separate list of desktop icon sizes.
 */
#include "Artwork.h"
#include "ui/LargerPicture.h"

namespace Artwork
{
std::vector<Picture> allPictures()
{
    using Painter = std::function<juce::Image (int scale)>;
    std::vector<std::pair<juce::String, Painter>> painters {
        { "background.png", paintMainPage },
        { "settings_bkg.png", paintSettingsPage },
        { "DamperKnob.png", paintDamperThumb },
        { "Klavex_Splash.png", paintSplash },
    };

    // Paired with toneTabs() by index: its six entries run in the same order as these names.
    const char* stripNames[] { "a01_brilliant.png", "a02_treble.png", "a03_medium.png",
                               "a04_soft.png", "a05_cd.png", "a06_ab.png" };
    const auto& tabs = toneTabs();
    for (size_t i = 0; i < tabs.size(); ++i)
        painters.push_back ({ stripNames[i], [tab = tabs[i]] (int scale) { return paintToneTabStrip (tab, scale); } });

    const std::pair<const char*, std::pair<Icon, int>> icons[] {
        { "menu.png", { Icon::menu, 64 } },
        { "add_w64.png", { Icon::add, 64 } },
        { "arrow_left_w128.png", { Icon::arrowLeft, 128 } },
        { "arrow_right_w128.png", { Icon::arrowRight, 128 } },
        { "text_w256.png", { Icon::text, 256 } },
        { "gears_w128.png", { Icon::gears, 128 } },
        { "cancel_w128.png", { Icon::cancel, 128 } },
        { "search_w256.png", { Icon::search, 256 } },
        { "compare_w64.png", { Icon::compare, 64 } },
    };
    // The icon's base width is multiplied by the scale, so arrow_left_w128.png at scale 2 is
    // painted 256 pixels wide.
    for (const auto& [name, icon] : icons)
        painters.push_back ({ name, [icon = icon] (int scale) { return paintIcon (icon.first, icon.second * scale); } });

    // Every picture as before, then at twice its size.
    std::vector<Picture> pictures;
    // All scale-1 pictures come first, then all scale-2 ones; the painter and scale are captured
    // by value, so each closure keeps its own pair.
    for (int scale : { 1, 2 })
        for (const auto& [name, paint] : painters)
            pictures.push_back ({ scale == 1 ? name : LargerPicture::fileNameFor (name), [paint = paint, scale] { return paint (scale); } });
    return pictures;
}

std::vector<Picture> appIcons()
{
    std::vector<Picture> icons;
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        icons.push_back ({ "klavex_" + juce::String (size) + ".png", [size] { return paintAppIcon (size); } });
    return icons;
}
} // namespace Artwork
