#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

namespace
{
constexpr int kFirstShiftedNote = 3; // notes 0, 1 and 2 are the cowbell and the two bend keys
} // namespace

// One MIDI event, on the audio thread, before the block renders (event positions are not used).
void KlavexAudioProcessor::HandleMidiMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 1)
        return;
    const int status = data[0];

    const int channelFilter = midiChannel.load (std::memory_order_relaxed);
    if (channelFilter < 17)
    {
        const int channel = status < 0xF0 ? (status & 0x0F) + 1 : 0;
        if (channel != channelFilter)
            return;
    }
    if (status >= 0xF0 || message.getRawDataSize() < 2)
        return;

    auto& vrk = *engine.Current();
    const int kind = status & 0xF0;
    const int data1 = data[1];
    const int data2 = message.getRawDataSize() > 2 ? data[2] : 0;
    if (kind == 0x90 || kind == 0x80)
    {
        // The cowbell and the bend keys are MIDI notes 0, 1 and 2 whatever the octave shift, which
        // moves the keys only: a shifted note that lands below the keys is no key (it would
        // otherwise ring the cowbell or bend every string).
        const int note = data1 < kFirstShiftedNote ? data1 : data1 + octaveShift.load (std::memory_order_relaxed);
        if (data1 >= kFirstShiftedNote && note < kFirstShiftedNote)
            return;
        if (kind == 0x90 && data2 != 0)
            vrk.NoteOn (note, data2);
        else
            vrk.NoteOff (note);
    }
    else if (kind == 0xE0)
    {
        if (usePitchBend.load (std::memory_order_relaxed))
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
        if (useAftertouch.load (std::memory_order_relaxed))
            vrk.SetAftertouch (static_cast<float> (data1) / 127.0f * 0.01f);
    }
    else if (kind == 0xB0)
    {
        const float v = static_cast<float> (data2) / 127.0f;
        if (data1 == wahControlCC.load (std::memory_order_relaxed))
        {
            wahWah->wah.pedal = v;
            return;
        }
        for (int row = 0; row < Klavex::numParameters; ++row)
        {
            if (Klavex::Parameters[row].midiCC != data1)
                continue;
            auto* parameter = getParameters().getUnchecked (row);
            parameter->setValue (v);
            parameter->sendValueChangedMessageToListeners (v);
        }
    }
    else if (kind == 0xC0)
    {
        if (receiveMidiPC.load (std::memory_order_relaxed))
            RecallProgramFromMidi (data1);
    }
}

bool KlavexAudioProcessor::IsInaudible() const noexcept
{
    return outputVolume->MeterValue() < inaudibleLevel;
}

// What setCurrentProgram does, on the audio thread and from the snapshot of the bank, so that the
// events after it in the block act on the new program: keys released, values set and dispatched
// (switches through the muting rows), and the effects emptied together with the recalled direct
// values, at once when nothing sounds, else at the bottom of the fade the recall's switches share.
void KlavexAudioProcessor::RecallProgramFromMidi (int index)
{
    if (bankSnapshot == nullptr || index >= bankSnapshot->Size())
        return;
    const auto& program = bankSnapshot->programs[static_cast<size_t> (index)];
    const bool silent = IsInaudible();

    engine.Current()->AllNotesOff();
    recallingHere = this;
    silentRecallHere = silent ? this : nullptr;
    for (const auto& [parameterIndex, value] : program.values)
    {
        auto* parameter = getParameters().getUnchecked (parameterIndex);
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
    recallingHere = nullptr;
    silentRecallHere = nullptr;

    if (silent)
        ApplyRecalledProgram();
    else
        mutingSystem.MuteQ (programEmptyingRow, 0.0f);

    if (program.inBank && programManager != nullptr)
        programManager->currentIndex = index;
    pendingProgramChanged = true; // "ProgramChanged" and the host's refresh, from the message thread
}
