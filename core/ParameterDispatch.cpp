#include "core/PluginProcessor.h"
#include "core/Retuner.h"

// Every change of a parameter, whoever makes it, ends here. The editor hears of it at once
// ("UpdateParameter=" + index); the sound follows by one of three paths:
//  - effect switches and the amplifier type are queued in the muting system and applied at the
//    bottom of a short fade, so switching never clicks;
//  - the hammer-tip combs and the reverb size rebuild buffers, which happens off the audio thread;
//  - everything else is a plain setting, applied on the audio thread (at once when the change
//    comes from MIDI inside a block, else at the start of the next block).

namespace
{
KlavexAudioProcessor* Owner (void* context) { return static_cast<KlavexAudioProcessor*> (context); }
} // namespace

bool KlavexAudioProcessor::IsMutedRow (int index)
{
    return index == Klavex::WahSwitch || index == Klavex::PhaserSwitch || index == Klavex::AmpSwitch
           || index == Klavex::AmpType;
}

bool KlavexAudioProcessor::IsRebuildRow (int index)
{
    return index == Klavex::HammerTipsHardness || index == Klavex::ReverbSize;
}

void KlavexAudioProcessor::parameterValueChanged (int index, float value)
{
    // While compare is held the stored program sounds; the release dispatches what changed.
    if (comparing.load (std::memory_order_acquire) || reportingHere == this)
        return;
    Dispatch (index, value);
}

void KlavexAudioProcessor::Dispatch (int index, float value)
{
    if (engine.Current() == nullptr || index < 0 || index >= Klavex::numParameters)
        return;

    const bool onAudioThread = IsAudioThread();

    // Building a message allocates: from the audio thread it is left to ServicePendingWork.
    if (onAudioThread)
        pendingMessages.Mark (index);
    else
        sendActionMessage ("UpdateParameter=" + juce::String (index));

    if (IsMutedRow (index))
    {
        QueueMuted (index, value);
    }
    else if (IsRebuildRow (index))
    {
        if (onAudioThread)
        {
            (index == Klavex::HammerTipsHardness ? pendingHammerRebuild : pendingReverbRebuild) = true;
        }
        else
        {
            const juce::ScopedLock lock (controlLock);
            if (index == Klavex::HammerTipsHardness)
                RebuildHammerTips (value);
            else
                RebuildReverb (value);
        }
    }
    else if (recallingHere == this)
    {
        // Applied with the program change (see ApplyRecalledProgram), over any older value.
        pendingValues.Withdraw (index);
        programValues.Post (index, value);
    }
    else if (onAudioThread)
    {
        programValues.Withdraw (index); // a newer value than the program's
        ApplyDirect (index, value);
    }
    else
    {
        programValues.Withdraw (index);
        pendingValues.Post (index, value);
    }
}

void KlavexAudioProcessor::ConnectMutedRows()
{
    // The actions run on the audio thread and write into whichever object the processor owns then.
    mutingSystem.SetRowAction (wahSwitchRow, [] (void* p, float v) { Owner (p)->wahWah->enabled = v > 0.0f; }, this);
    mutingSystem.SetRowAction (phaserSwitchRow, [] (void* p, float v) { Owner (p)->phaser->bypass = ! (v > 0.0f); }, this);
    mutingSystem.SetRowAction (ampSwitchRow, [] (void* p, float v) { Owner (p)->ampSim->enabled = v > 0.0f; }, this);
    mutingSystem.SetRowAction (ampTypeRow, [] (void* p, float type) { Owner (p)->ampSim->amp.ChangeType (static_cast<int> (type)); }, this);
    mutingSystem.SetRowAction (programEmptyingRow, [] (void* p, float) { Owner (p)->ApplyRecalledProgram(); }, this);
    mutingSystem.SetRowAction (engineSwapRow, [] (void* p, float) { Owner (p)->AdoptRebuiltEngine(); }, this);
}

void KlavexAudioProcessor::QueueMuted (int index, float v)
{
    int row = 0;
    float value = v;
    switch (index)
    {
        case Klavex::WahSwitch:    row = wahSwitchRow; break;
        case Klavex::PhaserSwitch: row = phaserSwitchRow; break;
        case Klavex::AmpSwitch:    row = ampSwitchRow; break;
        case Klavex::AmpType:
        {
            const auto& parameterRow = Klavex::Parameters[Klavex::AmpType];
            row = ampTypeRow;
            value = static_cast<float> (static_cast<int> (parameterRow.minValue + v * (parameterRow.maxValue - parameterRow.minValue)));
            break;
        }
        default: return;
    }
    // A MIDI program change while nothing sounds switches at once: there is nothing to click, and
    // the notes that follow it in the block must play through the program's effects.
    if (silentRecallHere == this)
        mutingSystem.ApplyNow (row, value);
    else
        mutingSystem.MuteQ (row, value);
}

