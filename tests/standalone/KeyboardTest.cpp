/*
 * Tests how the standalone window turns keys and clicks into notes and editor commands. A
 * computer-keyboard note mapper is first driven on its own through a set of held key codes. Then a
 * full window is opened over temporary settings, and typed keys, menu picks and mouse clicks are
 * checked by the MIDI they leave in the processor player's collector or by what the editor does.
 * WindowFixture::Open must run before the other fixture helpers, because it sets content and
 * collector. A second Open after window.reset() builds a new window that reads the same settings.
 * TakeMidi empties the collector, so each check sees only the messages since the previous one.
 */
#include "StandaloneTestSupport.h"

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "standalone/MainContentComponent.h"
#include "ui/PluginUI.h"
#include "ui/QelCustomComboBox.h"

#include <set>

using QelStandalone::ComputerKeyboard;
using QelStandalone::StandaloneFilterWindow;
using MainContent = StandaloneFilterWindow::MainContentComponent;

namespace
{
// Turns MidiKeyboardState callbacks into "on N" and "off N" strings in arrival order, so a test
// can compare whole sequences.
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { events.add ("on " + juce::String (note)); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { events.add ("off " + juce::String (note)); }
    // std::exchange returns what was gathered and leaves an empty array, so consecutive Take calls
    // never report the same event twice.
    juce::StringArray Take() { return std::exchange (events, {}); }
    juce::StringArray events;
};

// Key codes held down, as the window would read them from the system.
struct HeldKeys
{
    std::set<int> down;
    // The lambda captures this, so it sees later inserts and erases in down, and it must not be
    // used after its HeldKeys is gone.
    std::function<bool (int)> Reader() const
    {
        return [this] (int keyCode) { return down.count (keyCode) > 0; };
    }
};

// What reached the processor player's MIDI input, as "on|off CHANNEL NOTE".
juce::StringArray TakeMidi (juce::MidiMessageCollector& collector)
{
    juce::MidiBuffer buffer;
    // The block size only bounds sample positions. Only the order and content of the messages are
    // checked.
    collector.removeNextBlockOfMessages (buffer, 512);
    juce::StringArray seen;
    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        // Only note-on and note-off messages are listed; anything else in the block is skipped.
        if (message.isNoteOnOrOff())
            seen.add (juce::String (message.isNoteOn() ? "on " : "off ") + juce::String (message.getChannel()) + " "
                      + juce::String (message.getNoteNumber()));
    }
    return seen;
}

struct WindowFixture : ::testing::Test
{
    TemporarySettings settings;
    std::unique_ptr<StandaloneFilterWindow> window;
    MainContent* content = nullptr;
    juce::MidiMessageCollector* collector = nullptr;

    void Open()
    {
        window = std::make_unique<StandaloneFilterWindow> ("Klavex", juce::Colours::black, settings.file.get(), false,
                                                           juce::String(), nullptr, OutputOnly(), false);
        window->setVisible (true);
        content = dynamic_cast<MainContent*> (window->getContentComponent());
        ASSERT_NE (content, nullptr);
        collector = &window->getPluginHolder()->player.getMidiMessageCollector();
        // Gives the collector the sample rate it needs before TakeMidi can take blocks from it.
        collector->reset (44100.0);
    }

    // Reference dynamic_cast: this throws std::bad_cast instead of returning null if the content
    // holds another editor type.
    KlavexAudioProcessorEditor& Editor() const { return dynamic_cast<KlavexAudioProcessorEditor&> (*content->getEditor()); }

    void MouseOnWindow (juce::Point<int> where, juce::ModifierKeys buttons)
    {
        // The static clock keeps rising across every call in the process, so each synthetic mouse
        // event is stamped later than the one before.
        static juce::int64 time = 0;
        time += 100;
        // Makes the global modifier state agree with the buttons in the event, for code that reads
        // currentModifiers instead of the event.
        juce::ModifierKeys::currentModifiers = buttons;
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), buttons,
                                             juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    juce::Point<int> KeyCentre (int note)
    {
        auto& keyboard = content->getKeyboard();
        const auto key = keyboard.getRectangleForKey (note);
        // Aims at the key's horizontal centre, 10 px above its bottom edge, then converts from
        // keyboard to window coordinates. Near the bottom, a white key is not covered by black
        // keys.
        return window->getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 10.0f)).roundToInt();
    }
};
} // namespace

