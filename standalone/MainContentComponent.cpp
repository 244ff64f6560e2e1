/*
 * Fills the standalone window: the processor's editor, an input-muted notification strip on top
 * and an optional on-screen keyboard at the bottom. The component sizes itself to the editor plus
 * the strips that are shown, and it passes the editor's size limits on to the window. Notes from
 * the on-screen keyboard and from ComputerKeyboard both reach `keyboardState`. Its listener
 * methods forward them to the player's MIDI input on the processor's channel. Whether the keyboard
 * is shown is kept in the holder's settings under "keyboardShown".
 */
#include "standalone/MainContentComponent.h"

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

namespace QelStandalone
{
using MainContent = StandaloneFilterWindow::MainContentComponent;

namespace
{
const juce::Identifier keyboardShownKey ("keyboardShown");
const juce::Colour whiteKeyColour { 0xFFE3E8C8 };
const juce::Colour computerKeysColour { 0xC0E07A1F }; // the strip on the keys the letters play
} // namespace

void MainContent::EditorDeleter::operator() (juce::AudioProcessorEditor* e) const
{
    // The processor is told before the editor is destroyed, so it stops referring to it.
    if (e != nullptr)
        e->processor.editorBeingDeleted (e);
    delete e;
}

MainContent::MainContentComponent (StandaloneFilterWindow& filterWindow)
    : owner (filterWindow), notification (this)
{
    auto& processor = *owner.getAudioProcessor();
    // A processor without an editor of its own gets a generic editor.
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded()
                                        : new juce::GenericAudioProcessorEditor (processor));

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        // Sizes the content to the editor once at the start; later editor resizes arrive through
        // the same listener.
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (editor.get());
    }

    addChildComponent (notification);

    // visibleNotes is the count of white keys between lowestKey and highestKey, and the keyboard
    // is as wide as the editor.
    int whiteKeys = 0;
    for (int note = lowestKey; note <= highestKey; ++note)
        whiteKeys += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
    MidiKeyboardWithOverlays::Settings layout;
    layout.startNote = lowestKey;
    layout.endNote = highestKey;
    layout.whiteColour = whiteKeyColour;
    layout.channel = ComputerKeyboard::midiChannel;
    layout.width = (float) getSizeToContainEditor().getWidth();
    layout.visibleNotes = whiteKeys;
    keyboard.applySettings (layout);
    keyboard.setLowestVisibleKey (lowestKey); // all 60 keys fit
    keyboard.clearKeyMappings();              // the computer keyboard plays through computerKeys
    keyboard.setWantsKeyboardFocus (false);
    addChildComponent (keyboard);
    keyboardState.addListener (this);
    // Moving the octave moves the strip that marks the keys the letters play.
    computerKeys.onOctaveChange = [this] { markComputerKeys(); };
    // The keyboard is hidden unless the settings say otherwise.
    if (auto* settings = owner.getPluginHolder()->getSettings())
        keyboard.setVisible (settings->getBoolValue (keyboardShownKey.toString(), false));

    // Keys typed into the window reach the editor first (Escape closes its pages).
    if (editor != nullptr)
        editor->setWantsKeyboardFocus (true);
    offerKeyboardToggle();

    auto* holder = owner.getPluginHolder();
    // The mute value is listened to only when feedback is possible; otherwise the notification
    // stays hidden.
    if (holder->getProcessorHasPotentialFeedbackLoop())
    {
        holder->getMuteInputValue().addListener (this);
        shouldShowNotification = (bool) holder->getMuteInputValue().getValue();
    }

    // Sets the resize limits and the size for the first time.
    inputMutedChanged (shouldShowNotification);
}

MainContent::~MainContentComponent()
{
    // Releasing keys before removing the listener lets the note-offs still reach the player.
    computerKeys.ReleaseAll();
    keyboardState.removeListener (this);
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        editor = nullptr;
    }
    owner.getPluginHolder()->getMuteInputValue().removeListener (this);
}

void MainContent::resized()
{
    auto r = getLocalBounds();

    // The strips are taken from the top and bottom, and the editor gets the rest.
    if (shouldShowNotification)
        notification.setBounds (r.removeFromTop (NotificationArea::height));
    if (keyboard.isVisible())
    {
        keyboard.setBounds (r.removeFromBottom (keyboardHeight));
        // Marks the keys after setBounds, because the key rectangles depend on the keyboard's new
        // bounds.
        markComputerKeys();
    }

    if (editor == nullptr)
        return;

    // The editor may be transformed, so its position is mapped through the inverse transform.
    const auto newPos = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    // When the editor itself resized, it is only moved, so its size is not pushed back into it.
    if (preventResizingEditor)
        editor->setTopLeftPosition (newPos.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, r.toFloat()).withPosition (newPos).toNearestInt());
}

void MainContent::inputMutedChanged (bool newInputMutedValue)
{
    shouldShowNotification = newInputMutedValue;
    notification.setVisible (shouldShowNotification);

    if (editor == nullptr)
        return;

    // Window limits are the editor's limits plus the border and the shown strips, each at least
    // 10. With a minimum editor height of 300, the window's minimum adds the border and strip
    // heights to 300.
    if (auto* constrainer = editor->getConstrainer())
    {
        const auto border = owner.getContentComponentBorder();
        const auto extraWidth = border.getLeftAndRight();
        const auto extraHeight = border.getTopAndBottom() + notificationHeight() + shownKeyboardHeight();
        owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMinimumHeight() + extraHeight),
                               juce::jmax (10, constrainer->getMaximumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMaximumHeight() + extraHeight));
    }

    sizeToContainEditor();
}

