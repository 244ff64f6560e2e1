/*
 * Drives MidiKeyboardWithOverlays on a test page with a simulated mouse. It checks what reaches
 * the keyboard's juce::MidiKeyboardState, how held keys, overlays and note numbers are painted,
 * and how applySettings turns a Settings value into layout, range, channel and colours.
 * NoteRecorder listens to the shared state and turns each note event into a short string, so tests
 * compare whole event sequences. Held keys are redrawn from the keyboard's timer, so tests pump
 * the message loop before sampling pixels.
 */
#include "ui/MidiKeyboardWithOverlays.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using widgettest::DesktopPage;
using widgettest::Mouse;

namespace
{
/** Records what the keyboard sends through its state. */
struct NoteRecorder : public juce::MidiKeyboardState::Listener
{
    // Velocity shrinks to "v" or "0" so expectations do not depend on the exact velocity a click
    // yields: a click on note 60 of channel 3 records "on 3 60 v".
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.add ("on " + juce::String (channel) + " " + juce::String (note) + (velocity > 0.0f ? " v" : " 0"));
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        events.add ("off " + juce::String (channel) + " " + juce::String (note));
    }
    juce::StringArray events;
};

struct KeyboardFixture : public widgettest::PageTest<700, 200>
{
    juce::MidiKeyboardState state;
    NoteRecorder recorder;
    MidiKeyboardWithOverlays keyboard { state, juce::MidiKeyboardComponent::horizontalKeyboard };

    void SetUp() override
    {
        state.addListener (&recorder);
        MidiKeyboardWithOverlays::Settings settings;
        settings.startNote = 60; // without scroll buttons the range starts at the left edge
        settings.endNote = 96;
        settings.channel = 3;
        settings.width = 600.0f;
        keyboard.applySettings (settings);
        keyboard.setBounds (0, 0, 600, 120);
        page.addAndMakeVisible (keyboard);
    }

    void TearDown() override
    {
        state.removeListener (&recorder);
        PageTest::TearDown();
    }

    // Aims at a key's centre, 10 pixels above its bottom edge, where a white key is not covered by
    // black keys.
    juce::Point<int> whiteKey (int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        return { (int) key.getCentreX(), (int) key.getBottom() - 10 };
    }

    // Samples 20 pixels above the click point. The tests expect 0xFFB6B6B6 for a held key of this
    // keyboard's channel and plain white for a key at rest.
    juce::Colour keyColour (int note)
    {
        const auto p = whiteKey (note);
        return widgettest::pixelOf (keyboard, p.x, p.y - 20);
    }
};
} // namespace