// Two rows of letters as two octaves; a key ends the note it started even after an octave change;
// the octave stays within the instrument's keys.
TEST (ComputerKeyboard, TwoRowsOfLettersPlayTwoOctavesAndTheOctaveKeysMoveThem)
{
    juce::MidiKeyboardState state;
    NoteRecorder recorder;
    state.addListener (&recorder);
    ComputerKeyboard keys (state);
    HeldKeys held;
    // Each change hands KeysChanged a reader over the whole held set, not a single key code.
    const auto press = [&] (int code) { held.down.insert (code); keys.KeysChanged (held.Reader()); };
    const auto release = [&] (int code) { held.down.erase (code); keys.KeysChanged (held.Reader()); };

    struct Case { int keyCode; int note; };
    // The bottom row starts at z = 48 and runs on past m = 59 into the next C at ','. The top row
    // starts an octave higher: q = 48 + 12 = 60, up to p = 76.
    const Case cases[] = { { 'z', 48 }, { 's', 49 }, { 'x', 50 }, { 'm', 59 }, { ',', 60 }, { '/', 64 },
                           { 'q', 60 }, { '2', 61 }, { 'e', 64 }, { 'r', 65 }, { 'p', 76 } };
    for (const auto& c : cases)
    {
        press (c.keyCode);
        release (c.keyCode);
        EXPECT_EQ (recorder.Take(), juce::StringArray ("on " + juce::String (c.note), "off " + juce::String (c.note)))
            << (char) c.keyCode;
        // True means the key was used as a note, so the window does not pass it on.
        EXPECT_TRUE (keys.KeyPressed (juce::KeyPress (c.keyCode))) << "a note key is taken";
    }

    // "," and "q" are the same C: it sounds once, until the last of the two is up.
    press (',');
    press ('q');
    // Releasing ',' leaves 'q' holding note 60, so no note-off is reported yet.
    release (',');
    EXPECT_EQ (recorder.Take(), juce::StringArray ({ "on 60" }));
    release ('q');
    EXPECT_EQ (recorder.Take(), juce::StringArray ({ "off 60" }));

    press ('z');
    // '=' raises the octave while z still holds 48.
    EXPECT_TRUE (keys.KeyPressed (juce::KeyPress ('=')));
    release ('z');
    press ('z');
    // Releasing z ends the 48 it began, not 60; pressing it again then plays 48 + 12 = 60.
    EXPECT_EQ (recorder.Take(), juce::StringArray ({ "on 48", "off 48", "on 60" }));
    // z is still in the held set; ReleaseAll ends its note anyway.
    keys.ReleaseAll();
    EXPECT_EQ (recorder.Take(), juce::StringArray ({ "off 60" }));

    // More raises than the range allows: the octave stops at highestAllowed instead of going past
    // it.
    for (int i = 0; i < 5; ++i)
        keys.KeyPressed (juce::KeyPress (juce::KeyPress::numberPadAdd));
    EXPECT_EQ (keys.getLowestNote(), ComputerKeyboard::highestAllowed);
    // The played range's end is exclusive, so end − 1 is the top note the letters reach.
    EXPECT_EQ (keys.getPlayedRange().getEnd() - 1, MainContent::highestKey) << "the top key is the instrument's";
    for (int i = 0; i < 9; ++i)
        keys.KeyPressed (juce::KeyPress ('-'));
    EXPECT_EQ (keys.getLowestNote(), ComputerKeyboard::lowestAllowed);
    // The same letter with Ctrl is left for shortcuts and plays nothing.
    EXPECT_FALSE (keys.KeyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0))) << "Ctrl-Z is no note";
    // A letter that belongs to neither row is not taken.
    EXPECT_FALSE (keys.KeyPressed (juce::KeyPress ('k')));
    state.removeListener (&recorder);
}