void MainContent::sizeToContainEditor()
{
    const auto rect = getSizeToContainEditor();
    setSize (rect.getWidth(), rect.getHeight() + notificationHeight() + shownKeyboardHeight());
}

void MainContent::setKeyboardShown (bool shouldBeShown)
{
    if (shouldBeShown == keyboard.isVisible())
        return;
    keyboard.setVisible (shouldBeShown);
    if (auto* settings = owner.getPluginHolder()->getSettings())
        settings->setValue (keyboardShownKey.toString(), shouldBeShown);
    // Recomputes limits and size with the muted state unchanged, then lays out and refreshes the
    // editor's toggle to match.
    inputMutedChanged (shouldShowNotification);
    resized();
    offerKeyboardToggle();
}

void MainContent::offerKeyboardToggle()
{
    if (auto* instrumentEditor = dynamic_cast<KlavexAudioProcessorEditor*> (editor.get()))
        instrumentEditor->OfferKeyboardToggle (keyboard.isVisible(), [this] { setKeyboardShown (! keyboard.isVisible()); });
}

void MainContent::markComputerKeys()
{
    keyboard.clearOverlays();
    const auto played = computerKeys.getPlayedRange();
    for (int note = played.getStart(); note < played.getEnd(); ++note)
    {
        // At the top octave the played range runs past highestKey, and those notes get no strip.
        if (note < lowestKey || note > highestKey)
            continue;
        auto key = keyboard.getRectangleForKey (note);
        // The strip is the bottom 5 pixels of the key, inset by 2 pixels on each side.
        keyboard.addOverlay (note, key.removeFromBottom (5.0f).reduced (2.0f, 0.0f), computerKeysColour);
    }
}

bool MainContent::KeysChanged (const std::function<bool (int keyCode)>& isDown)
{
    // Ctrl, Alt or the command key make shortcuts of letters, not notes.
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    const bool shortcut = modifiers.isCommandDown() || modifiers.isAltDown();
    // While a modifier is down, every key reads as up, so held notes end and no new ones start.
    return computerKeys.KeysChanged ([&] (int keyCode) { return ! shortcut && isDown (keyCode); });
}

bool MainContent::KeyPressed (const juce::KeyPress& key)
{
    // Escape, and Ctrl+Z / Ctrl+Shift+Z (undo, redo), are the editor's.
    const bool undoKey = key.getModifiers().isCommandDown()
                         && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == 'z';
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) || undoKey)
    {
        // A key typed while the editor or one of its parts had the focus has been there already.
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // A key the focused editor already had is not offered again. Without an editor, Escape and
        // undo are not used.
        const bool beenThere = editor != nullptr && focused != nullptr && (focused == editor.get() || editor->isParentOf (focused));
        return editor != nullptr && ! beenThere && editor->keyPressed (key);
    }
    return computerKeys.KeyPressed (key);
}

int MainContent::listeningChannel() const
{
    auto* instrument = dynamic_cast<KlavexAudioProcessor*> (owner.getAudioProcessor());
    // 1 to 16, or 17 for every channel: then the keys play on channel 1.
    const int channel = instrument != nullptr ? instrument->getMidiChannel() : 17;
    // With 17 (every channel), or with no instrument processor, the keys play on channel 1; 5
    // stays 5.
    return channel <= 16 ? channel : 1;
}

// Into the player's MIDI input, time-stamped as a MIDI device's messages are.
void MainContent::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // The channel is stored per note, so the matching note-off uses the same channel even if the
    // listening channel changes in between.
    noteChannels[(size_t) note] = listeningChannel();
    auto message = juce::MidiMessage::noteOn (noteChannels[(size_t) note], note, velocity);
    // The hi-res counter is in milliseconds, and the time stamp is in seconds.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    owner.getPluginHolder()->player.handleIncomingMidiMessage (nullptr, message);
}

void MainContent::handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // 0 means no channel was recorded for this note, so the current listening channel is used.
    const int channel = noteChannels[(size_t) note] != 0 ? noteChannels[(size_t) note] : listeningChannel();
    auto message = juce::MidiMessage::noteOff (channel, note, velocity);
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    owner.getPluginHolder()->player.handleIncomingMidiMessage (nullptr, message);
}

void MainContent::valueChanged (juce::Value& value)
{
    // The mute Value converts to a bool.
    inputMutedChanged (value.getValue());
}

void MainContent::buttonClicked (juce::Button*)
{
    owner.getPluginHolder()->showAudioSettingsDialog();
}

void MainContent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // The setter restores false on return, so only resizes caused by the editor itself leave the
    // editor's size alone.
    const juce::ScopedValueSetter<bool> preventing (preventResizingEditor, true);
    sizeToContainEditor();
}

juce::Rectangle<int> MainContent::getSizeToContainEditor() const
{
    // The editor's bounds in this component's coordinates, its transform included.
    if (editor != nullptr)
        return getLocalArea (editor.get(), editor->getLocalBounds());
    return {};
}

//==============================================================================
MainContent::NotificationArea::NotificationArea (juce::Button::Listener* settingsButtonListener)
    : notification ("notification", "Audio input is muted to avoid feedback loop"),
      settingsButton ("Settings...")
{
    setOpaque (true);
    notification.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.addListener (settingsButtonListener);
    addAndMakeVisible (notification);
    addAndMakeVisible (settingsButton);
}

void MainContent::NotificationArea::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    // A 1-pixel dark line along the bottom, with the rest filled light.
    g.fillRect (r.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (r);
}

void MainContent::NotificationArea::resized()
{
    auto r = getLocalBounds().reduced (5);
    // The button takes 70 pixels on the right of the 5-pixel inset, and the message takes the
    // rest.
    settingsButton.setBounds (r.removeFromRight (70));
    notification.setBounds (r);
}
} // namespace QelStandalone
