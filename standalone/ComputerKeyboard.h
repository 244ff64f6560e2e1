#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace QelStandalone
{
// Notes played on the letters of the computer keyboard, as on a small keyboard of two octaves:
// the bottom row of letters (Z S X D C V G B H N J M , L . ; /) from a C upwards, the keys of the
// row above standing for the black keys; the top row (Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P) from the
// C an octave higher. "-" and "=" move both an octave down and up. The notes go into a keyboard
// state, as the on-screen keyboard's do.
class ComputerKeyboard
{
public:
    explicit ComputerKeyboard (juce::MidiKeyboardState& keyboardState) : state (keyboardState) { held.fill (-1); }

    // After any key went down or up: starts the notes of note keys now down and ends those of
    // keys now up (a key ends the note it started, whatever the octave is by then). `isDown`
    // tells whether a key code is down now. True when a note started or ended.
    bool KeysChanged (const std::function<bool (int keyCode)>& isDown);

    // The octave keys ("-", "=" and those of the number pad): true when the key was one of them,
    // or one of the note keys (whose notes KeysChanged plays).
    bool KeyPressed (const juce::KeyPress& key);

    // Ends every note (the window lost the keyboard).
    void ReleaseAll();

    // The note of the bottom row's first key; the top row starts an octave higher.
    int getLowestNote() const noexcept { return lowestNote; }
    // Every note the keys can play at the current octave.
    juce::Range<int> getPlayedRange() const noexcept { return { lowestNote, lowestNote + highestOffset + 1 }; }

    // Called after the octave changed.
    std::function<void()> onOctaveChange;

    static constexpr int defaultLowestNote = 48; // the C an octave below middle C
    static constexpr int lowestAllowed = 36, highestAllowed = 72; // the top row reaches the top key, 100
    static constexpr float velocity = 100.0f / 127.0f;
    static constexpr int midiChannel = 1;

private:
    struct NoteKey
    {
        int keyCode;
        int offset; // semitones above the lowest note
    };
    static constexpr std::array<NoteKey, 34> noteKeys { {
        { 'z', 0 }, { 's', 1 }, { 'x', 2 }, { 'd', 3 }, { 'c', 4 }, { 'v', 5 }, { 'g', 6 }, { 'b', 7 },
        { 'h', 8 }, { 'n', 9 }, { 'j', 10 }, { 'm', 11 }, { ',', 12 }, { 'l', 13 }, { '.', 14 }, { ';', 15 },
        { '/', 16 },
        { 'q', 12 }, { '2', 13 }, { 'w', 14 }, { '3', 15 }, { 'e', 16 }, { 'r', 17 }, { '5', 18 }, { 't', 19 },
        { '6', 20 }, { 'y', 21 }, { '7', 22 }, { 'u', 23 }, { 'i', 24 }, { '9', 25 }, { 'o', 26 }, { '0', 27 },
        { 'p', 28 },
    } };
    static constexpr int highestOffset = 28;

    void Shift (int semitones);

    juce::MidiKeyboardState& state;
    int lowestNote = defaultLowestNote;
    std::array<int, noteKeys.size()> held; // the note each key started, -1 when up
};
} // namespace QelStandalone
