#include "core/PluginProcessor.h"
#include "core/KnownMessageThread.h"
#include "programs/ProgramManager.h"

// The host's parameters and the instrument's values. A change, on whatever thread the host makes
// it, hands the value to the instrument (lock-free, no allocation); the editor hears of it at once
// on the message thread, else from the service; the instrument decides how the sound follows.

void KlavexAudioProcessor::parameterValueChanged (int index, float value)
{
    // While compare is held the stored program sounds; the release dispatches what changed. A
    // MIDI change reported to the host comes back here: the instrument has it already.
    if (comparing.load (std::memory_order_acquire) || index == reportingIndex.load (std::memory_order_relaxed))
        return;
    Dispatch (index, value);
}

void KlavexAudioProcessor::Dispatch (int index, float value)
{
    if (index < 0 || index >= Klavex::numParameters)
        return;
    if (KnownMessageThread::IsThisThread())
        sendActionMessage ("UpdateParameter=" + juce::String (index));
    else
        pendingMessages.Mark (index);
    if (recallingHere == this)
        instrument.SetRecalledValue (index, value);
    else
        instrument.SetValue (index, value);
}

void KlavexAudioProcessor::TakeMidiChanges()
{
    const std::uint32_t moved = instrument.TakeValuesChangedByMidi();
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        if ((moved & (1u << i)) == 0)
            continue;
        // The parameter's own value: a plain store, no listener called.
        const float value = instrument.LatestValue (i);
        getParameters().getUnchecked (i)->setValue (value);
        pendingHostReports.Post (i, value);
        pendingMessages.Mark (i);
    }
    int bankIndex = -1;
    if (instrument.TakeProgramRecalledByMidi (bankIndex))
    {
        if (bankIndex >= 0 && programManager != nullptr)
            programManager->currentIndex = bankIndex;
        pendingProgramChanged = true; // "ProgramChanged" and the host's refresh, from the message thread
    }
}

bool KlavexAudioProcessor::ServiceRebuilds()
{
    return instrument.ServiceRebuilds();
}

void KlavexAudioProcessor::ResetDSP (float rate)
{
    const juce::ScopedLock lock (controlLock);
    instrument.ResetDSP (rate, BuildEngineForRate (rate));
}
