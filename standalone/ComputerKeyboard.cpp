/*
 * Turns the computer keyboard's letter keys into note-on and note-off calls on a
 * MidiKeyboardState. KeysChanged polls every note key through `isDown` and compares it with
 * `held`, which remembers the note each key started. KeyPressed handles the octave keys and claims
 * the note keys. Shift moves `lowestNote` within its allowed range, and ReleaseAll reports every
 * key as up.
 */
#include "standalone/ComputerKeyboard.h"

namespace QelStandalone
{
bool ComputerKeyboard::KeysChanged (const std::function<bool (int keyCode)>& isDown)
{
    bool changed = false;
    for (size_t i = 0; i < noteKeys.size(); ++i)
    {
        const bool down = isDown (noteKeys[i].keyCode);
        if (down && held[i] < 0)
        {
            const int note = lowestNote + noteKeys[i].offset;
            // Two keys of one note (the rows overlap): the note sounds once, for the first.
            const bool sounding = std::find (held.begin(), held.end(), note) != held.end();
            held[i] = note;
            if (! sounding)
                state.noteOn (midiChannel, note, velocity);
            changed = true;
        }
        else if (! down && held[i] >= 0)
        {
            const int note = std::exchange (held[i], -1);
            // The note ends only when no other key still holds it. With ',' and 'q' (both offset
            // 12) down, releasing one keeps the note sounding.
            if (std::find (held.begin(), held.end(), note) == held.end())
                state.noteOff (midiChannel, note, 0.0f);
            changed = true;
        }
    }
    return changed;
}

bool ComputerKeyboard::KeyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;
    const int code = key.getKeyCode();
    if (code == '-' || code == juce::KeyPress::numberPadSubtract)
    {
        Shift (-12);
        return true;
    }
    if (code == '=' || code == juce::KeyPress::numberPadAdd)
    {
        Shift (12);
        return true;
    }
    // Lowercasing lets a shifted letter such as 'Z' still count as the note key 'z'.
    const int lower = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    return std::any_of (noteKeys.begin(), noteKeys.end(), [lower] (const NoteKey& k) { return k.keyCode == lower; });
}

void ComputerKeyboard::ReleaseAll()
{
    KeysChanged ([] (int) { return false; });
}

void ComputerKeyboard::Shift (int semitones)
{
    // Clamped: at 72, "=" gives 84, which becomes 72 again, so nothing changes and no callback
    // runs.
    const int shifted = juce::jlimit (lowestAllowed, highestAllowed, lowestNote + semitones);
    if (shifted == lowestNote)
        return;
    lowestNote = shifted;
    if (onOctaveChange)
        onOctaveChange();
}
} // namespace QelStandalone