TEST_F (KeyboardFixture, PopupClicksNeverPlayAndReportTheKey)
{
    juce::Array<int> popups;
    keyboard.onKeyPopup = [&] (int note) { popups.add (note); };

    // Right click and ctrl+left click are both popup gestures: each reports its note through
    // onKeyPopup and sends no note on or off.
    mouse.click (whiteKey (62), juce::ModifierKeys::rightButtonModifier);
    mouse.click (whiteKey (64), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");
    EXPECT_EQ (popups, juce::Array<int> ({ 62, 64 }));
}

TEST_F (KeyboardFixture, ClickPlaysOnItsChannelAndShowsOnlyThatChannelHeld)
{
    mouse.down (whiteKey (60));
    EXPECT_EQ (recorder.events, juce::StringArray ({ "on 3 60 v" }));
    EXPECT_TRUE (state.isNoteOn (3, 60));
    // The recorder hears this note because it listens to the state, but only channel 3 notes are
    // drawn held.
    state.noteOn (1, 64, 1.0f); // another channel: not drawn held
    widgettest::pump (100);     // the keyboard redraws held keys from its timer
    EXPECT_EQ (keyColour (60), juce::Colour (0xFFB6B6B6));
    EXPECT_EQ (keyColour (64), juce::Colours::white);

    mouse.up (whiteKey (60));
    EXPECT_EQ (recorder.events, juce::StringArray ({ "on 3 60 v", "on 1 64 v", "off 3 60" }));
    widgettest::pump (100);
    EXPECT_EQ (keyColour (60), juce::Colours::white);
}

// The keyboard looks for keys to draw anew only after a key changed (also from another thread),
// and rests again once the change is drawn.
TEST_F (KeyboardFixture, LooksForKeysToDrawOnlyAfterAKeyChanged)
{
    widgettest::pump (200);
    EXPECT_FALSE (keyboard.isWatchingKeys()) << "at rest";

    // The note comes from another thread and the check runs right after join, with no pump, so
    // watching must start inside the state callback itself.
    std::thread ([this] { state.noteOn (3, 62, 1.0f); }).join();
    EXPECT_TRUE (keyboard.isWatchingKeys());
    widgettest::pump (200); // a tick draws the key, the next finds nothing more to draw
    EXPECT_EQ (keyColour (62), juce::Colour (0xFFB6B6B6));
    EXPECT_FALSE (keyboard.isWatchingKeys());

    state.noteOff (3, 62, 0.0f);
    widgettest::pump (200);
    EXPECT_EQ (keyColour (62), juce::Colours::white);
    EXPECT_FALSE (keyboard.isWatchingKeys());
}

TEST (MidiKeyboardWithOverlays, LayoutSettings)
{
    juce::MidiKeyboardState state;
    MidiKeyboardWithOverlays keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard);

    struct Case { int visibleNotes; float keyWidth; int buttonWidth; };
    // On a 600-pixel width, 15 visible notes give 600 / 15 = 40-pixel keys and 30 give 20. Zero
    // and negative counts give the same 40 as 15. The scroll button is half a key wide each time,
    // and the lowest visible key stays 60.
    for (const auto& c : { Case { 15, 40.0f, 20 }, Case { 0, 40.0f, 20 }, Case { -4, 40.0f, 20 }, Case { 30, 20.0f, 10 } })
    {
        MidiKeyboardWithOverlays::Settings s;
        s.startNote = 0;
        s.endNote = 127;
        s.width = 600.0f;
        s.visibleNotes = c.visibleNotes;
        keyboard.applySettings (s);
        EXPECT_EQ (keyboard.getKeyWidth(), c.keyWidth) << c.visibleNotes;
        EXPECT_EQ (keyboard.getScrollButtonWidth(), c.buttonWidth) << c.visibleNotes;
        EXPECT_EQ (keyboard.getLowestVisibleKey(), 60);
    }

    MidiKeyboardWithOverlays::Settings s;
    s.startNote = 70;
    s.endNote = 300; // clamped to 127
    s.channel = 40;  // clamped to 16
    s.width = 600.0f;
    s.whiteColour = juce::Colour (0xFFFFFFFF);
    // Out-of-range values are clamped: endNote 300 becomes 127 and channel 40 becomes 16. With the
    // range now starting at 70, the lowest visible key moves up from 60 to 70.
    keyboard.applySettings (s);
    EXPECT_EQ (keyboard.getRangeStart(), 70);
    EXPECT_EQ (keyboard.getRangeEnd(), 127);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 70);
    EXPECT_EQ (keyboard.getMidiChannel(), 16);
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), juce::Colour (0xFFB6B6B6));
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId), juce::Colour (0xBFB6B6B6));
    EXPECT_EQ (keyboard.getBlackNoteLengthProportion(), 0.61f);
}

TEST_F (KeyboardFixture, OverlaysPaintOverTheirKeys)
{
    const auto white = keyboard.getRectangleForKey (60);
    const auto black = keyboard.getRectangleForKey (61);
    // The overlay on note 60 has no colour of its own and is expected to paint red at half alpha.
    // The one on note 61 is opaque blue inside the black key.
    keyboard.addOverlay (60, { white.getX() + 2, white.getBottom() - 30, white.getWidth() - 4, 20 });
    keyboard.addOverlay (61, black.reduced (3), juce::Colours::blue);

    const auto picture = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), false);
    const auto onWhite = picture.getPixelAt ((int) white.getCentreX(), (int) white.getBottom() - 20);
    EXPECT_GT (onWhite.getRed(), 200);
    EXPECT_LT (onWhite.getGreen(), 160) << "red at half alpha over a white key";
    EXPECT_EQ (picture.getPixelAt ((int) black.getCentreX(), (int) black.getCentreY()), juce::Colours::blue);

    keyboard.clearOverlays();
    const auto plain = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), false);
    EXPECT_EQ (plain.getPixelAt ((int) white.getCentreX(), (int) white.getBottom() - 20), juce::Colours::white);
}

TEST_F (KeyboardFixture, NoteNumbersAndVelocityBubble)
{
    const auto key = keyboard.getRectangleForKey (62).toNearestInt();
    auto darkPixels = [&] {
        const auto picture = keyboard.createComponentSnapshot (key, false);
        int n = 0;
        for (int y = 0; y < picture.getHeight() - 20; ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                n += picture.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
        return n;
    };
    const auto without = darkPixels();
    keyboard.setShowNoteNumbers (true);
    EXPECT_GT (darkPixels(), without) << "the number appears on the white key";

    // bubbleVelocity takes a position and a height: 60 of 121 gives 63, a position past the height
    // clamps at 127, and a height of 1 gives 0.
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleVelocity (60.0f, 121.0f), 63);
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleVelocity (200.0f, 121.0f), 127);
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleVelocity (10.0f, 1.0f), 0);

    keyboard.setShowVelocityBubble (true);
    // The pointer only hovers over the key, without a press, so the bubble shows yet no note
    // reaches the state.
    mouse.move ({ key.getCentreX(), 60 });
    EXPECT_TRUE (keyboard.getVelocityBubble().isVisible());
    EXPECT_TRUE (recorder.events.isEmpty()) << "hovering plays nothing";
}
