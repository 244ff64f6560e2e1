#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

// The host's parameters and the instrument's values. A change, on whatever thread the host makes
// it, hands the value to the instrument and publishes it for the editor (lock-free, no allocation);
// the instrument decides how the sound follows.

void KlavexAudioProcessor::parameterValueChanged (int index, float value)
{
    // While compare is held the stored program sounds; the release dispatches what changed. A
    // value reported to the host (one MIDI moved, or every value for an LV2 host) comes back
    // here: the instrument has it already.
    if (comparing.load (std::memory_order_acquire) || reportingHere == this)
        return;
    Dispatch (index, value);
}

void KlavexAudioProcessor::Dispatch (int index, float value)
{
    if (index < 0 || index >= Klavex::numParameters)
        return;
    editorNews.ValueChanged (index);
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
        editorNews.ValueChanged (i);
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
