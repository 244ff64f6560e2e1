#include "instrument/KlavexInstrument.h"

namespace
{
constexpr int kFirstShiftedNote = 3; // notes 0, 1 and 2 are the cowbell and the two bend keys
} // namespace

// One MIDI event, on the audio thread, at its sample (Process has rendered up to it).
void KlavexInstrument::HandleMidi (const MidiEvent& event) noexcept
{
    if (event.size < 1)
        return;
    const int status = event.bytes[0];

    const int channelFilter = midiOptions.channel.load (std::memory_order_relaxed);
    if (channelFilter < 17)
    {
        const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
        if (channel != channelFilter)
            return;
    }
    if (status >= 0xF0 || event.size < 2)
        return;

    auto& vrk = *engine.Current();
    const int kind = status & 0xF0;
    const int data1 = event.bytes[1];
    const int data2 = event.size > 2 ? event.bytes[2] : 0;
    if (kind == 0x90 || kind == 0x80)
    {
        // The cowbell and the bend keys are MIDI notes 0, 1 and 2 whatever the octave shift, which
        // moves the keys only: a shifted note that lands below the keys is no key (it would
        // otherwise ring the cowbell or bend every string).
        const int note = data1 < kFirstShiftedNote ? data1 : data1 + midiOptions.octaveShift.load (std::memory_order_relaxed);
        if (data1 >= kFirstShiftedNote && note < kFirstShiftedNote)
            return;
        if (kind == 0x90 && data2 != 0)
            vrk.NoteOn (note, data2);
        else
            vrk.NoteOff (note);
    }
    else if (kind == 0xE0)
    {
        if (midiOptions.usePitchBend.load (std::memory_order_relaxed))
        {
            const float u = static_cast<float> ((data2 * 128) | data1) / 16383.0f - 0.5f;
            float value = 0.0f;
            if (u > 0.0f)
                value = 0.24f * u;
            else if (u < 0.0f)
                value = 0.05f * u;
            vrk.SetPitchBend (value);
        }
    }
    else if (kind == 0xD0)
    {
        if (midiOptions.useAftertouch.load (std::memory_order_relaxed))
            vrk.SetAftertouch (static_cast<float> (data1) / 127.0f * 0.01f);
    }
    else if (kind == 0xB0)
    {
        const float v = static_cast<float> (data2) / 127.0f;
        if (data1 == midiOptions.wahControlCC.load (std::memory_order_relaxed))
        {
            wahWah->wah.pedal = v;
            return;
        }
        for (int row = 0; row < Klavex::numParameters; ++row)
            if (Klavex::Parameters[row].midiCC == data1)
                SetValueFromMidi (row, v, false, false);
    }
    else if (kind == 0xC0)
    {
        if (midiOptions.receiveProgramChange.load (std::memory_order_relaxed))
            RecallProgramFromMidi (data1);
    }
}

void KlavexInstrument::SetValueFromMidi (int index, float value, bool recalling, bool silent) noexcept
{
    changedByMidi |= 1u << index;
    if (IsMutedRow (index))
    {
        latestValues[(size_t) index].store (value, std::memory_order_release);
        // A program change while nothing sounds switches at once: there is nothing to click, and
        // the notes that follow it in the block must play through the program's effects.
        QueueMuted (index, value, silent);
    }
    else if (IsRebuildRow (index) || recalling)
    {
        SetRecalledValue (index, value);
    }
    else
    {
        latestValues[(size_t) index].store (value, std::memory_order_release);
        programValues.Withdraw (index); // a newer value than the program's
        ApplyDirect (index, value);
    }
}

// What a program recall does, on the audio thread and from the snapshot of the bank, so that the
// events after it in the block act on the new program: keys released, values set (switches
// through the muting rows), and the effects emptied together with the recalled plain values, at
// once when nothing sounds, else at the bottom of the fade the recall's switches share.
void KlavexInstrument::RecallProgramFromMidi (int index) noexcept
{
    if (bankSnapshot == nullptr || index >= bankSnapshot->Size())
        return;
    const auto& program = bankSnapshot->programs[static_cast<size_t> (index)];
    const bool silent = IsInaudible();

    engine.Current()->AllNotesOff();
    for (const auto& [parameterIndex, value] : program.values)
        if (parameterIndex >= 0 && parameterIndex < Klavex::numParameters)
            SetValueFromMidi (parameterIndex, value, true, silent);

    if (silent)
        ApplyRecalledProgram();
    else
        mutingSystem.MuteQ (programEmptyingRow, 0.0f);

    programRecalled = true;
    recalledProgram = program.inBank ? index : -1;
}