// Letters typed into the window reach the processor player's MIDI input, on the channel the
// instrument listens to, as a MIDI keyboard's notes do.
TEST_F (WindowFixture, LettersPlayThroughThePlayersMidiInput)
{
    Open();
    HeldKeys held;
    held.down.insert ('z');
    // KeysChanged returns true when the change was used for notes; z comes out as note 48 on
    // channel 1.
    EXPECT_TRUE (content->KeysChanged (held.Reader()));
    held.down.clear();
    EXPECT_TRUE (content->KeysChanged (held.Reader()));
    EXPECT_EQ (TakeMidi (*collector), juce::StringArray ({ "on 1 48", "off 1 48" }));

    dynamic_cast<KlavexAudioProcessor&> (*window->getAudioProcessor()).SetGlobalOption ("MidiChannel", "3");
    held.down.insert ('q');
    content->KeysChanged (held.Reader());
    // 17 is outside MIDI's 16 channels. The note-off below still goes out on channel 3, the
    // channel its note-on used.
    dynamic_cast<KlavexAudioProcessor&> (*window->getAudioProcessor()).SetGlobalOption ("MidiChannel", "17");
    held.down.clear();
    content->KeysChanged (held.Reader());
    EXPECT_EQ (TakeMidi (*collector), juce::StringArray ({ "on 3 60", "off 3 60" })) << "the note ends where it began";

    // Ctrl held: a shortcut, not a note.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;
    held.down.insert ('x');
    EXPECT_FALSE (content->KeysChanged (held.Reader()));
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_TRUE (TakeMidi (*collector).isEmpty());
}