void KlavexAudioProcessor::RebuildHammerTips (float v)
{
    if (auto* latest = engine.Latest())
        latest->SetHammerTipsHardness (v);
}

void KlavexAudioProcessor::RebuildReverb (float v)
{
    reverb->MakeRevBuffers (FX_Reverb::SizeFactorFor (v));
}

void KlavexAudioProcessor::ApplyDirect (int index, float v)
{
    auto& vrk = *engine.Current();
    const bool on = v > 0.0f;
    const auto& row = Klavex::Parameters[index];
    const float x = row.minValue + v * (row.maxValue - row.minValue);

    switch (index)
    {
        case Klavex::Volume:               outputVolume->SetVolume (v); break;
        case Klavex::Brilliant:            vrk.SetToneSwitch (CQelVrk::ToneSwitch::Brilliant, on); break;
        case Klavex::Treble:               vrk.SetToneSwitch (CQelVrk::ToneSwitch::Treble, on); break;
        case Klavex::Medium:               vrk.SetToneSwitch (CQelVrk::ToneSwitch::Medium, on); break;
        case Klavex::Soft:                 vrk.SetToneSwitch (CQelVrk::ToneSwitch::Soft, on); break;
        case Klavex::CD:                   vrk.SetPickupSelector (CQelVrk::PickupSwitch::CD, on); break;
        case Klavex::AB:                   vrk.SetPickupSelector (CQelVrk::PickupSwitch::AB, on); break;
        case Klavex::Damper:               vrk.SetDamper (v); break;
        case Klavex::StringQuality:        vrk.SetStringQuality (v); break;
        case Klavex::ReleaseLength:        vrk.SetReleaseLength (v); break;
        case Klavex::WoodNoise:            vrk.SetWoodNoise (v); break;
        case Klavex::BridgePickupPosition: vrk.SetBridgePickupPosition (v); break;
        case Klavex::NeckPickupPosition:   vrk.SetNeckPickupPosition (v); break;
        case Klavex::PickupFeedback:       pickupFeedback = 0.05f * v; break;
        case Klavex::WahType:              wahWah->wah.mode = static_cast<int> (x + 1.0f); break;
        case Klavex::WahRateSens:          wahWah->wah.SetRateSens (v); break;
        case Klavex::PhaserRate:           phaser->SetRate (v); break;
        case Klavex::PhaserDepth:          phaser->SetDepth (v); break;
        case Klavex::Overdrive:            ampSim->amp.SetOverdrive (v); break;
        case Klavex::DelayLevel:           pingPongDelay->SetLevel (v); break;
        case Klavex::DelayTime:            pingPongDelay->SetTime (v); break;
        case Klavex::DelayFeedback:        pingPongDelay->SetFeedback (v); break;
        case Klavex::DelaySpread:          pingPongDelay->SetSpread (v); break;
        case Klavex::ReverbLevel:          reverb->SetLevel (v); break;
        case Klavex::ReverbDecay:          reverb->SetDecay (v); break;
        case Klavex::ReverbDamp:           reverb->SetDamping (v); break;
        default: break; // muted and rebuild rows never come here
    }
}

void KlavexAudioProcessor::ResetDSP (float rate)
{
    const juce::ScopedLock lock (controlLock);
    engine.ReplaceNow (BuildEngineForRate (rate));
    wahWah = std::make_unique<WahWahWrapper> (rate);
    phaser = std::make_unique<CPhaser> (rate);
    ampSim = std::make_unique<AmpSimWrapper> (rate);
    pingPongDelay = std::make_unique<CPingPongDelay> (rate);
    reverb = std::make_unique<FX_Reverb> (rate);
    outputVolume = std::make_unique<SimpleVolumeWithMetering> (rate);
    mutingSystem.Reset (rate); // other threads may be queueing into it: it stays, emptied
    // Values posted for the objects just replaced mean nothing to the new ones; callers re-send.
    pendingValues.TakeMask();
    pendingReleaseAll = false;
    pendingClearEffects = false;
    pendingProgramClear = false;
    programValues.TakeMask();
    engineSwapQueued = false; // its fade left with the muting system, emptied
}
