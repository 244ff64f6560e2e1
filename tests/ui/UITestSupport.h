#pragma once

#include "ui/PluginUI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

// Pictures for the interface tests, made here: film strips whose frames are solid, distinct colours,
// so a snapshot tells which frame a widget draws.
namespace UITest
{
/** Colour of frame k of every test strip. */
inline juce::Colour frameColour (int k)
{
    static const juce::uint32 colours[] { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff, 0xff808080, 0xffffffff };
    const juce::Colour base (colours[k % 8]);
    return juce::Colour ((juce::uint8) ((base.getRed() + k / 8 * 40) % 256), base.getGreen(), base.getBlue());
}

/** The pictures registered so far, by resource name. Never emptied: juce::ImageCache keys pictures
    by the address of their bytes, which must therefore stay unique and alive. */
inline std::map<juce::String, juce::MemoryBlock>& pictureTable()
{
    static std::map<juce::String, juce::MemoryBlock> table;
    return table;
}

/** Registers a PNG under the resource name of fileName (once; later calls keep the first). */
inline void addPicture (const juce::String& fileName, const juce::Image& picture)
{
    const auto name = QelResources::toResourceName (fileName);
    if (pictureTable().count (name) != 0)
        return;

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    pictureTable()[name] = png.getMemoryBlock();
}

/** A strip of frames of frameWidth x frameHeight, stacked vertically (or side by side). */
inline juce::Image makeStrip (int frames, int frameWidth, int frameHeight, bool vertical = true)
{
    juce::Image strip (juce::Image::ARGB, vertical ? frameWidth : frameWidth * frames, vertical ? frameHeight * frames : frameHeight, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (vertical ? juce::Rectangle<int> (0, k * frameHeight, frameWidth, frameHeight)
                             : juce::Rectangle<int> (k * frameWidth, 0, frameWidth, frameHeight));
    }
    return strip;
}

inline void addStrip (const juce::String& fileName, int frames, int frameWidth, int frameHeight, bool vertical = true)
{
    addPicture (fileName, makeStrip (frames, frameWidth, frameHeight, vertical));
}

inline QelResources::Lookup lookup()
{
    return [] (const juce::String& name) -> QelResources::Bytes
    {
        const auto found = pictureTable().find (name);
        if (found == pictureTable().end())
            return {};
        return { found->second.getData(), (int) found->second.getSize() };
    };
}

/** A Product with one page holding the given Parameter elements. */
inline juce::String layoutWith (const juce::String& parameters, const juce::String& panelAttributes = "ID=\"panel_main\" Name=\"MAIN\"")
{
    return "<Product Name=\"Test\" Code=\"QTST\" Width=\"400\" Height=\"300\"><MainWindow><Panel " + panelAttributes + ">"
           + parameters + "</Panel></MainWindow></Product>";
}

/** Every onValueChange and onMidiMessage call of a PluginUI, in order. */
struct Recorder
{
    std::vector<std::tuple<juce::String, juce::String, double>> values;
    std::vector<std::vector<juce::uint8>> midi;

    void attach (PluginUI& ui)
    {
        ui.onValueChange = [this] (const juce::String& code, const juce::String& id, double value) { values.emplace_back (code, id, value); };
        ui.onMidiMessage = [this] (const juce::MidiMessage& m) { midi.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); };
    }
};

/** A PluginUI built from the layout with the test pictures, for the given platform words. */
inline std::unique_ptr<PluginUI> build (const juce::String& layout, const juce::String& platform = {})
{
    auto ui = std::make_unique<PluginUI>();
    ui->resources = lookup();
    ui->platform = platform;
    ui->ParseXmlUI (layout);
    return ui;
}

/** The widget with the ID on the first page, cast to its class (null when absent or another class). */
template <typename Widget>
Widget* find (PluginUI& ui, const juce::String& id)
{
    if (ui.pages.isEmpty())
        return nullptr;
    return dynamic_cast<Widget*> (ui.getChildComponentByID (id, ui.pages[0]));
}

/** The colour of one pixel of what the component draws (children included). */
inline juce::Colour pixel (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
}

/** A left-button (or other) mouse event on a component at a point of its own. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, dragged ? at.translated (-20.0f, -20.0f) : at, now, 1, dragged);
}

/** Presses and releases a button on the component at a point (as in JUCE, the release carries the
    released button in its modifiers). */
inline void click (juce::Component& c, juce::Point<float> at = { 2.0f, 2.0f }, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseEvent (c, at, mods));
    c.mouseUp (mouseEvent (c, at, mods));
}
} // namespace UITest
