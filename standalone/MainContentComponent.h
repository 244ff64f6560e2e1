#pragma once

#include "standalone/ComputerKeyboard.h"
#include "standalone/StandaloneFilterWindow.h"
#include "ui/MidiKeyboardWithOverlays.h"

namespace QelStandalone
{
// The window's content: the processor's editor, with a strip above it that says when audio input
// is muted to avoid a feedback loop (never, with the instrument's output-only configuration), and
// under it the on-screen keyboard when it is shown. The on-screen keyboard and the letters of the
// computer keyboard play into the processor player's MIDI input, as a MIDI keyboard does.
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener,
                                                     private juce::MidiKeyboardState::Listener
{
public:
    explicit MainContentComponent (StandaloneFilterWindow& filterWindow);
    ~MainContentComponent() override;

    void resized() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    bool isNotificationShown() const noexcept { return shouldShowNotification; }

    // The on-screen keyboard under the editor; the choice is kept in the settings.
    void setKeyboardShown (bool shouldBeShown);
    bool isKeyboardShown() const noexcept { return keyboard.isVisible(); }
    MidiKeyboardWithOverlays& getKeyboard() noexcept { return keyboard; }
    ComputerKeyboard& getComputerKeyboard() noexcept { return computerKeys; }

    // Keys of the computer keyboard that no component took: `isDown` tells which keys are down.
    // Escape goes to the editor (it closes what covers the main page), the rest to the notes.
    bool KeysChanged (const std::function<bool (int keyCode)>& isDown);
    bool KeyPressed (const juce::KeyPress& key);

    static constexpr int keyboardHeight = 100;
    static constexpr int lowestKey = 41, highestKey = 100; // the instrument's 60 keys

    class NotificationArea : public juce::Component
    {
    public:
        static constexpr int height = 30;

        explicit NotificationArea (juce::Button::Listener* settingsButtonListener);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label notification;
        juce::TextButton settingsButton;
    };

private:
    void inputMutedChanged (bool newInputMutedValue);
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    juce::Rectangle<int> getSizeToContainEditor() const;
    int notificationHeight() const noexcept { return shouldShowNotification ? NotificationArea::height : 0; }
    int shownKeyboardHeight() const noexcept { return keyboard.isVisible() ? keyboardHeight : 0; }
    void sizeToContainEditor();
    void markComputerKeys();
    void offerKeyboardToggle(); // the editor's file menu entry, named for what it would do now
    // The channel the instrument listens to (its MIDI channel option; channel 1 for all).
    int listeningChannel() const;

    struct EditorDeleter
    {
        void operator() (juce::AudioProcessorEditor* e) const;
    };

    StandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<juce::AudioProcessorEditor, EditorDeleter> editor;
    bool shouldShowNotification = false;
    bool preventResizingEditor = false;
    juce::MidiKeyboardState keyboardState;
    MidiKeyboardWithOverlays keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    ComputerKeyboard computerKeys { keyboardState };
    std::array<int, 128> noteChannels {}; // the channel each sounding note was sent on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
} // namespace QelStandalone
