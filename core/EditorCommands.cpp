#include "core/PluginProcessor.h"

// The editor never reaches into the engine: its commands are flags that the audio thread takes
// at its next block, with the same effect as the engine calls made there directly.

void KlavexAudioProcessor::PlayCowbell()
{
    pendingCowbell.store (true, std::memory_order_release);
}

void KlavexAudioProcessor::ResetAftertouch()
{
    pendingAftertouchReset.store (true, std::memory_order_release);
}

void KlavexAudioProcessor::ResetPitchBend()
{
    pendingPitchBendReset.store (true, std::memory_order_release);
}

void KlavexAudioProcessor::ApplyEditorCommands (CQelVrk& vrk)
{
    // SetAftertouch and SetPitchBend recompute every key's pitch from its tuning and both offsets.
    if (pendingAftertouchReset.exchange (false, std::memory_order_acq_rel))
        vrk.SetAftertouch (0.0f);
    if (pendingPitchBendReset.exchange (false, std::memory_order_acq_rel))
        vrk.SetPitchBend (0.0f);
    if (pendingCowbell.exchange (false, std::memory_order_acq_rel))
        vrk.NoteOn (0, 127);
}