// The file menu shows and hides the on-screen keyboard under the editor; the window grows and
// shrinks with it, the choice is kept, and a click on a key plays through the player's MIDI input.
TEST_F (WindowFixture, OnScreenKeyboardIsShownAndHiddenFromTheFileMenuAndPlays)
{
    Open();
    EXPECT_FALSE (content->isKeyboardShown());
    // Without the keyboard, the content is exactly the editor's 512 px height.
    EXPECT_EQ (content->getHeight(), 512);

    auto& ui = *Editor().getPluginUI();
    // The file menu is looked up by its ID inside the MAIN tab's component.
    auto* menu = dynamic_cast<QelCustomComboBox*> (ui.getChildComponentByID ("cmb_FileMenu", ui.tabs->getTabContentComponentByTabName ("MAIN")));
    ASSERT_NE (menu, nullptr);
    auto* entry = menu->getItem (menu->getNumItems() - 1);
    EXPECT_EQ (entry->getText(), "Show Keyboard");

    // Sends the entry's item ID through the UI's value-change path, as a user's pick from the menu
    // would.
    ui.onValueChange (ui.productCode, "cmb_FileMenu", entry->getItemId());
    EXPECT_TRUE (content->isKeyboardShown());
    // The editor keeps its 1024 × 512 area, and the keyboard is stacked below it at y = 512.
    EXPECT_EQ (content->getHeight(), 512 + MainContent::keyboardHeight);
    EXPECT_EQ (content->getEditor()->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (content->getKeyboard().getBounds(), juce::Rectangle<int> (0, 512, 1024, MainContent::keyboardHeight));
    // The window's outer height, minus its border, grew by the same keyboardHeight.
    EXPECT_EQ (window->getHeight() - window->getContentComponentBorder().getTopAndBottom(), 512 + MainContent::keyboardHeight);
    EXPECT_EQ (entry->getText(), "Hide Keyboard");
    EXPECT_TRUE (settings.file->getBoolValue ("keyboardShown", false));
    EXPECT_EQ (content->getKeyboard().getRectangleForKey (MainContent::highestKey).getRight(), 1024.0f) << "all 60 keys in view";
    // 29 matches the two letter ranges, 48 to 64 and 60 to 76, each 17 notes, which share five
    // notes: 17 + 17 − 5.
    EXPECT_EQ (content->getKeyboard().getOverlays().size(), 29u) << "the keys the letters play are marked";

    // A press and then a release at the same point, through the window peer, as a real click
    // arrives.
    MouseOnWindow (KeyCentre (67), juce::ModifierKeys::leftButtonModifier);
    MouseOnWindow (KeyCentre (67), {});
    EXPECT_EQ (TakeMidi (*collector), juce::StringArray ({ "on 1 67", "off 1 67" }));

    // Picking the same entry again hides the keyboard, and the choice is stored as false.
    ui.onValueChange (ui.productCode, "cmb_FileMenu", entry->getItemId());
    EXPECT_FALSE (content->isKeyboardShown());
    EXPECT_EQ (content->getHeight(), 512);
    EXPECT_EQ (entry->getText(), "Show Keyboard");
    EXPECT_FALSE (settings.file->getBoolValue ("keyboardShown", true));

    // Written straight into the settings, so the next Open reads it from there.
    settings.file->setValue ("keyboardShown", true);
    window.reset();
    Open();
    EXPECT_TRUE (content->isKeyboardShown()) << "shown again at the next start";
    EXPECT_EQ (content->getHeight(), 512 + MainContent::keyboardHeight);
}

// Escape typed into the window reaches the editor, whether the editor or the window has the
// focus: it closes the about screen.
TEST_F (WindowFixture, EscapeTypedIntoTheWindowReachesTheEditor)
{
    Open();
    auto& editor = Editor();
    // The same check runs twice, first with the editor focused, then with the window focused.
    for (auto* focus : { static_cast<juce::Component*> (&editor), static_cast<juce::Component*> (window.get()) })
    {
        focus->grabKeyboardFocus();
        editor.ShowAboutScreen();
        ASSERT_TRUE (editor.getAboutScreen()->isVisible());
        EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (editor.getAboutScreen()->isVisible());
    }
}

// Ctrl+Z and Ctrl+Shift+Z typed into the window undo and redo, whether the editor or the window
// has the focus.
TEST_F (WindowFixture, UndoKeysTypedIntoTheWindowReachTheEditor)
{
    Open();
    auto& editor = Editor();
    auto& treble = *editor.getAudioProcessor()->getParameters()[Klavex::Treble];
    for (auto* focus : { static_cast<juce::Component*> (&editor), static_cast<juce::Component*> (window.get()) })
    {
        focus->grabKeyboardFocus();
        const float before = treble.getValue();
        // Flips Treble to whichever extreme it is not near, so the value changes however it
        // started.
        editor.HandleCommand ("btn_Treble", before > 0.5f ? 0.0 : 1.0);
        const float after = treble.getValue();
        ASSERT_NE (after, before);
        // On this platform, commandModifier is Ctrl.
        EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_EQ (treble.getValue(), before);
        EXPECT_TRUE (window->getPeer()->handleKeyPress (
            juce::KeyPress ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_EQ (treble.getValue(), after);
    }
}

// Escape closes the device settings page as its close button does, whether the editor, the window
// or a list of the settings panel has the focus.
TEST_F (WindowFixture, EscapeTypedIntoTheWindowClosesTheDeviceSettingsPage)
{
    // The layout has the page in the standalone program only, which says so as it starts.
    auto& wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    const auto previousWrapper = std::exchange (wrapper, juce::AudioProcessor::wrapperType_Standalone);
    // The guard puts the wrapper type back when the test ends, even when an ASSERT leaves it
    // early.
    const juce::ScopeGuard restoreWrapper { [&] { wrapper = previousWrapper; } };
    Open();
    auto& editor = Editor();
    auto* ui = editor.getPluginUI();
    ASSERT_NE (ui->settingsComponent, nullptr) << "the device settings page holds the panel";
    juce::ComboBox* list = nullptr;
    // Takes the first ComboBox found among the grandchildren of the settings page, as a focusable
    // list inside the panel.
    for (auto* child : ui->settingsComponent->getChildren())
        for (auto* grandChild : child->getChildren())
            if (list == nullptr)
                list = dynamic_cast<juce::ComboBox*> (grandChild);
    ASSERT_NE (list, nullptr);

    for (auto* focus : { static_cast<juce::Component*> (&editor), static_cast<juce::Component*> (window.get()),
                         static_cast<juce::Component*> (list) })
    {
        // Opened again each round, because the previous round's Escape closed it.
        editor.HandleCommand ("btn_OpenDeviceSettings", 1.0);
        ASSERT_EQ (ui->tabs->getCurrentTabName(), "DEVICE SETTINGS");
        focus->grabKeyboardFocus();
        EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (ui->tabs->getCurrentTabName(), "MAIN") << focus->getName();
    }
}
