#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <bitset>
#include <functional>
#include <vector>

/** The on-screen keyboard: JUCE's keyboard whose right-clicks and Ctrl-clicks never play (they are
    reported through onKeyPopup instead), with coloured overlays over keys, optional note numbers
    on the white keys and an optional bubble showing the velocity under the pointer. */
class MidiKeyboardWithOverlays : public juce::MidiKeyboardComponent
{
public:
    /** A rectangle painted over one key, in keyboard coordinates; transparent black uses the
        default colour of the key's kind. */
    struct Overlay
    {
        int note = 0;
        juce::Rectangle<float> area;
        juce::Colour colour;
    };

    /** What a layout sets on a keyboard. */
    struct Settings
    {
        int startNote = 0;
        int endNote = 0;
        bool scroll = false;
        juce::Colour whiteColour { juce::Colours::white };
        int channel = 1;
        float width = 0.0f;      // the keyboard's width in pixels
        int visibleNotes = 15;   // white keys across that width; 0 or less falls back to 15
    };

    MidiKeyboardWithOverlays (juce::MidiKeyboardState& sharedState, Orientation keyboardOrientation);
    ~MidiKeyboardWithOverlays() override;

    /** Applies a layout's settings: range, scroll buttons, colours, channel, key width, black-key
        length and the lowest visible key (middle C, moved into the range). */
    void applySettings (const Settings& settings);

    /** Called on release of a right-click or Ctrl-click with the note under the pointer, or -1. */
    std::function<void (int note)> onKeyPopup;

    void addOverlay (int note, juce::Rectangle<float> area, juce::Colour colour = juce::Colours::transparentBlack);
    void clearOverlays();
    const std::vector<Overlay>& getOverlays() const noexcept { return overlays; }

    void setShowNoteNumbers (bool shouldShow);
    bool isShowingNoteNumbers() const noexcept { return showNoteNumbers; }
    void setShowVelocityBubble (bool shouldShow) noexcept { showVelocityBubble = shouldShow; }
    juce::BubbleMessageComponent& getVelocityBubble() noexcept { return velocityBubble; }

    /** The velocity (0 to 127) the bubble shows for a pointer at height y over a key. */
    static int bubbleVelocity (float y, float keyHeight);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Whether the keyboard is looking for keys to draw anew (only after a key changed). */
    bool isWatchingKeys() const;

    juce::Colour defaultWhiteOverlayColour { juce::Colours::red.withAlpha ((juce::uint8) 0x80) };
    juce::Colour defaultBlackOverlayColour { juce::Colours::yellow.withAlpha ((juce::uint8) 0x80) };

protected:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    // The framework's keyboard looks 20 times a second for keys to draw anew, for as long as it
    // exists, shown or not: every look wakes the program's timer and message threads. Here it
    // looks only after a key changed (from any thread), and stops once it has drawn the change.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override;
    void KeyChanged();
    juce::Timer& KeyTimer();
    const juce::Timer& KeyTimer() const;
    static constexpr int keyTimerHz = 20;
    juce::MidiKeyboardState& keyState;
    std::atomic<bool> keyChanged { false };
    std::bitset<128> keysDrawnDown;

    void fillOverlay (juce::Graphics&, int note, juce::Colour defaultColour) const;
    int noteAt (const juce::MouseEvent&);

    std::vector<Overlay> overlays;
    bool showNoteNumbers = false;
    bool showVelocityBubble = false;
    juce::BubbleMessageComponent velocityBubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithOverlays)
};
